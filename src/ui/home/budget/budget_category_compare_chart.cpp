/*
 * Shows budgets by category as pairs of rods, spent beside budgeted, on a value axis with grid
 * lines, and a tooltip for the pressed group. BudgetCategoryCompareChart listens to the shared
 * budget data and replaces the whole bar widget on each change, so the bar widget works on its own
 * fixed copy and a reload also drops the touched group. Painting and hit testing both take their
 * geometry from plotRect(), which keeps a press on the group drawn at that place.
 */
#include "ui/home/budget/budget_category_compare_chart.h"

#include "core/home_page/home_budget_providers.h"
#include "core/statistics/chart_helpers.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace compare_chart_detail {
constexpr double kRod = 8;
constexpr double kRodGap = 2;
constexpr double kBottom = 22;
} // namespace compare_chart_detail

BudgetCategoryCompareChartBarWidget::BudgetCategoryCompareChartBarWidget(
    HomeBudgetFigures::CompareData data, QWidget *parent)
    : QWidget(parent)
    , _data(std::move(data))
{
    setObjectName(QStringLiteral("budget_compare_bars"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(220);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

double BudgetCategoryCompareChartBarWidget::axisMax() const
{
    // When no value is above zero the axis tops out at 1; with a smallest value of 0 as well, yOf
    // in paintEvent would otherwise divide by zero.
    return _data.largest > 0 ? _data.largest : 1;
}

double BudgetCategoryCompareChartBarWidget::axisMin() const
{
    return _data.smallest;
}

QRectF BudgetCategoryCompareChartBarWidget::plotRect() const
{
    // The left margin is as wide as the axis labels need, so the plot's width depends on the axis
    // range. The band of kBottom under the plot holds the category names.
    const LeftChartTitles titles = buildLeftChartTitle(_data.gridInterval.value_or(0), axisMin(), axisMax());
    return QRectF(titles.reservedWidth, 8, width() - titles.reservedWidth - 4,
        height() - 8 - compare_chart_detail::kBottom);
}

double BudgetCategoryCompareChartBarWidget::groupCentre(int index) const
{
    const QRectF plot = plotRect();
    const double share = plot.width() / std::max<size_t>(1, _data.groups.size());
    // The added half puts the centre in the middle of the column: a plot 300 wide starting at 40
    // with three groups gives 90, 190 and 290.
    return plot.left() + share * (index + 0.5);
}

// Returns whether the touched group changed. A press beside the plot leaves the index at -1, which
// clears the tooltip, and a second press on the same group does nothing.
bool BudgetCategoryCompareChartBarWidget::touchAt(double x)
{
    int index = -1;
    const QRectF plot = plotRect();
    const double share = plot.width() / std::max<size_t>(1, _data.groups.size());
    // The right edge is left out because an x there would give an index one past the last group.
    if (x >= plot.left() && x < plot.right() && !_data.groups.empty())
        index = int((x - plot.left()) / share);
    if (index == _touched)
        return false;
    _touched = index;
    update();
    return true;
}

QString BudgetCategoryCompareChartBarWidget::tooltipText() const
{
    // An empty text tells paintEvent to draw no tooltip.
    if (_touched < 0 || _touched >= int(_data.groups.size()))
        return QString();
    const auto &g = _data.groups.at(_touched);
    return HomeBudgetFigures::compareTooltip(g.spent, g.amount);
}

void BudgetCategoryCompareChartBarWidget::paintEvent(QPaintEvent *)
{
    using namespace compare_chart_detail;
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const double top = axisMax();
    const double bottom = axisMin();
    // Turns a value into a y coordinate, counted up from the bottom since y grows downwards: on an
    // axis from 0 to 200 over a plot 100 high, the value 50 lies 25 above the bottom.
    const auto yOf = [&](double v) { return plot.bottom() - (v - bottom) / (top - bottom) * plot.height(); };
    const QColor body = theme.text(TextRole::BodyMedium).color;
    QColor grid = body;
    grid.setAlphaF(0.4);
    p.setPen(QPen(grid, 0.4));
    const LeftChartTitles titles = buildLeftChartTitle(_data.gridInterval.value_or(0), bottom, top);
    const TextStyle small { 10, 400, body };
    p.setFont(small.font());
    for (const auto &t : titles.titles) {
        const double y = yOf(t.value);
        p.setPen(QPen(grid, 0.4));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(body);
        p.drawText(QRectF(0, y - 8, titles.reservedWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter, t.text);
    }
    p.setPen(QPen(grid, 0.4));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    QColor faded = theme.color(ColorRole::Hint);
    faded.setAlphaF(0.3);
    for (int i = 0; i < int(_data.groups.size()); ++i) {
        const auto &g = _data.groups.at(i);
        const bool touched = i == _touched;
        const double c = groupCentre(i);
        const double values[2] = { g.spent, g.amount };
        for (int k = 0; k < 2; ++k) {
            QColor color = touched ? getBillColor(k == 0 ? 0 : 1, true) : getBillColor(k == 0 ? 0 : 1);
            if (!touched && values[k] == 0)
                color = faded;
            // The pair straddles the group's centre with kRodGap between: for a centre at 100 the
            // rods cover 91 to 99 and 101 to 109.
            const double x = c - kRod - kRodGap / 2 + k * (kRod + kRodGap);
            // Rods start at the zero line, not at the plot's bottom, so a negative value hangs
            // below it; min and abs then keep the rectangle's height from going negative.
            const double y0 = yOf(0);
            const double y1 = yOf(values[k]);
            p.fillRect(QRectF(x, std::min(y0, y1), kRod, std::abs(y0 - y1)), color);
        }
        p.setPen(body);
        p.drawText(QRectF(c - 40, plot.bottom() + 4, 80, kBottom - 4), Qt::AlignHCenter | Qt::AlignTop,
            QFontMetricsF(small.font()).elidedText(g.category, Qt::ElideRight, 80));
    }
    // The tooltip is painted last so that it lies over the rods and grid lines.
    const QString tip = tooltipText();
    if (tip.isEmpty())
        return;
    const TextStyle tipStyle { charttooltip::kFontSize, 400, Qt::white };
    p.setFont(tipStyle.font());
    const QFontMetricsF fm(tipStyle.font());
    const QStringList lines = tip.split(u'\n');
    double w = 0;
    for (const QString &l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    const QSizeF box(
        w + 2 * charttooltip::kPaddingX, lines.size() * fm.height() + 2 * charttooltip::kPaddingY);
    // Centres the box on the touched group but keeps it inside the widget: a box 100 wide over a
    // group centred at 30 is moved to a centre of 50.
    const double cx = qBound(box.width() / 2, groupCentre(_touched), width() - box.width() / 2);
    const QRectF r(cx - box.width() / 2, plot.top(), box.width(), box.height());
    QPainterPath path;
    path.addRoundedRect(r, charttooltip::kRadius, charttooltip::kRadius);
    p.fillPath(path, QColor::fromRgba(charttooltip::kBackground));
    p.setPen(Qt::white);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(r.left() + charttooltip::kPaddingX,
                       r.top() + charttooltip::kPaddingY + i * fm.height(), w, fm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
}

void BudgetCategoryCompareChartBarWidget::mousePressEvent(QMouseEvent *e)
{
    touchAt(e->position().x());
}

BudgetCategoryCompareChart::BudgetCategoryCompareChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("budget_compare_chart"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    connect(&homeBudgetDataProvider(), &HomeBudgetDataProvider::changed, this,
        &BudgetCategoryCompareChart::reload);
    // Data may already be there before the next change signal, so the first state is read here.
    reload();
}

void BudgetCategoryCompareChart::reload()
{
    // The old bars go before the check below, so a hidden chart keeps no widget with outdated
    // data.
    delete _bars;
    _bars = nullptr;
    const auto &set = homeBudgetDataProvider().value();
    const bool show = set && !set->budgets.isEmpty();
    setVisible(show);
    if (!show)
        return;
    _bars = new BudgetCategoryCompareChartBarWidget(HomeBudgetFigures::compareData(set->budgets), this);
    layout()->addWidget(_bars);
}
