/*
 * Turns statistics rows grouped by day, month or year into chart inputs that are ready to draw. A
 * builder first scans the rows for the largest and smallest value to set the axis and grid, then
 * lays the values out on x positions. Daily and monthly charts walk the calendar and look up a row
 * for each slot, so gaps become zeros, while the yearly chart walks the rows themselves. Value
 * order, series order and colour order must agree throughout: for the both-kinds type it is
 * expense, then income. The text functions at the end work on a finished line input and rely on
 * that layout.
 */
#include "core/statistics/period_chart_builders.h"

#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Both ends start at 0, so the range contains the zero line whatever is fed in. Values 40 and -15
// give 40 and -15, while -15 alone leaves largest at 0.
struct Extremes {
    double largest = 0;
    double smallest = 0;
    void take(double v)
    {
        // An infinity let through here would end up in the axis limits and the grid interval.
        if (!std::isfinite(v))
            return;
        largest = std::max(largest, v);
        smallest = std::min(smallest, v);
    }
};

// Takes the same values that pointValues plots for the chart type, so the two switches must change
// together. Income and expense are taken one by one because they are drawn side by side, not
// stacked.
void takeByType(Extremes &e, const BaseStat &row, int chartType)
{
    switch (chartType) {
    case charttype::kIncome:
        e.take(rowIncome(row));
        break;
    case charttype::kAll:
        e.take(rowExpense(row));
        e.take(rowIncome(row));
        break;
    case charttype::kBalance:
        e.take(rowBalance(row));
        break;
    default:
        e.take(rowExpense(row));
        break;
    }
}

// A null row stands for a slot without data and yields zeros, never an empty list. The number of
// values must match seriesColorTypes and the count in seriesOf: two for kAll, otherwise one.
std::vector<double> pointValues(const BaseStat *row, int chartType)
{
    const double spend = row ? rowExpense(*row) : 0;
    const double income = row ? rowIncome(*row) : 0;
    switch (chartType) {
    case charttype::kIncome:
        return { income };
    case charttype::kAll:
        return { spend, income };
    case charttype::kBalance:
        return { row ? rowBalance(*row) : 0 };
    default:
        return { spend };
    }
}

// A list holding nothing but the average entry still counts as having rows; the builders skip that
// entry later.
bool hasRows(const PeriodRows &rows)
{
    return rows && !rows->empty();
}

// Rows of a daily chart by their local date text; the first of a date counts.
QHash<QString, const TimeGroupStat *> rowsByDate(const PeriodRows &rows)
{
    // The map borrows raw pointers from the shared pointers in rows, so it may be used only while
    // rows is alive.
    QHash<QString, const TimeGroupStat *> out;
    if (!rows)
        return out;
    for (const auto &row : *rows) {
        // The kind check has to come before the static_cast below, which does no checking of its
        // own.
        if (!row || row->isAverage || row->kind() != TimeGroupStat::Kind::day)
            continue;
        // Keying by date text rather than by seconds lets a row match its day whatever time of day
        // it carries.
        const QString key = time2Date(static_cast<const DayStat &>(*row).time);
        if (!out.contains(key))
            out.insert(key, row.get());
    }
    return out;
}

// Returns the first row with this month number, or null when the month has none. The year is not
// compared, so the rows are expected to cover a single year.
const TimeGroupStat *rowOfMonth(const PeriodRows &rows, int month)
{
    if (!rows)
        return nullptr;
    for (const auto &row : *rows) {
        if (row && !row->isAverage && row->kind() == TimeGroupStat::Kind::month
            && static_cast<const MonthStat &>(*row).month == month)
            return row.get();
    }
    return nullptr;
}

// Call this once every row has been taken, since all axis fields derive from the extremes. Balance
// charts get head room only if liftBalance is set, which the daily chart does. With largest 100,
// smallest -20 and a lift of 10, axisMax is 110 and the grid interval is 130 / 5 = 26.
void finishLift(PeriodBarInput &in, const Extremes &e, bool liftBalance)
{
    in.lift = (in.chartType != charttype::kBalance || liftBalance) ? chartLift(e.largest) : 0;
    in.axisMax = Decimal::add(e.largest, in.lift);
    in.axisMin = e.smallest;
    in.gridInterval = (in.axisMax - in.axisMin) / 5;
}

