/*
 * Holds the period on show and, separately, the range configuration chosen for the book. Choosing
 * a range resets the mode and period; the pick methods change only the period, and needsBookSave
 * looks only at the configuration.
 */
#include "core/period/year_month_picker_model.h"

#include "core/period/book_range_mode.h"

YearMonthPickerModel::YearMonthPickerModel(const DateFilter &filter)
    : _current(filter)
{
    if (filter.year > 0 && filter.month <= 0)
        _mode = Year;
    else if (filter.isAll())
        _mode = All;
    else
        _mode = Month;
}

void YearMonthPickerModel::chooseRange(std::optional<BookConfig> config, QDate today)
{
    _rangeConfig = std::move(config);
    _rangeChanged = true;
    // Read from the member because the parameter has just been moved from. A missing configuration
    // counts as no range and leads to the month grid.
    const std::optional<QString> range = _rangeConfig ? _rangeConfig->range : std::nullopt;
    if (range == BookRangeMode::kAll) {
        _mode = All;
        _current = DateFilter();
    } else if (range == BookRangeMode::kYear) {
        _mode = Year;
        _current = DateFilter::newYearFilter(today.year());
    } else {
        // The month grid opens on this year with no month marked.
        _mode = Month;
        _current = DateFilter::create(today.year(), -1);
    }
}

const DateFilter &YearMonthPickerModel::pickMonth(int year, int month)
{
    // The returned reference is to the member, so a later pick or chooseRange changes what it
    // shows.
    _current = DateFilter::create(year, month);
    return _current;
}

const DateFilter &YearMonthPickerModel::pickYear(int year)
{
    _current = DateFilter::newYearFilter(year);
    return _current;
}

const DateFilter &YearMonthPickerModel::pickAll()
{
    _current = DateFilter();
    return _current;
}

bool YearMonthPickerModel::needsBookSave(const std::optional<BookConfig> &bookConfig) const
{
    return _rangeChanged && !BookRangeMode::sameRange(bookConfig, _rangeConfig);
}
