#pragma once

#include "core/date/calendar_grid.h"

#include <QColor>
#include <QDate>
#include <QWidget>

#include <functional>

class QPainter;
class AppTheme;

// How one day cell of the month calendar is drawn.
enum class DayCellKind { Plain, Today, Selected, Disabled };

struct DayCellLook {
    QColor accent; // the filled circle of the selected day, the ring of today
    QColor onAccent; // the number on the filled circle
    QColor text;
    QColor disabled;
    QColor cursor; // the keyboard focus ring
    double fontSize = 15;
};
// The calendar's own colours: the app's secondary colour as its accent,
// white numbers on it in light mode and black ones in dark mode.
DayCellLook dayCellLook(const AppTheme &theme);
void paintDayCell(
    QPainter &p, const QRectF &cell, int day, DayCellKind kind, bool keyboardCursor, const DayCellLook &look);

// The grid of one month: a 32-high weekday row and a 46-high row per week.
// Days of the neighbouring months stay empty; days outside the range are
// grey and cannot be chosen. A horizontal swipe pages within the range; the
// arrow keys move a keyboard cursor, Page Up and Down turn the page, and
// Enter or Space chooses the cursor's day (Enter on the chosen day is left
// to the owner, so it confirms).
class CalendarMonthGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWeekdayRowHeight = 32;
    static constexpr int kWeekRowHeight = 46;

    CalendarMonthGrid(
        QDate month, QDate selected, QDate min, QDate max, Qt::DayOfWeek start, QWidget *parent = nullptr);

    const MonthGrid &grid() const { return _grid; }
    QDate cursor() const { return _cursor; }
    // Keeps the keyboard cursor on `day` when it is a day of this month.
    void setKeyboardCursor(const QDate &day);
    // The cell rectangle of a day of the shown month; empty when not shown.
    QRect cellRect(const QDate &day) const;

    std::function<void(const QDate &)> onDayTapped;
    // A swipe, a page key or the cursor asks for another month (its 1st).
    std::function<void(const QDate &)> onMonthRequested;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QDate dayAt(const QPoint &pos) const;
    void moveCursor(int days);
    void requestMonth(const QDate &first);

    MonthGrid _grid;
    QDate _selected;
    QDate _min;
    QDate _max;
    Qt::DayOfWeek _start;
    QDate _cursor;
    QPoint _pressAt;
    bool _pressed = false;
};
