/*
 * Prepares the time chart's points, axis range, total and pointer hits. processChartPoints chooses
 * between months and days; both ways index the statistics by period, then walk the calendar so
 * that a period without an entry still gets a point. createChartPoint picks the values for the
 * chart type. The range and the total must be given that same type, because they read secondValue
 * only for kChartBoth.
 */
#include "core/chart/time_chart_data.h"

#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "utils/date_utils.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <map>

ChartDataPoint createChartPoint(
    const TimeGroupStat *entry, ChartDataPoint::Source source, const QString &label, int billType)
{
    // A period without an entry is charted as zero, so the axis has no holes.
    const double spend = entry ? entry->statSet.totalSpend() : 0;
    const double income = entry ? entry->statSet.totalIncome() : 0;
    const double balance = entry ? entry->statSet.jieYu() : 0;
    ChartDataPoint p;
    p.label = label;
    p.source = std::move(source);
    switch (billType) {
    case kChartExpense:
        p.value = spend;
        break;
    case kChartIncome:
        p.value = income;
        break;
    case kChartBoth:
        p.value = spend;
        p.secondValue = income;
        break;
    // kChartBalance and any unknown code end up here.
    default:
        p.value = balance;
    }
    return p;
}

namespace {
ChartDataPoint pointFor(
    const std::shared_ptr<TimeGroupStat> &entry, const QString &key, const QString &label, int billType)
{
    // Sharing ownership keeps the entry alive for as long as the point refers to it.
    if (entry)
        return createChartPoint(entry.get(), std::shared_ptr<const TimeGroupStat>(entry), label, billType);
    return createChartPoint(nullptr, key, label, billType);
}
} // namespace

std::vector<ChartDataPoint> processMonthlyPoints(const TimeGroupList &groups, int year, int billType)
{
    std::map<int, std::shared_ptr<TimeGroupStat>> byMonth;
    for (const auto &g : groups) {
        // The kind is tested before the cast below, which is unchecked and valid only for a month
        // entry.
        if (!g || g->kind() != TimeGroupStat::Kind::month)
            continue;
        // Only the month number is the key, so the groups must belong to one year; a later entry
        // for the same month replaces an earlier one.
        byMonth[static_cast<const MonthStat &>(*g).month] = g;
    }
    // The year goes only into the key text of months without an entry; it does not filter the
    // groups.
    const int y = year < 1 ? QDate::currentDate().year() : year;
    std::vector<ChartDataPoint> points;
    points.reserve(12);
    for (int m = 1; m <= 12; ++m) {
        const auto it = byMonth.find(m);
        const QString key = QStringLiteral("%1-%2").arg(y).arg(m);
        points.push_back(
            pointFor(it == byMonth.end() ? nullptr : it->second, key, QString::number(m), billType));
    }
    return points;
}

std::vector<ChartDataPoint> processDailyPoints(
    const TimeGroupList &groups, qint64 start, qint64 end, int billType)
{
    std::map<QString, std::shared_ptr<TimeGroupStat>> byDay;
    for (const auto &g : groups) {
        if (!g || g->kind() != TimeGroupStat::Kind::day)
            continue;
        // Keys here and in the lookup below are both made by format2Date and must stay in the same
        // format, or no day would find its entry.
        byDay[format2Date(fromSeconds(static_cast<const DayStat &>(*g).time))] = g;
    }
    // Step by calendar day: a day of a daylight-saving change is 23 or 25
    // hours long, so adding 86,400 seconds would skip or repeat a date.
    const QDate first = fromSeconds(start).date();
    // An end before the start is raised to the start, which leaves one point for the start's day.
    const QDate last = fromSeconds(std::max(start, end)).date();
    std::vector<ChartDataPoint> points;
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        const QString key = format2Date(localDateTime(d.year(), d.month(), d.day()));
        const auto it = byDay.find(key);
        points.push_back(
            pointFor(it == byDay.end() ? nullptr : it->second, key, QString::number(d.day()), billType));
    }
    return points;
}