// Turns values grouped by position into points grouped by series. The list values must be as long
// as xs, and each entry must hold a value for every series, which pointValues ensures when given
// the same chartType.
std::vector<std::vector<QPointF>> seriesOf(
    int chartType, const std::vector<std::vector<double>> &values, const std::vector<double> &xs)
{
    const size_t count = chartType == charttype::kAll ? 2 : 1;
    std::vector<std::vector<QPointF>> out(count);
    for (size_t i = 0; i < xs.size(); ++i)
        for (size_t s = 0; s < count; ++s)
            out[s].push_back(QPointF(xs[i], values[i][s]));
    return out;
}

} // namespace

double rowExpense(const BaseStat &row)
{
    return row.statSet.totalSpend();
}

double rowIncome(const BaseStat &row)
{
    return row.statSet.totalIncome();
}

double rowBalance(const BaseStat &row)
{
    return Decimal::sub(rowIncome(row), rowExpense(row));
}

// The order follows pointValues, as colours are paired with series by index. Only the balance
// colour depends on whether the chart is daily.
std::vector<int> seriesColorTypes(int chartType, bool daily)
{
    switch (chartType) {
    case charttype::kIncome:
        return { 1 };
    case charttype::kAll:
        return { 0, 1 };
    case charttype::kBalance:
        return { daily ? 3 : 5 };
    default:
        return { 0 };
    }
}

// Both ends are inclusive, so a start and end within the same day give one entry. A reversed range
// gives none.
std::vector<qint64> periodDays(qint64 start, qint64 end)
{
    std::vector<qint64> days;
    if (end < start)
        return days;
    const QDate first = fromSeconds(start).date();
    const QDate last = fromSeconds(end).date();
    // Bounded: an all-time period would otherwise list centuries of days.
    const qint64 count = first.daysTo(last) + 1;
    // The limit is 1830 days. A longer period returns an empty list rather than a shortened one,
    // so a daily chart of it has no points at all.
    if (count > 366 * 5)
        return days;
    days.reserve(static_cast<size_t>(count));
    for (QDate d = first; d <= last; d = d.addDays(1))
        days.push_back(localSeconds(d.year(), d.month(), d.day()));
    return days;
}

PeriodBarInput DailyChartBuilderBar::buildDailyChart(const DateFilter &dateFilter,
    const std::optional<BookConfig> &config, const PeriodRows &rows, int chartType,
    std::optional<ChartConfigs> chartConfigs)
{
    PeriodBarInput in;
    in.kind = PeriodBarKind::daily;
    in.chartType = chartType;
    in.dateFilter = dateFilter;
    in.configs = chartConfigs;
    in.colorTypes = seriesColorTypes(chartType, true);
    Extremes e;
    // The axis range comes from the rows, not from the groups built below, so it is settled before
    // any day is looked up.
    if (rows)
        for (const auto &row : *rows)
            if (row && !row->isAverage)
                takeByType(e, *row, chartType);
    finishLift(in, e, true);
    const auto byDate = rowsByDate(rows);
    const auto range = BookConfig::getTimeRangeByDateFilter(dateFilter, config);
    for (qint64 day : periodDays(range[0], range[1])) {
        // A day without a row gives null here, which pointValues turns into zeros, so the day
        // keeps its slot.
        const TimeGroupStat *row = byDate.value(time2Date(day), nullptr);
        std::vector<QPointF> group;
        for (double v : pointValues(row, chartType))
            group.push_back(QPointF(static_cast<double>(day), v));
        in.groups.push_back(std::move(group));
    }
    return in;
}

