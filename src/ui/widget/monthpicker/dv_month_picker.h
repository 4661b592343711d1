#pragma once

#include "bean/filter/date_filter.h"
#include "core/period/picker_grid_layout.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class PickerCell;
class DVDatePickerItemMonthWidget;
class DVDatePickerItemYearWidget;
class QScrollArea;

// A list of years beside a grid of the twelve months. Browsing a year
// reports nothing; a month tap reports that month of the browsed year.
// It keeps the browsed year and month while it lives.
//
// Keys: arrows move through the year list and the month grid (Right from
// the list enters the grid, Left from its first column returns), Page Up and
// Page Down browse the next or previous year, Enter or Space taps.
class DVMonthPicker : public QWidget {
public:
    struct Options {
        int minYear = 1990;
        int maxYear = 2036;
        int year = -1; // below 1: no period chosen
        int month = -1;
        std::function<void(const DateFilter &)> onChanged;
        // None: decided from the window it opens in.
        std::optional<bool> smallPhone;
    };
    explicit DVMonthPicker(Options options, QWidget *parent = nullptr);

    int selectedYear() const { return _selectedYear; }
    int selectedMonth() const { return _selectedMonth; }
    const MonthPickerLayout::Metrics &metrics() const { return _metrics; }
    QScrollArea *yearList() const { return _yearArea; }
    // A rebuild with other values: the mark test takes the new chosen year,
    // the browsed year and month stay.
    void setChosen(int year, int month);
    // Browses a year, as a tap in the year list does.
    void browseYear(int year);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void refreshMarks();
    void layoutGrid();

    Options _o;
    MonthPickerLayout::Metrics _metrics;
    int _selectedYear;
    int _selectedMonth;
    bool _scrolled = false;
    QScrollArea *_yearArea = nullptr;
    QWidget *_grid = nullptr;
    QList<PickerCell *> _years;
    QList<PickerCell *> _months;
};
