/*
 * Computes the positions of the weekly chart's bars, labels and weekday names, without drawing
 * anything. layout first finds the value range, from which the zero line and the scale follow,
 * then names the seven slots, and last places bars and labels day by day. A day has one bar, or an
 * income and spend pair whose labels are moved apart when they could collide. The helpers read the
 * scale from the layout being filled, so its range, height, zero line and bar width must be set
 * before the first bar is made.
 */
#include "core/home_page/weekly_chart_geometry.h"

#include "utils/date_utils.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace weekly_chart_detail {
constexpr double kTopReserve = 20;
constexpr double kLabelGap = 5;
constexpr double kStack = 6.5;

double barHeight(const WeeklyChartLayout &l, double value, double progress)
{
    const double range = l.maximum - l.minimum;
    if (!(range > 0))
        return 0;
    // With a maximum of 300, a minimum of -100 and 150 pixels of height, a value of 300 gets 112.5
    // pixels at full progress, and -100 gets 37.5, cut to 33.75 by the factor below.
    const double h = std::abs(value) / range * l.chartHeight * progress;
    return value < 0 ? h * 0.9 : h;
}

WeeklyChartLayout::Bar bar(
    const WeeklyChartLayout &l, const WeeklyChartRow &row, double left, double progress)
{
    const double h = barHeight(l, row.value, progress);
    WeeklyChartLayout::Bar b;
    b.type = row.type;
    b.value = row.value;
    // Zero counts as positive: a bar without height on the zero line. Canvas y grows downward, so
    // a positive bar starts at zeroY - h.
    if (row.value >= 0) {
        b.rect = QRectF(left, l.zeroY - h, l.barWidth, h);
        b.roundTop = true;
    } else {
        b.rect = QRectF(left, l.zeroY, l.barWidth, h);
        b.roundTop = false;
    }
    return b;
}

// A label at an anchor: above it for a value of 0 or more (never above the
// canvas), below it for a negative one.
WeeklyChartLayout::Label labelAt(const WeeklyChartRow &row, double centreX, double anchor)
{
    WeeklyChartLayout::Label lab;
    lab.text = WeeklyChartGeometry::valueText(row.value);
    lab.type = row.type;
    lab.value = row.value;
    lab.centreX = centreX;
    lab.below = row.value < 0;
    lab.y = lab.below ? anchor : anchor - 2;
    return lab;
}
} // namespace weekly_chart_detail

