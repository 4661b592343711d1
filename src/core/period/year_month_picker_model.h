#pragma once

#include "bean/book_config.h"
#include "bean/filter/date_filter.h"

#include <QDate>

#include <optional>

// What the year-month picker shows and reports: the month grid, the year
// grid or the all-time note, moved between only by the book's range row.
class YearMonthPickerModel {
public:
    enum Mode { Month = 1, Year = 2, All = 4 };

    explicit YearMonthPickerModel(const DateFilter &filter);

    Mode mode() const { return _mode; }
    const DateFilter &current() const { return _current; }
    const std::optional<BookConfig> &rangeConfig() const { return _rangeConfig; }
    bool rangeChanged() const { return _rangeChanged; }

    // The range row chose a configuration: its mode comes up on the current
    // year with nothing marked. Nothing is reported or stored yet.
    void chooseRange(std::optional<BookConfig> config, QDate today);

    // The period to report after a tap in the month grid, the year grid or
    // the all-time note's button.
    const DateFilter &pickMonth(int year, int month);
    const DateFilter &pickYear(int year);
    const DateFilter &pickAll();

    // A confirmed period stores the chosen range only when the user chose
    // one and it differs from the book's.
    bool needsBookSave(const std::optional<BookConfig> &bookConfig) const;

private:
    Mode _mode = Month;
    DateFilter _current;
    std::optional<BookConfig> _rangeConfig;
    bool _rangeChanged = false;
};
