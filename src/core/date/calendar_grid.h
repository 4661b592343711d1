#pragma once

#include <QDate>
#include <QList>

// Rules of the month calendar: which weekday opens a row, how a month falls
// into week rows, which days can be chosen and how the month wheel is kept
// inside the range. Pure functions of calendar dates (no zone involved).

// The week-start setting (1 Monday, 6 Saturday, 7 Sunday) as a weekday;
// anything else counts as Monday.
Qt::DayOfWeek startOfWeekFromSetting(int weekStart);

// The seven weekdays of a row, from `start` on.
QList<Qt::DayOfWeek> weekdayOrder(Qt::DayOfWeek start);

// One month laid out in week rows: from the `start` weekday on or before the
// 1st to the last weekday on or after the last day. Cells of the
// neighbouring months are empty.
struct MonthGrid {
    QDate first; // the 1st of the month
    int leading = 0; // empty cells before the 1st
    int days = 0;
    int rows = 0; // 4, 5 or 6

    // The day in a cell, or an invalid date for an empty one.
    QDate dayAt(int row, int column) const;
    // The cell of a day of this month, as row * 7 + column; -1 outside it.
    int cellOf(const QDate &day) const;
};
MonthGrid monthGrid(int year, int month, Qt::DayOfWeek start);

// Both ends included; only the calendar dates count.
bool inDayRange(const QDate &day, const QDate &min, const QDate &max);

// The 1st of the month `delta` months after `day`'s month.
QDate firstOfMonthAfter(const QDate &day, int delta);
// Months from `a`'s month to `b`'s month.
int monthsBetween(const QDate &a, const QDate &b);

// The month the wheel may show in `year`: not before the first month of the
// range in its first year, not after the last month in its last year.
int clampMonthForYear(int year, int month, const QDate &min, const QDate &max);

// `year`-`month`-`day` with the day held to the month's last day, so a
// shorter month never rolls into the next one.
QDate dateWithDayHeld(int year, int month, int day);