namespace WeeklyChartGeometry {

QString valueText(double value)
{
    const double a = std::abs(value);
    // The size is judged without the sign, so negative amounts are shortened too, and millions
    // must be tested before thousands.
    if (a >= 1'000'000)
        return formatMoney(value / 1'000'000, -1, QString(), 2, false) + QStringLiteral("M");
    if (a >= 1'000)
        return formatMoney(value / 1'000, -1, QString(), 2, false) + QStringLiteral("K");
    return formatMoney(value, -1, QString(), 2, false);
}

WeeklyChartLayout layout(const std::vector<WeeklyChartRow> &rows, const QStringList &weekNames, double width,
    double height, double progress)
{
    using namespace weekly_chart_detail;
    WeeklyChartLayout l;
    bool allZero = true;
    bool anyBalance = false;
    for (const auto &r : rows) {
        // Both bounds start at 0, so zero is always within the range and the zero line stays on
        // the chart.
        l.maximum = std::max(l.maximum, r.value);
        l.minimum = std::min(l.minimum, r.value);
        allZero = allZero && r.value == 0;
        anyBalance = anyBalance || r.type == QLatin1String("balance");
    }
    // Without rows, or with zeros only, a maximum of 1 keeps the range above 0.
    if (l.maximum == 0 && l.minimum == 0)
        l.maximum = 1;
    l.empty = rows.empty() || allZero;
    l.bottomBand = l.minimum >= 0 ? 20 : 30;
    const double baseline = height - l.bottomBand;
    l.chartHeight = height - l.bottomBand - kTopReserve;
    // Without negative values zero is the baseline, with only negative ones it is the top;
    // otherwise the maximum's share of the range lies above it. At height 200 with 300 and -100,
    // the band is 30, the chart 150, and zero sits at 20 + 112.5 = 132.5.
    if (l.minimum >= 0)
        l.zeroY = baseline;
    else if (l.maximum > 0)
        l.zeroY = kTopReserve + l.chartHeight * l.maximum / (l.maximum - l.minimum);
    else
        l.zeroY = kTopReserve;
    l.barWidth = width > 400 ? 15 : 10;
    l.labelTop = baseline + (anyBalance ? 18 : 8);
    const double slot = width / 7;
    const auto centreOf = [&](int i) { return i * slot + slot / 2; };

    // Slot names: in order without rows, else the weekday of each slot's rows.
    for (int i = 0; i < 7; ++i)
        l.xLabels << weekNames.value(i);
    // The map sorts by day number, so dayOrder remembers the order in which the days first appear
    // in the rows.
    QMap<int, std::vector<WeeklyChartRow>> byDay;
    QList<int> dayOrder;
    for (const auto &r : rows) {
        if (!byDay.contains(r.day))
            dayOrder << r.day;
        byDay[r.day].push_back(r);
        // index is the slot on the canvas and day the weekday counted from 1, so a week may start
        // on another day: index 0 with day 7 puts the seventh name first.
        if (r.index >= 0 && r.index < 7)
            l.xLabels[r.index] = weekNames.value(r.day - 1);
    }
    // Only missing rows stop here; rows that are all zero set empty too but still get their flat
    // bars.
    if (rows.empty())
        return l;
    const double m = std::max(std::abs(l.maximum), std::abs(l.minimum));
    for (const int day : dayOrder) {
        const auto &list = byDay[day];
        const double c = centreOf(list.front().index);
        if (list.size() == 1) {
            const auto b = bar(l, list.front(), c - l.barWidth / 2, progress);
            l.bars.push_back(b);
            const double anchor
                = list.front().value >= 0 ? b.rect.top() - kLabelGap : b.rect.bottom() + kLabelGap;
            l.labels.push_back(labelAt(list.front(), c, anchor));
            continue;
        }
        // Only days of one or two rows are drawn; a day with more keeps its name but gets no bar.
        if (list.size() != 2)
            continue;
        // Finds the row by its type and falls back to its position when no row has that type.
        const auto pick = [&](const char *type, int fallback) {
            for (const auto &r : list)
                if (r.type == QLatin1String(type))
                    return r;
            return list.at(fallback);
        };
        const WeeklyChartRow income = pick("income", 0);
        const WeeklyChartRow spend = pick("spend", 1);
        // The pair leaves 9 pixels between its bars, 4.5 on each side of the slot's centre.
        const auto ib = bar(l, income, c - l.barWidth - 4.5, progress);
        const auto sb = bar(l, spend, c + 4.5, progress);
        l.bars.push_back(ib);
        l.bars.push_back(sb);
        const double ia = (income.value >= 0 ? ib.rect.top() : l.zeroY) - kLabelGap;
        const double sa = (spend.value >= 0 ? sb.rect.top() : l.zeroY) - kLabelGap;
        const double ic = ib.rect.center().x();
        const double sc = sb.rect.center().x();
        // In a pair a zero gets no label, so the other one has the space to itself. A day with a
        // single row does label its zero.
        if (income.value == 0 || spend.value == 0) {
            if (income.value != 0)
                l.labels.push_back(labelAt(income, ic, ia));
            if (spend.value != 0)
                l.labels.push_back(labelAt(spend, sc, sa));
            continue;
        }
        const double big = std::max(std::abs(income.value), std::abs(spend.value));
        const double small = std::min(std::abs(income.value), std::abs(spend.value));
        // Each label stays over its own bar when the values differ by more than 30% of the larger
        // and that one reaches a fifth of the chart's largest value: 100 and 60 differ by 0.4 and
        // qualify while m is at most 500, 100 and 80 do not. Zeros were handled above, so big is
        // never 0.
        if ((big - small) / big > 0.3 && big >= 0.2 * m) {
            l.labels.push_back(labelAt(income, ic, ia));
            l.labels.push_back(labelAt(spend, sc, sa));
            continue;
        }
        // Close values, or both small against the chart: stacked over the higher bar.
        const double top = std::min(ia, sa);
        const bool incomeBigger = std::abs(income.value) >= std::abs(spend.value);
        l.labels.push_back(labelAt(income, ic, top - (incomeBigger ? kStack : -kStack)));
        l.labels.push_back(labelAt(spend, sc, top - (incomeBigger ? -kStack : kStack)));
    }
    return l;
}

} // namespace WeeklyChartGeometry
