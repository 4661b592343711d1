#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "bean/book_config.h"
#include "core/statistics/period_chart_builders.h"

#include <optional>

// The bar chart of the desktop dashboard, made from the period the home
// already loaded: days for a month, months for a year, months or years for
// all time, nothing for a range of days or an empty period.
namespace HomeDashboardRules {
PeriodRows dailyStats(const HomePageDataList &list);
PeriodRows monthlyStats(const HomePageDataList &list);
// All time: the month entries and the year entries in list order.
struct AllTimeStats {
    PeriodRows months;
    PeriodRows years;
};
AllTimeStats allTimeStats(const HomePageDataList &list);
std::optional<PeriodBarInput> barChart(const HomePageDataList &list, const std::optional<BookConfig> &config);
} // namespace HomeDashboardRules
