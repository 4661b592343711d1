#pragma once

#include "core/period/year_month_picker_model.h"
#include "ui/widget/monthpicker/dv_month_picker.h"
#include "ui/widget/monthpicker/dv_year_picker.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class MonthPickerRangeLayout;
class QVBoxLayout;

// The month grid, the year grid or the all-time note, moved between by the
// book's range row when it is shown. Each confirmed period is reported; a
// range chosen in the row reaches the current book (locally and on the
// server) with the next confirmation, and only when it differs from the
// book's.
class DVYearMonthPicker : public QWidget {
public:
    struct Options {
        bool showRangeConfig = false;
        DateFilter dateFilter;
        std::function<void(const DateFilter &)> onChanged;
        int minYear = 1990;
        int maxYear = 2036;
        std::optional<bool> smallPhone;
    };
    explicit DVYearMonthPicker(Options options, QWidget *parent = nullptr);

    const YearMonthPickerModel &model() const { return _model; }
    DVMonthPicker *monthPicker() const { return _monthPicker; }
    DVYearPicker *yearPicker() const { return _yearPicker; }
    MonthPickerRangeLayout *rangeLayout() const { return _range; }

private:
    void rebuildBody();
    void report();

    Options _o;
    YearMonthPickerModel _model;
    QVBoxLayout *_column = nullptr;
    MonthPickerRangeLayout *_range = nullptr;
    QPointer<QWidget> _body;
    QPointer<DVMonthPicker> _monthPicker;
    QPointer<DVYearPicker> _yearPicker;
};
