/*
 * Lays the strip's chips out as one flat list of year and month periods and compares periods by
 * those two values. The pair that scrollTarget gives fits the year and month that chipIndex looks
 * up.
 */
#include "core/period/month_slider_rules.h"

namespace MonthSliderRules {

std::vector<DateFilter> chips(QDate today)
{
    std::vector<DateFilter> list;
    // Room for a year chip and twelve months per year; the current year may need less, such as 4
    // chips in March.
    list.reserve(kYears * 13);
    for (int i = 0; i < kYears; ++i) {
        const int y = today.year() - i;
        list.push_back(DateFilter::newYearFilter(y));
        for (int m = i == 0 ? today.month() : 12; m >= 1; --m)
            list.push_back(DateFilter::create(y, m));
    }
    return list;
}

std::optional<int> chipIndex(const std::vector<DateFilter> &chips, int year, int month)
{
    for (size_t i = 0; i < chips.size(); ++i) {
        const DateFilter &c = chips[i];
        const bool hit = month < 1 ? (c.isYearFilter() && c.year == year)
                                   : (c.isMonthFilter() && c.year == year && c.month == month);
        if (hit)
            return int(i);
    }
    return std::nullopt;
}

bool isSelected(const DateFilter &chip, const DateFilter &current)
{
    return chip.year == current.year && chip.month == current.month;
}

bool changed(const std::optional<DateFilter> &last, const DateFilter &current)
{
    return !last || last->year != current.year || last->month != current.month;
}

std::optional<std::pair<int, int>> scrollTarget(const DateFilter &filter)
{
    if (filter.year < 1)
        return std::nullopt;
    // Any month below 1 becomes -1, which chipIndex takes as a request for the year chip.
    return std::pair { filter.year, filter.month >= 1 ? filter.month : -1 };
}

} // namespace MonthSliderRules