std::vector<ChartDataPoint> processChartPoints(const TimeGroupList &groups, const DateFilter &dateFilter,
    const std::optional<BookConfig> &config, bool isMonthly, int billType)
{
    if (isMonthly)
        return processMonthlyPoints(groups, dateFilter.year, billType);
    const auto range = BookConfig::getTimeRangeByDateFilter(dateFilter, config);
    return processDailyPoints(groups, range[0], range[1], billType);
}

ChartRange calculateMinMaxY(const std::vector<ChartDataPoint> &points, int billType)
{
    // Starting both ends at 0 keeps the zero line inside the range, even when all values lie on
    // one side of it.
    double lo = 0, hi = 0;
    for (const auto &p : points) {
        hi = std::max(hi, p.value);
        lo = std::min(lo, p.value);
        if (billType == kChartBoth) {
            hi = std::max(hi, p.secondValue);
            lo = std::min(lo, p.secondValue);
        }
    }
    double span = hi - lo;
    // All points at zero would give an axis without height; a span of 100 makes the range 0 to 10.
    if (span == 0)
        span = 100;
    const double margin = span * 0.1;
    // The lower margin is added only below zero, so charts without negative values stand on the
    // zero line. Values -50 and 150 give a margin of 20 and the range -70 to 170.
    if (lo < 0)
        lo -= margin;
    return { lo, hi + margin };
}

double chartTotal(const std::vector<ChartDataPoint> &points, int billType)
{
    std::vector<double> values;
    for (const auto &p : points) {
        values.push_back(p.value);
        // For both kinds, spending and income are added together, not set off against each other.
        if (billType == kChartBoth)
            values.push_back(p.secondValue);
    }
    return Decimal::addM(values);
}

ChartHit chartHitTest(double x, double width, int n, ChartType type)
{
    // An empty chart is not reported as outside, so a caller must check index before using it.
    if (n <= 0)
        return { false, -1 };
    const double px = x - 25;
    const double plot = width - 25;
    if (px < 0 || px > plot)
        return { true, -1 };
    // The plot starts 25 from the left edge and has an inset of 16 at each end. A hit inside an
    // inset still counts and goes to the nearest end through the clamp below.
    const double inner = plot - 32;
    double index = 0;
    if (type == ChartType::bar) {
        // Bars own equal slots, so the position is rounded down: with inner 300 and 3 bars, 150
        // past the inset is slot 1.
        index = std::floor((px - 16) / (inner / n));
    } else {
        // Line points sit at the ends of n - 1 gaps, so the nearest one wins: 3 points over 300
        // are 150 apart. A single point has no gap and is always chosen.
        const double step = n > 1 ? inner / (n - 1) : 0;
        index = step != 0 ? std::round((px - 16) / step) : 0;
    }
    // A plot with no inner width can divide by zero, and converting a non-finite number to int is
    // undefined.
    if (!std::isfinite(index))
        index = 0;
    return { false, static_cast<int>(std::clamp(index, 0.0, static_cast<double>(n - 1))) };
}

QString chartTypeTitleKey(int billType)
{
    switch (billType) {
    case kChartIncome:
        return QStringLiteral("income");
    case kChartBalance:
        return QStringLiteral("balance");
    case kChartBoth:
        return QStringLiteral("all");
    default:
        return QStringLiteral("spend");
    }
}

std::vector<int> chartTypeCodes(bool isMonthly)
{
    if (isMonthly)
        return { kChartExpense, kChartIncome, kChartBalance, kChartBoth };
    return { kChartExpense, kChartIncome, kChartBoth };
}

int chartTypeAfterRebuild(int cur, bool oldMonthly, bool newMonthly, int oldBillType, int newBillType)
{
    // Balance is not offered for daily charts, so leaving the monthly view falls back to expense.
    if (oldMonthly != newMonthly && !newMonthly && cur == kChartBalance)
        cur = kChartExpense;
    // Comes last so that a type newly set by the caller wins over both the user's choice and the
    // fallback above.
    if (oldBillType != newBillType)
        cur = newBillType;
    return cur;
}
