#include "core/home_page/home_dashboard_rules.h"

#include "core/statistics/chart_helpers.h"
#include "utils/datetime_exts.h"
#include "utils/local_date.h"

namespace home_dashboard_detail {
template<typename F> void eachDayGroup(const HomePageDataList &list, F &&f)
{
    if (!list.dayList)
        return;
    for (const BillListRow &row : list.dayList->items())
        if (row.isGroup())
            f(*static_cast<const BillGroupDay *>(row.group));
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

PeriodRows dailyStats(const HomePageDataList &list)
{
    std::vector<std::shared_ptr<TimeGroupStat>> rows;
    home_dashboard_detail::eachDayGroup(list, [&](const BillGroupDay &g) {
        auto d = std::make_shared<DayStat>();
        d->time = g.time;
        d->statSet.copy(g.statSet);
        rows.push_back(d);
    });
    return rows;
}

PeriodRows monthlyStats(const HomePageDataList &list)
{
    std::vector<std::shared_ptr<TimeGroupStat>> rows;
    QHash<QString, std::shared_ptr<MonthStat>> byKey;
    home_dashboard_detail::eachDayGroup(list, [&](const BillGroupDay &g) {
        const QDateTime at = fromSeconds(g.time);
        const QString key = QString::number(at.date().year()) + u'-' + QString::number(at.date().month());
        auto &m = byKey[key];
        if (!m) {
            m = home_dashboard_detail::newMonth(at);
            rows.push_back(m);
        }
        m->statSet.copy(g.statSet);
    });
    return rows;
}

AllTimeStats allTimeStats(const HomePageDataList &list)
{
    std::vector<std::shared_ptr<TimeGroupStat>> months;
    std::vector<std::shared_ptr<TimeGroupStat>> years;
    std::shared_ptr<MonthStat> month;
    std::shared_ptr<YearStat> year;
    home_dashboard_detail::eachDayGroup(list, [&](const BillGroupDay &g) {
        const QDateTime at = fromSeconds(g.time);
        if (!year || year->year != at.date().year()) {
            year = std::make_shared<YearStat>();
            year->label = DateTimeExtension::formattedYear(at);
            year->year = at.date().year();
            years.push_back(year);
        }
        if (!month || month->year != at.date().year() || month->month != at.date().month()) {
            month = home_dashboard_detail::newMonth(at);
            months.push_back(month);
        }
        year->statSet.copy(g.statSet);
        month->statSet.copy(g.statSet);
    });
    return { months, years };
}

std::optional<PeriodBarInput> barChart(const HomePageDataList &list, const std::optional<BookConfig> &config)
{
    if (list.isEmpty() || list.dayList->bills().isEmpty())
        return std::nullopt;
    const DateFilter &period = list.dateFilter;
    if (period.isMonthFilter())
        return DailyChartBuilderBar::buildDailyChart(
            period, config, dailyStats(list), charttype::kAll, ChartConfigs::dailyHome());
    if (period.isYearFilter())
        return MonthChartBuilderBar::buildChart(
            period, monthlyStats(list), charttype::kAll, ChartConfigs::monthlyHome());
    if (!period.isAll())
        return std::nullopt;
    const AllTimeStats all = allTimeStats(list);
    if (all.months->size() <= 24)
        return MonthChartBuilderBar::buildChart(
            period, all.months, charttype::kAll, ChartConfigs::monthlyHome());
    return YearChartBuilderBar::buildChart(
        all.years, charttype::kAll, ChartConfigs::yearlyHome(int(all.years->size())));
}

} // namespace HomeDashboardRules
