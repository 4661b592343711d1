#pragma once

#include "bean/filter/date_filter.h"

#include <QDate>

#include <optional>
#include <utility>
#include <vector>

// The chips of the month strip of the single-statistics page and how it
// follows the page's period.
namespace MonthSliderRules {

// Offset of one chip with its spacing: the strip scrolls by whole chips.
inline constexpr double kChipStride = 92;
inline constexpr int kYears = 12;

// For each of the last twelve years, newest first: the year, then its months
// from the latest (this month in the current year, December before) back to
// January.
std::vector<DateFilter> chips(QDate today);

// The first chip of that year and month (the year chip for a month below
// 1); none when the strip has no such chip.
std::optional<int> chipIndex(const std::vector<DateFilter> &chips, int year, int month);

// A chip is marked by a period of the same year and month value; a range or
// all time marks none.
bool isSelected(const DateFilter &chip, const DateFilter &current);

// The page's period moved since the strip last looked.
bool changed(const std::optional<DateFilter> &last, const DateFilter &current);

// Where the strip scrolls for a period: (year, month) or (year, -1); none
// for a range or all time.
std::optional<std::pair<int, int>> scrollTarget(const DateFilter &filter);

} // namespace MonthSliderRules
