#pragma once

#include "core/date/date_picker_rules.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/widget/datepicker/week_aware_calendar_picker.h"

class QHBoxLayout;
class QVBoxLayout;
class DVTappable;

// The body of the date picker sheet: a month calendar or a time picker, and
// below them quick chips (today, one and two days back, and the switch
// between calendar and time when the value carries a time). The chosen
// value is always held inside minDate .. maxDate.
class DatePickerWidget : public QWidget {
    Q_OBJECT
public:
    enum class Mode { date, time };

    struct Options {
        std::optional<QDateTime> initialDate;
        bool showTime = false;
        bool showQuickItems = true;
        bool confirmOnChoose = false;
        std::optional<QDateTime> minDate;
        std::optional<QDateTime> maxDate;
        std::function<void(const QDateTime &)> onConfirm;
        std::function<void(const QDateTime &)> onChanged;
    };
    explicit DatePickerWidget(Options options, QWidget *parent = nullptr);

    QDateTime currentValue() const { return _currentValue; }
    QDateTime minDate() const { return _minDate; }
    QDateTime maxDate() const { return _maxDate; }
    Mode mode() const { return _mode; }
    bool yearMonthPickerOpen() const { return _yearMonthPickerOpen; }
    bool shownMonthDiffers() const { return _shownMonthDiffers; }
    QDate displayedMonth() const { return _displayedMonth; }
    WeekAwareCalendarPicker *calendar() const { return _calendar; }
    QWidget *timePicker() const { return _timePicker; }

    // True when the calendar's wheels were open and are now closed.
    bool closeYearMonthPickerIfOpen();
    // False, with a toast, while the calendar shows another month than the
    // chosen day's.
    bool validateSpecificDateSelection();
    void toggleMode();
    // Keyboard focus to the calendar's grid or the time picker's hours.
    void focusPicker();

private:
    void onChooseDate(const QDateTime &value);
    void onTimeChanged(int hour, int minute);
    void onDisplayedMonthChanged(const QDate &month);
    void onConfirm();
    void buildPicker();
    void buildChips();
    void setCurrent(const QDateTime &value);
    QString chipText(DatePickerRules::QuickDay day) const;

    Options _o;
    QDateTime _minDate;
    QDateTime _maxDate;
    QDateTime _currentValue;
    Mode _mode = Mode::date;
    bool _yearMonthPickerOpen = false;
    bool _shownMonthDiffers = false;
    QDate _displayedMonth;
    WeekAwareCalendarPickerController _controller;
    QVBoxLayout *_pickerSlot = nullptr;
    QWidget *_chipsBox = nullptr;
    QHBoxLayout *_chipsRow = nullptr;
    QPointer<WeekAwareCalendarPicker> _calendar;
    QPointer<QWidget> _timePicker;
};
