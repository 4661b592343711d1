#pragma once

#include "bean/filter/date_filter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class PickerCell;
class QScrollArea;

// A strip of chips, one per year and per month of the last twelve years,
// bound to the single-statistics page's period (categoryDateProvider): a tap
// sets the period, and the strip scrolls itself to the period the page
// shows. Keys: Left and Right move through the chips, Page Up and Page Down
// jump to the next or previous year chip, Enter or Space taps.
class MonthSlider : public QWidget {
public:
    // The year and month to scroll to at start (year 0 or less: none; month
    // 0 or less: the year chip).
    MonthSlider(int year, int month, QWidget *parent = nullptr);

    const std::vector<DateFilter> &chips() const { return _chips; }
    QScrollArea *strip() const { return _area; }
    PickerCell *chip(int index) const { return _cells.value(index); }
    // Animates to the chip of that year and month; nothing when there is none.
    void scrollToYearMonth(int year, int month);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void follow(const DateFilter &filter);
    void refreshMarks();

    int _year;
    int _month;
    std::vector<DateFilter> _chips;
    QList<PickerCell *> _cells;
    QScrollArea *_area = nullptr;
    std::optional<DateFilter> _lastFilter;
    bool _scrollPending = false;
    bool _started = false;
};
