#pragma once

#include "ui/widget/datepicker/calendar_month_grid.h"
#include "ui/widget/datepicker/number_wheel.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;
class QVBoxLayout;
class WeekAwareCalendarPicker;
class DVTappable;

// The owner's handle on a calendar: closes its year-and-month wheels.
class WeekAwareCalendarPickerController {
public:
    WeekAwareCalendarPickerController() = default;
    // A controller that dies first lets go of its picker.
    ~WeekAwareCalendarPickerController();
    WeekAwareCalendarPickerController(const WeekAwareCalendarPickerController &) = delete;
    WeekAwareCalendarPickerController &operator=(const WeekAwareCalendarPickerController &) = delete;

    // True when the wheels were shown and are now closed.
    bool closeYearMonthPicker();
    WeekAwareCalendarPicker *attached() const { return _state; }

private:
    friend class WeekAwareCalendarPicker;
    QPointer<WeekAwareCalendarPicker> _state;
};

// A month calendar whose rows start on the user's first day of the week,
// with a header that toggles year and month wheels, and arrows for the
// previous and next month. It keeps its own selected day and shown month.
class WeekAwareCalendarPicker : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QDateTime initialDate;
        QDateTime minDate;
        QDateTime maxDate;
        std::function<void(const QDate &)> onDaySelected;
        std::function<void(const QDate &)> onDisplayedMonthChanged; // the 1st of the month
        std::function<void(bool)> onYearMonthPickerChanged;
        WeekAwareCalendarPickerController *controller = nullptr;
    };
    explicit WeekAwareCalendarPicker(Options options, QWidget *parent = nullptr);
    ~WeekAwareCalendarPicker() override;

    // A new controller takes the place of the old one.
    void setController(WeekAwareCalendarPickerController *controller);

    QDate focusedDay() const { return _focusedDay; }
    QDate selectedDay() const { return _selectedDay; }
    Qt::DayOfWeek startOfWeek() const { return _startOfWeek; }
    bool yearMonthPickerShown() const { return _showYearMonthPicker; }
    QString title() const;
    CalendarMonthGrid *grid() const { return _grid; }
    NumberWheel *yearWheel() const { return _yearWheel; }
    NumberWheel *monthWheel() const { return _monthWheel; }

    void setShowYearMonthPicker(bool show);
    void goToPrevMonth();
    void goToNextMonth();

    // The header's text of a month: "2024年3月" in Chinese, else the
    // locale's month name and year.
    static QString formatYearMonth(const QDate &day, const QLocale &locale);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    friend class WeekAwareCalendarPickerController;
    int minYear() const { return _o.minDate.date().year(); }
    int maxYear() const { return _o.maxDate.date().year(); }
    void rebuildBody();
    void syncWheelControllers();
    void setFocusedYearMonth(std::optional<int> year, std::optional<int> month);
    void setFocusedDay(const QDate &first);
    void onDayTapped(const QDate &day);

    Options _o;
    WeekAwareCalendarPickerController *_controller = nullptr;
    QDate _focusedDay;
    QDate _selectedDay;
    Qt::DayOfWeek _startOfWeek;
    bool _showYearMonthPicker = false;
    bool _syncing = false;
    QDate _cursor; // the grid's keyboard cursor, kept across pages
    DVTappable *_titleButton = nullptr;
    DVTappable *_prev = nullptr;
    DVTappable *_next = nullptr;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyLayout = nullptr;
    QPointer<CalendarMonthGrid> _grid;
    QPointer<NumberWheel> _yearWheel;
    QPointer<NumberWheel> _monthWheel;
};
