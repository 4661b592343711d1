#pragma once

#include "bean/filter/date_filter.h"

#include <QWidget>

#include <functional>

class SwitchButton;

// "Monthly" / "Annual" over a period picker: turns the current period into
// a month or a year filter. Keeps no state of its own.
class DatePickerTitleWidget : public QWidget {
    Q_OBJECT
public:
    DatePickerTitleWidget(
        DateFilter dateFilter, std::function<void(const DateFilter &)> onChange, QWidget *parent = nullptr);

    SwitchButton *control() const { return _control; }

private:
    DateFilter _filter;
    std::function<void(const DateFilter &)> _onChange;
    SwitchButton *_control = nullptr;
};
