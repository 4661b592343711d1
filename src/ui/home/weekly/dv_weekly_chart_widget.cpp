/*
 * Turns the week's rows into a picture in two steps: the geometry code computes positions from the
 * rows, the names and the size, and the painter struct draws them without further arithmetic on
 * the amounts. The widget builds a fresh painter whenever it needs one, so texts and colours
 * follow the current settings. The same layout also tells whether the week is empty, in which case
 * a picture is drawn over the chart.
 */
#include "ui/home/weekly/dv_weekly_chart_widget.h"

#include "core/config/user_api_configs.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>

namespace weekly_chart_widget_detail {
// Rounds just the two corners at the top or at the bottom and leaves the opposite edge square. The
// radius is at most half the shorter side, so the curves cannot overlap: a bar 12 by 3 gets 1.5,
// one 8 by 40 gets 2.5.
QPainterPath roundedBar(const QRectF &r, bool top)
{
    const double rad = std::min(2.5, std::min(r.width(), r.height()) / 2);
    QPainterPath path;
    // No height gives an empty path, and filling that draws nothing.
    if (r.height() <= 0)
        return path;
    if (top) {
        path.moveTo(r.bottomLeft());
        path.lineTo(r.left(), r.top() + rad);
        path.quadTo(r.topLeft(), QPointF(r.left() + rad, r.top()));
        path.lineTo(r.right() - rad, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + rad));
        path.lineTo(r.bottomRight());
    } else {
        path.moveTo(r.topLeft());
        path.lineTo(r.left(), r.bottom() - rad);
        path.quadTo(r.bottomLeft(), QPointF(r.left() + rad, r.bottom()));
        path.lineTo(r.right() - rad, r.bottom());
        path.quadTo(r.bottomRight(), QPointF(r.right(), r.bottom() - rad));
        path.lineTo(r.topRight());
    }
    path.closeSubpath();
    return path;
}
} // namespace weekly_chart_widget_detail

// A balance takes its colour from its sign, with zero counted as income. A type not known here is
// drawn grey.
QColor DVChartPainter::colorFor(const QString &type, double value) const
{
    if (type == QLatin1String("spend"))
        return spend;
    if (type == QLatin1String("income"))
        return income;
    if (type == QLatin1String("balance"))
        return value >= 0 ? income : spend;
    return QColor(Qt::gray);
}

void DVChartPainter::paint(QPainter &p, QSizeF size) const
{
    const WeeklyChartLayout l
        = WeeklyChartGeometry::layout(rows, weekNames, size.width(), size.height(), progress);
    p.setRenderHint(QPainter::Antialiasing);
    QColor axis(Qt::gray);
    axis.setAlphaF(0.1);
    p.setPen(QPen(axis, 0.5));
    p.drawLine(QPointF(0, l.zeroY), QPointF(size.width(), l.zeroY));
    const TextStyle small { 10, 400, QColor(Qt::gray) };
    p.setFont(small.font());
    const QFontMetricsF fm(small.font());
    // Seven equal slots, one for each weekday: at a width of 350 a slot is 50, and the third name
    // is centred between 100 and 150.
    const double slot = size.width() / 7;
    p.setPen(QColor(Qt::gray));
    for (int i = 0; i < l.xLabels.size(); ++i)
        p.drawText(QRectF(i * slot, l.labelTop, slot, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
            l.xLabels.at(i));
    p.setPen(Qt::NoPen);
    for (const auto &b : l.bars)
        p.fillPath(weekly_chart_widget_detail::roundedBar(b.rect, b.roundTop), colorFor(b.type, b.value));
    for (const auto &lab : l.labels) {
        p.setPen(colorFor(lab.type, lab.value));
        const double w = fm.horizontalAdvance(lab.text) + 2;
        // For a label below, y is the text's top; otherwise it is the text's bottom. With y at 8
        // and a line height of 12 the top would be -4, so a positive value's label is moved down
        // to 0 to stay inside the chart.
        double top = lab.below ? lab.y : lab.y - fm.height();
        if (!lab.below && lab.value > 0)
            top = std::max(0.0, top);
        p.drawText(QRectF(lab.centreX - w / 2, top, w, fm.height()), Qt::AlignCenter, lab.text);
    }
}

DVWeeklyChartWidget::DVWeeklyChartWidget(std::shared_ptr<const WeeklyEntryData> data, QWidget *parent)
    : QWidget(parent)
    , _data(std::move(data))
{
    setObjectName(QStringLiteral("weekly_chart"));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// Without data the rows stay empty, while names and colours are still set.
DVChartPainter DVWeeklyChartWidget::painter() const
{
    DVChartPainter painter;
    if (_data)
        painter.rows = _data->chartData;
    painter.weekNames = QStringList { S::week_mon(), S::week_tue(), S::week_wed(), S::week_thu(),
        S::week_fri(), S::week_sat(), S::week_sun() };
    // The light variants of the expense and income colours, swapped with
    // the money-colour switch off.
    const bool swap = !UserApiConfigs::getMoneyColorFlag();
    const QColor red = currentTheme().color(ColorRole::UnfavourableV2);
    const QColor green = currentTheme().color(ColorRole::FavourableV2);
    painter.spend = swap ? green : red;
    painter.income = swap ? red : green;
    return painter;
}

// Uses the widget's own size and the default progress, so the answer does not depend on a paint
// having happened.
WeeklyChartLayout DVWeeklyChartWidget::layoutNow() const
{
    const DVChartPainter p = painter();
    return WeeklyChartGeometry::layout(p.rows, p.weekNames, width(), height());
}

void DVWeeklyChartWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const DVChartPainter chart = painter();
    chart.paint(p, QSizeF(size()));
    if (!layoutNow().empty)
        return;
    const bool dark = currentTheme().isDark();
    const QImage img(
        dark ? QStringLiteral(":/icons/blank_dark.png") : QStringLiteral(":/icons/book_blank.png"));
    if (img.isNull())
        return;
    // Limited by both bounds: a chart 100 high gives about 70, one 200 high gives 92. The width
    // follows the picture's proportions, and the floor of 1 keeps the division valid.
    const double h = std::min(92.0, height() * 0.7);
    const double w = img.width() * h / std::max(1, img.height());
    p.setOpacity(0.9);
    p.drawImage(QRectF((width() - w) / 2, (height() - h) / 2 - 8, w, h), img);
}
