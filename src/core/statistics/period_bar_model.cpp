/*
 * Turns a chart's points into bars and works out where they sit on screen. buildBarDataList makes
 * one group of rods per input group, and layoutBars then fits the value range and places the
 * groups' left edges. rodRect, hitGroup and tooltipRect read that layout by group index, so they
 * need the same group vector it was made from. Nothing is kept between calls: a new touched index
 * means building the groups again, and the raised rods can change the fitted range.
 */
#include "core/statistics/period_bar_model.h"

#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kLeftReserved = 45;
constexpr double kBottomReserved = 22;
// Room above the plot for half of the top title.
constexpr double kTopInset = 8;

QString valueLine(const QString &word, double value)
{
    return word + QLatin1Char(' ') + formatMoney(value);
}
} // namespace

// Spacing counts only between rods: two rods of width 6 with barsSpace 2 give 14, one rod gives 6,
// and an empty group gives 0.
double BarGroup::width() const
{
    double w = 0;
    for (const BarRod &r : rods)
        w += r.width;
    if (rods.size() > 1)
        w += barsSpace * static_cast<double>(rods.size() - 1);
    return w;
}

// The group count matters for yearly bars alone, where rods narrow in steps so that long spans
// still fit: 10 years give 12, 11 years give 8.
double defaultRodWidth(PeriodBarKind kind, int seriesCount, int groupCount)
{
    switch (kind) {
    case PeriodBarKind::daily:
        return 6;
    case PeriodBarKind::monthly:
        return seriesCount > 1 ? 6 : 8;
    case PeriodBarKind::yearly:
        if (groupCount <= 10)
            return 12;
        if (groupCount <= 15)
            return 8;
        if (groupCount <= 20)
            return 6;
        if (groupCount <= 40)
            return 4;
        return 2;
    }
    return 6;
}

std::vector<BarGroup> buildBarDataList(const PeriodBarInput &input, int touchedIndex)
{
    std::vector<BarGroup> out;
    out.reserve(input.groups.size());
    const int n = static_cast<int>(input.groups.size());
    for (int g = 0; g < n; ++g) {
        const auto &points = input.groups[g];
        BarGroup group;
        // The last point's x stands for the whole group and is later read as seconds, a month or a
        // year depending on the kind. An empty group stays in the list with x 0, so group indexes
        // keep matching input.groups.
        group.x = points.empty() ? 0 : static_cast<int>(points.back().x());
        group.barsSpace = input.configs ? input.configs->barsSpace : 2;
        const bool touched = g == touchedIndex;
        for (int s = 0; s < static_cast<int>(points.size()); ++s) {
            BarRod rod;
            rod.series = s;
            rod.value = points[s].y();
            rod.drawn = rod.value;
            if (touched) {
                rod.paint = BarRod::Paint::touched;
                const double up = Decimal::add(rod.value, input.lift);
                // The touched rod is raised only while it stays strictly below the axis top. With
                // axisMax 100 and lift 5, a value of 90 is drawn at 95, but 95 stays where it is.
                if (up < input.axisMax) {
                    rod.drawn = up;
                    // Tells barTooltipText whether drawn includes the lift; a lift of 0 leaves it
                    // false.
                    rod.raised = up != rod.value;
                }
            } else {
                rod.paint = rod.value != 0 ? BarRod::Paint::series : BarRod::Paint::faded;
            }
            rod.width = input.configs ? input.configs->rodWidth
                                      : defaultRodWidth(input.kind, static_cast<int>(points.size()), n);
            // The sign comes from the drawn value, so -2 raised by 5 is rounded as a positive bar.
            rod.corners = ChartHelper::getBarBorderRadius(rod.drawn >= 0, rod.width / 2);
            // The background runs to the axis end on the bar's own side, and a drawn 0 takes
            // axisMin. fittedRange includes it, so these charts keep that axis end in view even
            // when the bars are short.
            if (input.kind != PeriodBarKind::daily)
                rod.background = rod.drawn > 0 ? input.axisMax : input.axisMin;
            group.rods.push_back(rod);
        }
        out.push_back(std::move(group));
    }
    return out;
}

