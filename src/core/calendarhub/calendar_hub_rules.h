#pragma once

#include "bean/billlist/stat_set.h"
#include "common/json/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The calendar hub's date and layout rules: day keys, week rows, cell
// positions and sizes, the selected date's moves and the texts of a cell.
// Pure functions of calendar dates; days are never stepped by 86,400 s.
class CalendarHubRules {
public:
    // "2024-3-5": no leading zeros.
    static QString getSchemaKey(int year, int month, int day);
    // The Chinese name of the lunar day of a solar date ("初一" … "三十").
    static QString lunarDayName(const QDate &date);
    static QString lunarDayNameOf(int lunarDay);

    // Empty cells before the 1st with the week starting on `w` (1 Monday,
    // 6 Saturday, 7 Sunday).
    static int monthOffset(int year, int month, int w);
    static int getMaxRowsInCalendar(int year, int month, int w);
    struct Pos {
        int row = 0;
        int column = 0;
        bool operator==(const Pos &) const = default;
    };
    static Pos getPosInCalendar(const QDate &date, int w);

    // Width over height of a cell.
    static double cellRatio(bool mobilePortrait, bool smallPhone, bool landscape, double windowWidth);
    static double cellWidth(double windowWidth) { return (windowWidth - 32) / 7; }

    // The day first selected for a page opened on (year, month): today's day
    // of that month at 00:00, or the 1st when the month is shorter; now when
    // either is not above 0.
    static QDateTime initialSelectedDate(int year, int month, const QDateTime &now);
    // The date with the clock time of `now`.
    static QDateTime changeDate(const QDate &date, const QDateTime &now);
    // The date bar's month: the selected day of that month, or the 1st when shorter.
    static QDateTime monthFromDateBar(const QDateTime &selected, int year, int month, const QDateTime &now);

    // The week start a choice stores, and what the hub reads back (1, 6 or 7).
    static QString weekStartValue(int w);
    static int normaliseWeekStart(int w) { return w == 6 || w == 7 ? w : 1; }
    // What a choice stores and sends: the text and the integer "week", which
    // wins when the week start is read, so both must agree with the choice.
    static Json weekStartConfigs(int w);

    // The second line of a day cell: "-12.50+100", or empty without spending or income.
    static QString dayAmountText(double spend, double income);
    static QString amountText(double value);
    // The month summary line.
    static QString summaryText(const StatSet &month, const QString &sign);
};
