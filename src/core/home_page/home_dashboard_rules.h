#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "bean/book_config.h"
#include "core/statistics/period_chart_builders.h"
#include "database/period_bill_cache.h"

#include <optional>

// The bar chart of the desktop dashboard, made from the period the home
// already loaded: days for a month, months for a year, months or years for
// all time, nothing for a range of days or an empty period.
namespace HomeDashboardRules {
// Each from the period's day figures, or from a list holding it whole.
PeriodRows dailyStats(const PeriodDaySums &days);
PeriodRows monthlyStats(const PeriodDaySums &days);
PeriodRows dailyStats(const HomePageDataList &list);
PeriodRows monthlyStats(const HomePageDataList &list);
// All time: the month entries and the year entries in list order.
struct AllTimeStats {
    PeriodRows months;
    PeriodRows years;
};
AllTimeStats allTimeStats(const PeriodDaySums &days);
AllTimeStats allTimeStats(const HomePageDataList &list);
std::optional<PeriodBarInput> barChart(
    const DateFilter &period, const PeriodDaySums &days, const std::optional<BookConfig> &config);
std::optional<PeriodBarInput> barChart(const HomePageDataList &list, const std::optional<BookConfig> &config);
} // namespace HomeDashboardRules