ValueRange fittedRange(const std::vector<BarGroup> &groups)
{
    // Starting from 0 keeps the zero line inside the range, which rodRect needs as the foot of
    // every bar.
    double lo = 0, hi = 0;
    for (const BarGroup &g : groups) {
        for (const BarRod &r : g.rods) {
            if (std::isfinite(r.drawn)) {
                lo = std::min(lo, r.drawn);
                hi = std::max(hi, r.drawn);
            }
            if (r.background && std::isfinite(*r.background)) {
                lo = std::min(lo, *r.background);
                hi = std::max(hi, *r.background);
            }
        }
    }
    // With no bars or only zeros this gives 0 to 1, so valueY has a span to divide by.
    if (hi - lo <= 0)
        return { lo, lo + 1 };
    return { lo, hi };
}

bool showsBottomTitles(const PeriodBarInput &input)
{
    if (input.kind != PeriodBarKind::daily)
        return true;
    return !(input.dateFilter && input.dateFilter->start && input.dateFilter->end);
}

QString bottomLabel(const PeriodBarInput &input, int groupIndex)
{
    if (groupIndex < 0 || groupIndex >= static_cast<int>(input.groups.size())
        || input.groups[groupIndex].empty())
        return QString();
    const double x = input.groups[groupIndex].back().x();
    switch (input.kind) {
    case PeriodBarKind::daily: {
        if (!input.dateFilter || !input.dateFilter->isMonthFilter())
            return QString();
        const int day = fromSeconds(static_cast<qint64>(x)).date().day();
        // Only odd days are labelled, which leaves room between the texts.
        return day % 2 == 1 ? twoDigits(day) : QString();
    }
    case PeriodBarKind::monthly:
        return QString::number(static_cast<int>(x)) + S::common_month();
    case PeriodBarKind::yearly: {
        const int first = static_cast<int>(input.groups.front().back().x());
        const int last = static_cast<int>(input.groups.back().back().x());
        const int year = static_cast<int>(x);
        return yearLabelShown(year, first, last) ? QString::number(year) : QString();
    }
    }
    return QString();
}

