/*
 * Groups a period's day figures into chart rows and picks the bar chart that suits the period. The
 * grouping functions walk the days once, in the order given, and pass every day's statSet to the
 * row or rows it belongs to. The overloads taking a loaded list first reduce it to day figures
 * through daysOf and then run the same code, so both ways in give the same rows. barChart chooses
 * the grouping from the kind of period and hands the rows to the statistics chart builders.
 */
#include "core/home_page/home_dashboard_rules.h"

#include "common/time/local_date.h"
#include "core/statistics/chart_helpers.h"
#include "utils/datetime_exts.h"

namespace home_dashboard_detail {
template<typename F> void eachDayGroup(const PeriodDaySums &days, F &&f)
{
    for (const PeriodDaySums::Day &d : days.days)
        f(d);
}

// A list that carries no day list counts as one without days, so callers need no null check.
PeriodDaySums daysOf(const HomePageDataList &list)
{
    return list.dayList ? PeriodDaySums::of(*list.dayList) : PeriodDaySums();
}

std::shared_ptr<MonthStat> newMonth(const QDateTime &at)
{
    auto m = std::make_shared<MonthStat>();
    m->label = DateTimeExtension::formattedMonthShort(at);
    m->year = at.date().year();
    m->month = at.date().month();
    return m;
}
} // namespace home_dashboard_detail

namespace HomeDashboardRules {

PeriodRows dailyStats(const PeriodDaySums &list)
{
    std::vector<std::shared_ptr<TimeGroupStat>> rows;
    home_dashboard_detail::eachDayGroup(list, [&](const PeriodDaySums::Day &g) {
        auto d = std::make_shared<DayStat>();
        d->time = g.time;
        d->statSet.copy(g.statSet);
        rows.push_back(d);
    });
    return rows;
}

// Months are found again by a key such as 2024-3, so the days of one month may lie apart in the
// list and still share a row. Rows stand in the order in which their months first appear.
PeriodRows monthlyStats(const PeriodDaySums &list)
{
    std::vector<std::shared_ptr<TimeGroupStat>> rows;
    QHash<QString, std::shared_ptr<MonthStat>> byKey;
    home_dashboard_detail::eachDayGroup(list, [&](const PeriodDaySums::Day &g) {
        const QDateTime at = fromSeconds(g.time);
        const QString key = QString::number(at.date().year()) + u'-' + QString::number(at.date().month());
        auto &m = byKey[key];
        if (!m) {
            m = home_dashboard_detail::newMonth(at);
            rows.push_back(m);
        }
        // The hash and the row list point at the same object, so later days still reach a row that
        // was already pushed.
        m->statSet.copy(g.statSet);
    });
    return rows;
}

// Unlike monthlyStats, this remembers just the latest year and month, so the days of a month must
// be adjacent: a month that comes back after another one would get a second entry.
AllTimeStats allTimeStats(const PeriodDaySums &list)
{
    std::vector<std::shared_ptr<TimeGroupStat>> months;
    std::vector<std::shared_ptr<TimeGroupStat>> years;
    std::shared_ptr<MonthStat> month;
    std::shared_ptr<YearStat> year;
    home_dashboard_detail::eachDayGroup(list, [&](const PeriodDaySums::Day &g) {
        const QDateTime at = fromSeconds(g.time);
        if (!year || year->year != at.date().year()) {
            year = std::make_shared<YearStat>();
            year->label = DateTimeExtension::formattedYear(at);
            year->year = at.date().year();
            years.push_back(year);
        }
        // The year is compared too, or January 2023 followed directly by January 2024 would end up
        // in one entry.
        if (!month || month->year != at.date().year() || month->month != at.date().month()) {
            month = home_dashboard_detail::newMonth(at);
            months.push_back(month);
        }
        year->statSet.copy(g.statSet);
        month->statSet.copy(g.statSet);
    });
    return { months, years };
}

PeriodRows dailyStats(const HomePageDataList &list)
{
    return dailyStats(home_dashboard_detail::daysOf(list));
}

PeriodRows monthlyStats(const HomePageDataList &list)
{
    return monthlyStats(home_dashboard_detail::daysOf(list));
}

AllTimeStats allTimeStats(const HomePageDataList &list)
{
    return allTimeStats(home_dashboard_detail::daysOf(list));
}

std::optional<PeriodBarInput> barChart(const HomePageDataList &list, const std::optional<BookConfig> &config)
{
    return barChart(list.dateFilter, home_dashboard_detail::daysOf(list), config);
}

// The empty check comes first, so the chart builders are not called for a period without bills. A
// range of days passes both filter checks and gets no chart.
std::optional<PeriodBarInput> barChart(
    const DateFilter &period, const PeriodDaySums &list, const std::optional<BookConfig> &config)
{
    if (list.bills == 0)
        return std::nullopt;
    if (period.isMonthFilter())
        return DailyChartBuilderBar::buildDailyChart(
            period, config, dailyStats(list), charttype::kAll, ChartConfigs::dailyHome());
    if (period.isYearFilter())
        return MonthChartBuilderBar::buildChart(
            period, monthlyStats(list), charttype::kAll, ChartConfigs::monthlyHome());
    if (!period.isAll())
        return std::nullopt;
    const AllTimeStats all = allTimeStats(list);
    // Counts months that have day entries, not the calendar span: bills in March 2010 and May 2024
    // alone make two months and get month bars. With 24 entries the months are still drawn, with
    // 25 the years.
    if (all.months->size() <= 24)
        return MonthChartBuilderBar::buildChart(
            period, all.months, charttype::kAll, ChartConfigs::monthlyHome());
    return YearChartBuilderBar::buildChart(
        all.years, charttype::kAll, ChartConfigs::yearlyHome(int(all.years->size())));
}

} // namespace HomeDashboardRules