std::optional<PeriodLineInput> DailyChartBuilderLine::buildDailyChart(const DateFilter &dateFilter,
    const std::optional<BookConfig> &config, const PeriodRows &rows, int chartType) const
{
    if (!hasRows(rows))
        return std::nullopt;
    PeriodLineInput in;
    in.kind = PeriodLineInput::Kind::daily;
    in.chartType = chartType;
    in.dateFilter = dateFilter;
    Extremes e;
    for (const auto &row : *rows) {
        if (!row || row->isAverage)
            continue;
        if (chartType == charttype::kBalance)
            e.take(rowBalance(*row));
        else
            takeByType(e, *row, chartType);
    }
    // Only a balance line may dip below zero on the axis. For expense values of -30 and 120,
    // smallest returns to 0 and the grid interval becomes 24 instead of 30.
    if (chartType != charttype::kBalance)
        e.smallest = 0;
    in.largest = e.largest;
    in.smallest = e.smallest;
    in.gridInterval = (e.largest - e.smallest) / 5;
    const auto byDate = rowsByDate(rows);
    const auto range = BookConfig::getTimeRangeByDateFilter(dateFilter, config);
    std::vector<double> xs;
    std::vector<std::vector<double>> values;
    // Both lists grow together because seriesOf pairs them by index.
    for (qint64 day : periodDays(range[0], range[1])) {
        xs.push_back(static_cast<double>(day));
        values.push_back(pointValues(byDate.value(time2Date(day), nullptr), chartType));
    }
    in.series
        = buildLineBarDataList(seriesOf(chartType, values, xs), seriesColorTypes(chartType, true), lineWidth);
    return in;
}

std::optional<PeriodBarInput> MonthChartBuilderBar::buildChart(const DateFilter &dateFilter,
    const PeriodRows &rows, int chartType, std::optional<ChartConfigs> chartConfigs)
{
    if (!hasRows(rows))
        return std::nullopt;
    PeriodBarInput in;
    in.kind = PeriodBarKind::monthly;
    in.chartType = chartType;
    in.dateFilter = dateFilter;
    in.configs = chartConfigs;
    in.colorTypes = seriesColorTypes(chartType, false);
    Extremes e;
    for (const auto &row : *rows)
        if (row && !row->isAverage)
            takeByType(e, *row, chartType);
    // Balance gets no lift here, unlike in the daily chart, so axisMax is then exactly the largest
    // balance.
    finishLift(in, e, false);
    // All twelve months get a group, so a group's index is its month minus one.
    for (int m = 1; m <= 12; ++m) {
        std::vector<QPointF> group;
        for (double v : pointValues(rowOfMonth(rows, m), chartType))
            group.push_back(QPointF(m, v));
        in.groups.push_back(std::move(group));
    }
    return in;
}

std::optional<PeriodLineInput> MonthChartBuilderLine::buildChart(
    const DateFilter &dateFilter, const PeriodRows &rows, int chartType) const
{
    if (!hasRows(rows))
        return std::nullopt;
    PeriodLineInput in;
    in.kind = PeriodLineInput::Kind::monthly;
    in.chartType = chartType;
    in.dateFilter = dateFilter;
    Extremes e;
    for (const auto &row : *rows)
        if (row && !row->isAverage)
            takeByType(e, *row, chartType);
    in.largest = e.largest;
    in.smallest = e.smallest;
    // Four grid steps here against five in the daily line chart. The smallest value is also kept
    // for every chart type, so a negative total widens the range.
    in.gridInterval = (e.largest - e.smallest) / 4;
    std::vector<double> xs;
    std::vector<std::vector<double>> values;
    for (int m = 1; m <= 12; ++m) {
        xs.push_back(m);
        values.push_back(pointValues(rowOfMonth(rows, m), chartType));
    }
    in.series = buildLineBarDataList(
        seriesOf(chartType, values, xs), seriesColorTypes(chartType, false), lineWidth);
    return in;
}

