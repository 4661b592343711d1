/*
 * Turns the bills of a month or a year into bars and paints them by hand. SingleStatTimeBarChart
 * picks the type and the chart data, then hands them to a SingleStatBarView, which handles
 * painting, touch and the change from earlier bars. The view keeps its own copy of the chart data,
 * so it does not need the bill list after construction. Switching the type does not redraw here:
 * it is reported through a callback, and the owner can pass the old bars to a new chart as the
 * starting point.
 */
#include "ui/statistics/category/single_stat_time_bar_chart.h"

#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/animations.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/switch_button.h"
#include "utils/date_utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

SingleStatBarView::SingleStatBarView(
    SingleStatBarChart chart, bool daily, int year, int month, QWidget *parent)
    : QWidget(parent)
    , _chart(std::move(chart))
    , _daily(daily)
    , _year(year)
    , _month(month)
{
    setObjectName(QStringLiteral("single_stat_bars"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Both this flag and heightForWidth() are needed for a layout to ask for a height that follows
    // the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// Returns the final chart once no starting bars are left or the progress has reached 1; before
// that it blends the two by the progress.
SingleStatBarChart SingleStatBarView::shownChart() const
{
    if (!_from || _t >= 1)
        return _chart;
    return SingleStatChartRules::barsBetween(*_from, _chart, _t);
}

void SingleStatBarView::animateFrom(SingleStatBarChart previous)
{
    // A change still running is stopped first, so that two animations do not write the progress in
    // turn.
    if (_anim)
        _anim->stop();
    _from = std::move(previous);
    _t = 0;
    // The callbacks test this guarded pointer before touching members, in case they are called
    // after the view is gone.
    QPointer self = this;
    _anim = Animations::run(
        this, 0, 1, kChangeMs, QEasingCurve::Linear,
        [self](double t) {
            if (!self)
                return;
            self->_t = t;
            self->update();
        },
        [self] {
            // Dropping the starting bars ends the change, and shownChart() goes back to returning
            // the plain chart.
            if (self)
                self->_from.reset();
        });
    update();
}

// The day view uses a fixed ratio: a width of 340 gives a height of 200. The lower bound of 1 on
// the ratio keeps the chart from becoming taller than it is wide.
int SingleStatBarView::heightForWidth(int w) const
{
    const QWidget *win = window();
    const double ratio = _daily ? 1.7 : getChartRatio(win ? QSizeF(win->size()) : QSizeF(1400, 800));
    return int(w / std::max(1.0, ratio));
}

// The area for the bars inside the widget. The day view leaves 40 pixels on the left for the value
// scale; 22 pixels below hold the bottom labels. A 400 x 200 day view gives a plot 356 wide and
// 164 high.
QRectF SingleStatBarView::plot() const
{
    const double left = _daily ? 40 : 0;
    return QRectF(left, 14, width() - left - 4, height() - 14 - 22);
}

void SingleStatBarView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The chart keeps its aspect ratio whatever row it stands in.
    const int h = heightForWidth(width());
    // Setting the height causes another resize event. The width is the same then, so the
    // comparison holds and the recursion ends.
    if (h != height())
        setFixedHeight(h);
}

void SingleStatBarView::touch(int index)
{
    _touched = index;
    update();
}

QString SingleStatBarView::tooltip() const
{
    // The range is checked here because touch() stores whatever index it gets, including -1 for no
    // bar. Month bars have no tooltip, as they carry their value above the bar.
    if (_touched < 0 || _touched >= _chart.bars.size() || !_daily)
        return QString();
    const SingleStatBar &bar = _chart.bars.at(_touched);
    return SingleStatChartRules::dayTooltip(_year, _month, bar.x, _chart.type, bar.value);
}

void SingleStatBarView::mousePressEvent(QMouseEvent *e)
{
    const QRectF r = plot();
    if (_chart.bars.isEmpty() || !r.contains(e->position()))
        return;
    const double slot = r.width() / _chart.bars.size();
    // The plot is cut into equal slots, one per bar, so the gaps between bars respond too. With
    // slots of 10 pixels, a press 25 pixels from the left edge picks index 2.
    touch(int((e->position().x() - r.left()) / slot));
}

void SingleStatBarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QColor hint = theme.color(ColorRole::Hint);
    const QRectF r = plot();
    const SingleStatBarChart chart = shownChart();
    const int n = int(chart.bars.size());
    if (n == 0)
        return;
    QFont axis = theme.font(TextRole::BodySmall);
    axis.setPixelSize(_daily ? 10 : 12);
    p.setFont(axis);
    // Border: left and bottom for days, bottom only for months.
    QColor border = _daily ? hint : theme.color(theme.isDark() ? ColorRole::Divider : ColorRole::SubtleBgV2);
    if (_daily)
        border.setAlphaF(0.4);
    p.setPen(QPen(border, _daily ? 0.5 : 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    if (_daily) {
        p.drawLine(r.bottomLeft(), r.topLeft());
        p.setPen(hint);
        // Five scale values from 0 to maxValue in quarters, placed against axisMax like the bars.
        // With a maxValue of 80 and an axisMax of 100, the top value stands at 80% of the plot
        // height. Values under 10 get one decimal.
        for (int i = 0; i <= 4; ++i) {
            const double v = chart.maxValue / 4 * i;
            const double y = r.bottom() - r.height() * v / chart.axisMax;
            p.drawText(QRectF(0, y - 8, r.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                QString::number(v, 'f', v < 10 ? 1 : 0));
        }
    }
    const double slot = r.width() / n;
    // Bars take a share of their slot up to a cap. In a plot 396 wide, 12 months give slots of 33;
    // 70% would be 23.1, so the cap of 16 applies.
    const double rod = _daily ? std::min(6.0, slot * 0.8) : std::min(16.0, slot * 0.7);
    const QColor color = getBillColor(chart.type == 0 ? 0 : 1);
    QColor background = hint;
    background.setAlphaF(0.05);
    for (int i = 0; i < n; ++i) {
        const SingleStatBar &bar = chart.bars.at(i);
        const double cx = r.left() + slot * (i + 0.5);
        if (bar.background) {
            // The pale column reaches the height of maxValue, not the top of the plot, so it lines
            // up with the highest scale value.
            const double h = r.height() * chart.maxValue / chart.axisMax;
            p.setPen(Qt::NoPen);
            p.setBrush(background);
            p.drawRect(QRectF(cx - rod / 2, r.bottom() - h, rod, h));
        }
        if (bar.value > 0) {
            const double h = r.height() * bar.value / chart.axisMax;
            QPainterPath path;
            // The rounded shape is made 2 pixels too tall and then clipped at the baseline, which
            // cuts off the lower rounding: the bar has round corners at the top and square ones at
            // the bottom.
            path.addRoundedRect(QRectF(cx - rod / 2, r.bottom() - h, rod, h + 2), 2, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(i == _touched ? color.darker(115) : color);
            p.drawPath(path.intersected([&] {
                QPainterPath clip;
                clip.addRect(QRectF(cx - rod / 2, r.bottom() - h, rod, h));
                return clip;
            }()));
            if (!_daily) {
                // The value label above each month's bar.
                p.setPen(color);
                QFont f = axis;
                f.setPixelSize(10);
                p.setFont(f);
                p.drawText(QRectF(cx - slot, r.bottom() - h - 16, slot * 2, 14),
                    Qt::AlignHCenter | Qt::AlignBottom, formatChartValue(bar.value));
                p.setFont(axis);
            }
        }
        const auto label = chart.bottomLabels.constFind(bar.x);
        if (label != chart.bottomLabels.constEnd()) {
            p.setPen(hint);
            p.drawText(QRectF(cx - 20, r.bottom() + 4, 40, 18), Qt::AlignHCenter | Qt::AlignTop, *label);
        }
    }
    if (chart.noData) {
        p.setPen(theme.color(ColorRole::CaptionText));
        p.setFont(theme.font(TextRole::BodySmall));
        p.drawText(r, Qt::AlignCenter, S::no_bill_data_spend_income());
    }
    // Painted last so that it lies over the bars and labels. The text comes from the final chart,
    // so it does not count along during a change.
    const QString tip = tooltip();
    if (!tip.isEmpty()) {
        QFont f = theme.font(TextRole::BodySmall);
        f.setPixelSize(12);
        p.setFont(f);
        const QRect box
            = QFontMetrics(f).boundingRect(QRect(0, 0, 200, 60), Qt::AlignLeft, tip).adjusted(-8, -6, 8, 6);
        const double cx = r.left() + slot * (_touched + 0.5);
        QRectF at(cx - box.width() / 2.0, r.top(), box.width(), box.height());
        // Keeps the box inside the widget: at a width of 400, a box 120 wide centred on 390 would
        // start at 330 and is moved to 280. The inner maximum keeps the upper limit from dropping
        // below 0 when the box is wider than the widget.
        at.moveLeft(std::clamp(at.left(), 0.0, std::max(0.0, width() - at.width())));
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::ToastBg));
        p.drawRoundedRect(at, 6, 6);
        p.setPen(theme.color(ColorRole::ToastText));
        p.drawText(at.adjusted(8, 6, -8, -6), Qt::AlignLeft, tip);
    }
}

SingleStatTimeBarChart::SingleStatTimeBarChart(SingleStatFilter filter, DateFilter date,
    const BillListCore &list, int barShowType, std::function<void(int)> onTypeChanged, QWidget *parent,
    std::optional<SingleStatBarChart> previous)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("single_stat_time_bar_chart"));
    // The requested type goes through the rules first, so barShowType() may differ from what the
    // caller passed.
    const auto show = SingleStatChartRules::barShowType(filter, list, barShowType);
    _type = show.type;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const bool byMonth = SingleStatRules::groupsByMonth(date);
    if (byMonth && !date.isYearFilter()) {
        // A range or all time has no time chart.
        setVisible(false);
        // On this path the view and the switch stay null, so callers of view() and typeSwitch()
        // must test for that.
        return;
    }
    const SingleStatBarChart chart = byMonth
        ? SingleStatChartRules::buildMonthBars(_type, list)
        : SingleStatChartRules::buildDayBars(_type, date.year, date.month, list);
    _view = new SingleStatBarView(chart, !byMonth, date.year, date.month, this);
    if (previous)
        _view->animateFrom(std::move(*previous));
    column->addWidget(_view);
    if (show.showSwitch) {
        // The switch only reports the new type; this chart keeps its bars and its stored type.
        _switch = new SwitchButton(
            { S::spend(), S::income() }, _type != 0 ? 1 : 0,
            [onTypeChanged](int index) {
                if (onTypeChanged)
                    onTypeChanged(index == 1 ? 1 : 0);
            },
            QStringLiteral("single_stat_bar_type"), this);
        column->addWidget(_switch, 0, Qt::AlignHCenter);
    }
}
