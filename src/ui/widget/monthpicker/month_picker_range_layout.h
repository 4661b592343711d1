#pragma once

#include "bean/book_config.h"

#include <QWidget>

#include <functional>
#include <optional>

class PickerRow;

// The current book's display mode and month start day as two rows at the
// head of the year-month picker. A tap on the mode row steps the mode and
// hands the new configuration to the owner, which keeps it; nothing is
// stored here. The start-day row (shown while the mode is monthly) leaves
// the picker for the book editor.
class MonthPickerRangeLayout : public QWidget {
public:
    explicit MonthPickerRangeLayout(
        std::function<void(std::optional<BookConfig>)> onChange, QWidget *parent = nullptr);

    const std::optional<BookConfig> &config() const { return _config; }
    PickerRow *modeRow() const { return _modeRow; }
    PickerRow *rangeRow() const { return _rangeRow; }

    // The mode row's text for a configuration.
    static QString modeValue(const std::optional<BookConfig> &config);

private:
    void switchMode();
    void refresh();

    std::function<void(std::optional<BookConfig>)> _onChange;
    std::optional<BookConfig> _config;
    PickerRow *_modeRow = nullptr;
    PickerRow *_rangeRow = nullptr;
};