// Years without a row get no group, as nothing is filled in between. Rows that hold no year entry
// still return an input, only with empty groups.
std::optional<PeriodBarInput> YearChartBuilderBar::buildChart(
    const PeriodRows &rows, int chartType, std::optional<ChartConfigs> chartConfigs)
{
    if (!hasRows(rows))
        return std::nullopt;
    PeriodBarInput in;
    in.kind = PeriodBarKind::yearly;
    in.chartType = chartType;
    in.configs = chartConfigs;
    in.colorTypes = seriesColorTypes(chartType, false);
    Extremes e;
    for (const auto &row : *rows) {
        // Rows of another kind are dropped before the extremes are taken, so they affect neither
        // the axis nor the groups.
        if (!row || row->isAverage || row->kind() != TimeGroupStat::Kind::year)
            continue;
        takeByType(e, *row, chartType);
        const int year = static_cast<const YearStat &>(*row).year;
        std::vector<QPointF> group;
        for (double v : pointValues(row.get(), chartType))
            group.push_back(QPointF(year, v));
        in.groups.push_back(std::move(group));
    }
    // Rows arrive newest first and the chart runs left to right in time, so the groups are turned
    // round to start with the oldest year.
    std::reverse(in.groups.begin(), in.groups.end());
    finishLift(in, e, false);
    return in;
}

// An index out of range gives an empty string. It is checked against series 0 only, which is
// enough because seriesOf gives all series the same length.
QString lineTooltipText(const PeriodLineInput &input, int spotIndex)
{
    if (input.series.empty() || spotIndex < 0 || spotIndex >= static_cast<int>(input.series[0].points.size()))
        return QString();
    const QPointF spot = input.series[0].points[spotIndex];
    QString title;
    if (input.kind == PeriodLineInput::Kind::daily) {
        title = time2Date(static_cast<qint64>(spot.x()));
    } else {
        // Without a year in the filter, the title falls back to the current year. The month is
        // taken from the index, which works because monthly series start at January and skip no
        // month.
        const int year = input.dateFilter.year > 0 ? input.dateFilter.year : QDate::currentDate().year();
        title = DateTimeExtension::formattedMonth(localDateTime(year, spotIndex + 1, 1));
    }
    const auto line = [](const QString &word, double v) { return word + QLatin1Char(' ') + formatMoney(v); };
    QStringList lines { title };
    switch (input.chartType) {
    case charttype::kIncome:
        lines << line(S::income(), spot.y());
        break;
    case charttype::kBalance:
        lines << line(S::balance(), spot.y());
        break;
    case charttype::kAll: {
        const double spend = spot.y();
        // Series 1 holds income for this type. If it is absent, income reads as 0 and the balance
        // line shows the negated expense.
        const double income = input.series.size() > 1 ? input.series[1].points[spotIndex].y() : 0;
        lines << line(S::spend(), spend) << line(S::income(), income)
              << line(S::balance(), Decimal::sub(income, spend));
        break;
    }
    default:
        lines << line(S::spend(), spot.y());
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<std::pair<int, QString>> lineBottomLabels(const PeriodLineInput &input)
{
    std::vector<std::pair<int, QString>> out;
    if (input.series.empty())
        return out;
    const auto &points = input.series[0].points;
    const int n = static_cast<int>(points.size());
    if (input.kind == PeriodLineInput::Kind::monthly) {
        for (int i = 0; i < n; ++i)
            out.emplace_back(i, QString::number(static_cast<int>(points[i].x())) + S::common_month());
        return out;
    }
    // Daily labels are bare day numbers, so they are given only when the filter names one month;
    // other ranges return no labels.
    if (!(input.dateFilter.year >= 1 && input.dateFilter.month > 0))
        return out;
    // About six labels across the month, the first day always among them.
    const int step = std::max(1, static_cast<int>(std::ceil(n / 6.0)));
    // For 31 points the step is ceil(5.17) = 6, which labels days 01, 07, 13, 19, 25 and 31. For
    // 30 points it is 5 and the last label is 26.
    for (int i = 0; i < n; i += step)
        out.emplace_back(i, twoDigits(fromSeconds(static_cast<qint64>(points[i].x())).date().day()));
    return out;
}
