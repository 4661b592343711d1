#pragma once

#include "bean/book_config.h"
#include "bean/filter/date_filter.h"

#include <QDate>

#include <optional>

enum class DVYMonthYearModeV2 { month, year, all };

// The edited state of the second-generation month, year and all-time sheet:
// the pending period, the mode, the browsed year of the month card and the
// book configuration that the last mode switch built.
class PeriodSheetModel {
public:
    PeriodSheetModel(const DateFilter &initial, QDate today);

    const DateFilter &pending() const { return _pending; }
    DVYMonthYearModeV2 mode() const { return _mode; }
    int monthYear() const { return _monthYear; }
    const std::optional<BookConfig> &newConfig() const { return _newConfig; }
    bool modeChanged() const { return _modeChanged; }

    // False when the mode is already the current one.
    bool switchMode(DVYMonthYearModeV2 mode, QDate today);
    // Browses a year in the month card, keeping the pending month (or this
    // month when none is pending).
    void tapYear(int year, QDate today);

    // What a month tap hands over: that month of the browsed year.
    DateFilter monthFilter(int month) const;

    // The book's range is stored only when the sheet offers the display
    // mode, the user switched it, and it differs from the book's.
    bool needsBookSave(bool showDisplayMode, const std::optional<BookConfig> &bookConfig) const;

private:
    DateFilter _pending;
    DVYMonthYearModeV2 _mode = DVYMonthYearModeV2::month;
    int _monthYear = 0;
    std::optional<BookConfig> _newConfig;
    bool _modeChanged = false;
};