QString barTooltipText(const PeriodBarInput &input, const BarGroup &touched)
{
    QString title;
    switch (input.kind) {
    case PeriodBarKind::daily:
        title = time2Date(touched.x);
        break;
    case PeriodBarKind::monthly: {
        // A monthly x holds just the month number, so the year comes from the filter, or from
        // today when the filter has none.
        const int year = input.dateFilter && input.dateFilter->year > 0 ? input.dateFilter->year
                                                                        : QDate::currentDate().year();
        title = DateTimeExtension::formattedMonth(localDateTime(year, touched.x, 1));
        break;
    }
    case PeriodBarKind::yearly:
        title = DateTimeExtension::formattedYear(localDateTime(touched.x, 1, 1));
        break;
    }
    // The rod's own value, whether or not the raise made it the tallest.
    const auto valueOf = [&](int i) {
        // A missing series counts as 0: with a single spend rod of 30, the combined chart shows
        // income 0 and balance -30.
        if (i >= static_cast<int>(touched.rods.size()))
            return 0.0;
        const BarRod &r = touched.rods[i];
        return getBarToolTipValue(true, input.lift, r.drawn, input.axisMax, r.raised);
    };
    QStringList lines { title };
    switch (input.chartType) {
    case charttype::kIncome:
        lines << valueLine(S::income(), valueOf(0));
        break;
    case charttype::kBalance:
        lines << valueLine(S::balance(), valueOf(0));
        break;
    case charttype::kAll: {
        // The combined chart relies on series order: spend first, income second.
        const double spend = valueOf(0);
        const double income = valueOf(1);
        lines << valueLine(S::spend(), spend) << valueLine(S::income(), income);
        if (input.kind != PeriodBarKind::daily)
            lines << valueLine(S::balance(), Decimal::sub(income, spend));
        break;
    }
    default:
        lines << valueLine(S::spend(), valueOf(0));
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

double PeriodBarLayout::valueY(double v) const
{
    const double span = range.max - range.min;
    // Written as a negation so that a NaN span also ends here, at the plot's bottom.
    if (!(span > 0))
        return plot.bottom();
    // Screen y grows downwards. For a range of 0 to 200 on a plot 100 high, the value 50 lies 25
    // above the bottom.
    return plot.bottom() - (v - range.min) / span * plot.height();
}

QRectF PeriodBarLayout::rodRect(const BarGroup &group, int groupIndex, int rod) const
{
    double left = groupLeft[groupIndex];
    for (int i = 0; i < rod; ++i)
        left += group.rods[i].width + group.barsSpace;
    const BarRod &r = group.rods[rod];
    const double y0 = valueY(0);
    const double y1 = valueY(r.drawn);
    // Ordering the two edges keeps the height non-negative for bars below zero, which hang down
    // from the zero line.
    return QRectF(QPointF(left, std::min(y0, y1)), QPointF(left + r.width, std::max(y0, y1)));
}

PeriodBarLayout layoutBars(const PeriodBarInput &input, const std::vector<BarGroup> &groups, QSizeF size)
{
    PeriodBarLayout l;
    const double left = input.configs ? 0 : kLeftReserved;
    const double bottom = showsBottomTitles(input) ? kBottomReserved : 0;
    l.plot = QRectF(left, kTopInset, std::max(0.0, size.width() - left),
        std::max(0.0, size.height() - bottom - kTopInset));
    l.range = fittedRange(groups);
    // Groups spread evenly: equal space before, between and after them.
    double total = 0;
    for (const BarGroup &g : groups)
        total += g.width();
    // Three groups of width 12 on a plot 100 wide leave gaps of (100 - 36) / 4 = 16, so they start
    // at 16, 44 and 72 from the plot's left.
    const double gap = groups.empty() ? 0 : (l.plot.width() - total) / static_cast<double>(groups.size() + 1);
    double x = l.plot.left() + gap;
    for (const BarGroup &g : groups) {
        l.groupLeft.push_back(x);
        x += g.width() + gap;
    }
    return l;
}

int hitGroup(const PeriodBarLayout &layout, const std::vector<BarGroup> &groups, double x)
{
    // -1 equals no group index, so passing it on as touchedIndex leaves every group untouched.
    if (groups.empty() || x < layout.plot.left() || x > layout.plot.right())
        return -1;
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
        const double centre = layout.groupLeft[i] + groups[i].width() / 2;
        const double d = std::fabs(x - centre);
        // The strict comparison gives a point midway between two centres to the left group.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QRectF tooltipRect(
    const PeriodBarLayout &layout, const BarGroup &group, int groupIndex, QSizeF text, QSizeF chart)
{
    // Finds the highest edge among the rods; for an empty group the plot's bottom stands in.
    double top = layout.plot.bottom();
    for (int i = 0; i < static_cast<int>(group.rods.size()); ++i)
        top = std::min(top, layout.rodRect(group, groupIndex, i).top());
    // The cap applies to the text alone, so the box can be wider than kMaxWidth by both paddings.
    const double w = std::min(text.width(), charttooltip::kMaxWidth) + 2 * charttooltip::kPaddingX;
    const double h = text.height() + 2 * charttooltip::kPaddingY;
    const double centre = layout.groupLeft[groupIndex] + group.width() / 2;
    double x = centre - w / 2;
    double y = top - charttooltip::kMargin - h;
    // std::clamp needs its upper bound to be no less than the lower one, so a box larger than the
    // chart is pinned to 0.
    x = std::clamp(x, 0.0, std::max(0.0, chart.width() - w));
    y = std::clamp(y, 0.0, std::max(0.0, chart.height() - h));
    return QRectF(x, y, w, h);
}
