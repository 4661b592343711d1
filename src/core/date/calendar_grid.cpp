#include "core/date/calendar_grid.h"

#include "common/time/local_date.h"

#include <algorithm>

Qt::DayOfWeek startOfWeekFromSetting(int weekStart)
{
    switch (weekStart) {
    case 7:
        return Qt::Sunday;
    case 6:
        return Qt::Saturday;
    default:
        return Qt::Monday;
    }
}

QList<Qt::DayOfWeek> weekdayOrder(Qt::DayOfWeek start)
{
    QList<Qt::DayOfWeek> order;
    for (int i = 0; i < 7; ++i)
        order << static_cast<Qt::DayOfWeek>((static_cast<int>(start) - 1 + i) % 7 + 1);
    return order;
}

QDate MonthGrid::dayAt(int row, int column) const
{
    const int index = row * 7 + column - leading;
    if (row < 0 || row >= rows || column < 0 || column > 6 || index < 0 || index >= days)
        return {};
    return first.addDays(index);
}

int MonthGrid::cellOf(const QDate &day) const
{
    if (!day.isValid() || day.year() != first.year() || day.month() != first.month())
        return -1;
    return leading + day.day() - 1;
}

MonthGrid monthGrid(int year, int month, Qt::DayOfWeek start)
{
    MonthGrid g;
    g.first = normalizedDate(year, month, 1);
    g.days = g.first.daysInMonth();
    g.leading = (g.first.dayOfWeek() - static_cast<int>(start) + 7) % 7;
    g.rows = (g.leading + g.days + 6) / 7;
    return g;
}

bool inDayRange(const QDate &day, const QDate &min, const QDate &max)
{
    return day.isValid() && day >= min && day <= max;
}

QDate firstOfMonthAfter(const QDate &day, int delta)
{
    return normalizedDate(day.year(), day.month() + delta, 1);
}

int monthsBetween(const QDate &a, const QDate &b)
{
    return (b.year() - a.year()) * 12 + (b.month() - a.month());
}

int clampMonthForYear(int year, int month, const QDate &min, const QDate &max)
{
    if (year == min.year() && month < min.month())
        return min.month();
    if (year == max.year() && month > max.month())
        return max.month();
    return month;
}

QDate dateWithDayHeld(int year, int month, int day)
{
    const QDate first = normalizedDate(year, month, 1);
    return first.addDays(std::clamp(day, 1, first.daysInMonth()) - 1);
}
