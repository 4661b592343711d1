/*
 * Keeps the sheet's unsaved choice. The constructor derives the mode from the initial period; a
 * later switchMode replaces the pending period and builds the book configuration that
 * needsBookSave compares with the stored one.
 */
#include "core/period/period_sheet_model.h"

#include "core/period/book_range_mode.h"

PeriodSheetModel::PeriodSheetModel(const DateFilter &initial, QDate today)
    : _pending(initial)
{
    // All time is ruled out first, because the next test accepts whatever else has no year, such
    // as a range, as month mode.
    if (initial.isAll())
        _mode = DVYMonthYearModeV2::all;
    else if (initial.year < 1 || initial.month > 0)
        _mode = DVYMonthYearModeV2::month;
    else
        _mode = DVYMonthYearModeV2::year;
    _monthYear = initial.year < 1 ? today.year() : initial.year;
}

bool PeriodSheetModel::switchMode(DVYMonthYearModeV2 mode, QDate today)
{
    if (mode == _mode)
        return false;
    _mode = mode;
    _modeChanged = true;
    switch (mode) {
    case DVYMonthYearModeV2::all:
        _pending = DateFilter();
        _newConfig = BookRangeMode::withRange(BookRangeMode::kAll);
        break;
    case DVYMonthYearModeV2::year:
        _pending = DateFilter::newYearFilter(today.year());
        _newConfig = BookRangeMode::withRange(BookRangeMode::kYear);
        break;
    case DVYMonthYearModeV2::month:
        _pending = DateFilter::create(today.year(), today.month());
        _monthYear = today.year();
        // Month mode is stored as a configuration without a range value.
        _newConfig = BookRangeMode::withRange(std::nullopt);
        break;
    }
    return true;
}

void PeriodSheetModel::tapYear(int year, QDate today)
{
    _monthYear = year;
    // After a year-only period there is no month to keep, so today's month fills in and create
    // gets a real month.
    const int month = _pending.month < 1 ? today.month() : _pending.month;
    _pending = DateFilter::create(year, month);
}

DateFilter PeriodSheetModel::monthFilter(int month) const
{
    return DateFilter::create(_monthYear, month);
}

bool PeriodSheetModel::needsBookSave(bool showDisplayMode, const std::optional<BookConfig> &bookConfig) const
{
    return showDisplayMode && _modeChanged && !BookRangeMode::sameRange(bookConfig, _newConfig);
}
