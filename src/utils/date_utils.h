#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// ---- Amounts on screen -------------------------------------------------------

// Display text of an amount: sign prefix, currency sign, digits. billType 0
// and 10 show "-", 1 and 11 "+", every other type no sign; an amount that
// shows as zero never carries a sign and a negative one always shows "-".
// withThousands none: the user's thousands switch. A missing amount is 0.
QString formatMoney(std::optional<double> amount, int billType = -1, const QString &currencySign = QString(),
    int decimals = 2, bool keepInt = false, std::optional<bool> withThousands = std::nullopt);
// Short text for chart axes and labels: "K" from 1,000, "M" from 1,000,000.
QString formatChartValue(double value, int decimals = 1, bool withSign = true);
// The value with 2 decimals, halves away from zero.
double formatDouble(double value);

// ---- Dates -------------------------------------------------------------------
// Seconds are Unix seconds; every calendar value is in the machine's local zone.

QString twoDigits(int n);
QString fourDigits(int n);

// 2024-03-05; a missing separation means "-".
QString time2Date(qint64 seconds, const std::optional<QString> &separation = std::nullopt);
QString format2Date(
    const QDateTime &dateTime, const std::optional<QString> &separation = QStringLiteral("-"));
// 2024-03-05 09:05:07
QString time2DateTime(qint64 seconds);
// 2024-03-05 09:05
QString time2DateTimeNoSecond(qint64 seconds);
// 2024-03
QString time2YearMonth(qint64 seconds, const QString &separation = QStringLiteral("-"));
QString format2YearMonth(const QDateTime &dateTime, const QString &separation);
// 03-05
QString time2ShortDate(qint64 seconds);
QString date2Short(const QDateTime &dateTime);
// 09:05
QString format2Time(const QDateTime &dateTime);

qint64 getStartOfDay(qint64 seconds);
qint64 getEndOfDay(qint64 seconds);
int getLastDateOfMonth(int year, int month);
// -1 before the month, 1 after it, 0 within it.
int isInMonth(int year, int month, qint64 seconds);
bool isSameYear(qint64 a, qint64 b);
bool isSameMonth(qint64 a, qint64 b);
bool isSameDay(qint64 a, qint64 b);
bool isSameDay2(const QDateTime &a, const QDateTime &b);
bool isToday(qint64 seconds);
bool isYesterday(qint64 seconds);
bool isTheDayBeforeYesterday(qint64 seconds);

// Now, stepped back by whole 24-hour spans until its weekday (1 Monday to
// 7 Sunday) is `weekday`; the clock time is kept up to a daylight-saving shift.
QDateTime getStartOfWeek(int weekday);
// Six calendar days later, same clock time.
QDateTime getEndOfWeek(const QDateTime &dateTime);
// Local midnight of the same day in the next month / three months later,
// the day cut to the length of that month (31 January gives 28/29 February).
QDateTime addOneMonth(int year, int month, int day);
QDateTime addOneQuarter(int year, int month, int day);

// Seven weekday names, Monday first (entry n - 1 names ISO weekday n), in the
// language of the first call: built once and never rebuilt.
const QStringList &getWeeks();
