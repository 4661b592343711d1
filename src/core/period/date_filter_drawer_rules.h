#pragma once

#include "bean/filter/date_filter.h"

#include <QDate>
#include <QDateTime>

#include <optional>

// The periods of the date filter drawer: four presets and a custom range of
// whole months.
namespace DateFilterDrawerRules {

enum class Preset { ThisYear, LastYear, TwoYears, All };
inline constexpr Preset kPresets[] = { Preset::ThisYear, Preset::LastYear, Preset::TwoYears, Preset::All };

// This month, last month, this year, last year or last and this year
// together: the drawer opens on such a period with nothing marked.
bool isDefaultDateFilter(const DateFilter &filter, QDate today);
// What the drawer marks when it opens on the page's period.
std::optional<DateFilter> initialFilter(const DateFilter &page, QDate today);

DateFilter presetFilter(Preset preset, QDate today);
bool isMarked(Preset preset, const std::optional<DateFilter> &filter, QDate today);

// Local midnight of the first day of that month.
QDateTime monthStart(int year, int month);

// The range from the first day of the start month to the last day of the
// end month; none when the end month comes before the start month.
std::optional<DateFilter> customRange(const QDateTime &startMonth, const QDateTime &endMonth);

// The month a custom chip's picker opens on: the marked period's start (or
// end) date, else today.
QDate pickerSeed(const std::optional<DateFilter> &filter, bool startChip, QDate today);

} // namespace DateFilterDrawerRules
