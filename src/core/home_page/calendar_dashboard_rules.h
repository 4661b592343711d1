#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "bean/billlist/stat_set.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "database/period_bill_cache.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The figures and steps of the period calendars above the desktop bill
// list: the month grid of days, the year grid of months and the arrows
// that move the displayed period.
namespace CalendarDashboardRules {

// The seven short weekday names starting on `firstWeekday` (1 Monday to 7 Sunday).
QStringList orderedWeekLabels(int firstWeekday);
// Empty cells before the 1st of the month in a week starting on `weekStart`.
int leadingBlanks(int year, int month, int weekStart);
// Width over height of a day cell at a window width.
double cellAspectRatio(double windowWidth);
// The period one step back or forward: years by year, months by month,
// anything else to the month next to the current month of `today`.
DateFilter movePeriod(const DateFilter &current, bool backwards, const QDate &today);
// The period the month chooser names: month -1 a year, both -1 all time.
DateFilter chosenPeriod(int year, int month);
// Today's day in the current month, else the 1st.
int initialSelectedDay(const DateFilter &period, const QDate &today);

// One text line of a day cell and the bill type whose colour it takes.
struct ValueLine {
    QString text;
    int billType = 0;
};
// "-spend" then "+income", each only when above 0.
QList<ValueLine> dayValueLines(double spend, double income);

// Spend and income of each day (1 to 31) of the calendar month of
// `period`, whatever the book's own month start.
QMap<int, StatSet> groupByMonthDay(const QList<Bill> &bills);
QCoro::Task<QMap<int, StatSet>> loadMonthDays(QString userId, Book book, DateFilter period);
// Sum of each month's (1 to 12) day groups of the published list.
QMap<int, StatSet> sumByMonth(const HomePageDataList &list);
QMap<int, StatSet> sumByMonth(const PeriodDaySums &days);
// The year grid's plain amount: shortest form with a decimal ("0.0", "12.5").
QString plainAmount(double value);

} // namespace CalendarDashboardRules
