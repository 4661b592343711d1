/*
 * Maps between the date filter of a page and the choices in a drawer: presets, and a custom range
 * of whole months. Building a preset and recognising it must stay in step, or a chosen preset
 * would not be marked. `today` is passed in, so the results depend on the arguments and not on the
 * clock.
 */
#include "core/period/date_filter_drawer_rules.h"

#include "common/time/local_date.h"

namespace DateFilterDrawerRules {

namespace {
// Both ends must match exactly what presetFilter() builds: with today in 2025, 1 January 2024 and
// 31 December 2025.
bool isTwoYears(const DateFilter &f, QDate today)
{
    const int y = today.year();
    return f.start && f.end && *f.start == localDateTime(y - 1, 1, 1) && *f.end == localDateTime(y, 12, 31);
}

bool isYear(const DateFilter &f, int year)
{
    return f.isYearFilter() && f.year == year;
}

bool isMonth(const DateFilter &f, QDate month)
{
    return f.isMonthFilter() && f.year == month.year() && f.month == month.month();
}
} // namespace

bool isDefaultDateFilter(const DateFilter &filter, QDate today)
{
    // Stepping back by a date handles the turn of the year: in January 2025 the previous month is
    // December 2024.
    return isMonth(filter, today) || isMonth(filter, today.addMonths(-1)) || isYear(filter, today.year())
        || isYear(filter, today.year() - 1) || isTwoYears(filter, today);
}

// A default period gives no filter, so the drawer then starts with nothing marked.
std::optional<DateFilter> initialFilter(const DateFilter &page, QDate today)
{
    if (isDefaultDateFilter(page, today))
        return std::nullopt;
    DateFilter f;
    f.copy(page);
    return f;
}

DateFilter presetFilter(Preset preset, QDate today)
{
    switch (preset) {
    case Preset::ThisYear:
        return DateFilter::newYearFilter(today.year());
    case Preset::LastYear:
        return DateFilter::newYearFilter(today.year() - 1);
    case Preset::TwoYears: {
        DateFilter f;
        f.setTimeRangeFilter(localDateTime(today.year() - 1, 1, 1), localDateTime(today.year(), 12, 31));
        return f;
    }
    case Preset::All:
        break;
    }
    // All is the filter as constructed, with no period set.
    return DateFilter();
}

bool isMarked(Preset preset, const std::optional<DateFilter> &filter, QDate today)
{
    // No filter is not the same as All: nothing is marked, not even that preset.
    if (!filter)
        return false;
    switch (preset) {
    case Preset::ThisYear:
        return isYear(*filter, today.year());
    case Preset::LastYear:
        return isYear(*filter, today.year() - 1);
    case Preset::TwoYears:
        return isTwoYears(*filter, today);
    case Preset::All:
        return filter->isAll();
    }
    return false;
}

QDateTime monthStart(int year, int month)
{
    return localDateTime(year, month, 1);
}

std::optional<DateFilter> customRange(const QDateTime &startMonth, const QDateTime &endMonth)
{
    const QDate s = startMonth.date();
    const QDate e = endMonth.date();
    // Months are counted across years: December 2024 is 24300 and January 2025 is 24301, so that
    // range is valid and its reverse is not. Equal months pass and give one whole month.
    if (e.year() * 12 + e.month() < s.year() * 12 + s.month())
        return std::nullopt;
    // For an end in December the call below passes month 13 with day 0, so it relies on
    // localDateTime() carrying that back to 31 December.
    DateFilter f;
    // Day 0 of the next month is the end month's last day.
    f.setTimeRangeFilter(localDateTime(s.year(), s.month(), 1), localDateTime(e.year(), e.month() + 1, 0));
    return f;
}

// An end that is not set falls back to today, as does a missing filter.
QDate pickerSeed(const std::optional<DateFilter> &filter, bool startChip, QDate today)
{
    if (filter) {
        const std::optional<QDateTime> &d = startChip ? filter->start : filter->end;
        if (d)
            return d->date();
    }
    return today;
}

} // namespace DateFilterDrawerRules
