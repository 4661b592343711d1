/*
 * Turns amounts and Unix times into display text and answers calendar questions in local time.
 * Amount texts go through formatMoney, which puts sign and currency before the digits from
 * DVMoneyFormatter; formatChartValue scales the value and then calls it. Times in seconds are
 * turned into local date fields or compared with limits built by localSeconds, so days and months
 * follow the calendar, not fixed spans of seconds. The current moment comes from Clock.
 */
#include "utils/date_utils.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s/week.h"
#include "utils/money/dv_money_formatter.h"

#include <cmath>

namespace {

bool thousandsEnabled()
{
    return SessionContext::instance().thousandsEnabled();
}

QString commonCurrencySign()
{
    return CurrencyHelper::getCommonCurrencySign();
}

QString signPrefixOfType(int billType)
{
    switch (billType) {
    case 0:
    case 10:
        return QStringLiteral("-");
    case 1:
    case 11:
        return QStringLiteral("+");
    default:
        return {};
    }
}

QDateTime nowLocal()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::LocalTime);
}

// Expects a month from 1 to 12; with the steps of 1 and 3 used here at most one year end is
// crossed. 30 November 2023 plus 3 gives month 14, so February 2024, and the day is cut to 29.
QDateTime plusMonths(int year, int month, int day, int months)
{
    int newMonth = month + months;
    int newYear = year;
    if (newMonth > 12) {
        newMonth -= 12;
        newYear += 1;
    }
    const int days = getLastDateOfMonth(newYear, newMonth);
    return localDateTime(newYear, newMonth, std::min(day, days));
}

} // namespace

// ---- Amounts -----------------------------------------------------------------

QString formatMoney(std::optional<double> amount, int billType, const QString &currencySign, int decimals,
    bool keepInt, std::optional<bool> withThousands)
{
    QString prefix = signPrefixOfType(billType);
    // value_or evaluates its argument first, so the session is asked even when the caller passes a
    // choice.
    const bool thousands = withThousands.value_or(thousandsEnabled());
    const double value = amount.value_or(0.0);
    const QString text = DVMoneyFormatter::format(std::fabs(value), keepInt, thousands, decimals);

    bool parsed = false;
    const double shown = QString(text).remove(QLatin1Char(',')).toDouble(&parsed);
    if (parsed && shown == 0.0)
        prefix.clear(); // what reads as zero never carries a sign
    else if (value < 0)
        prefix = QStringLiteral("-");
    else if (value == 0.0)
        prefix.clear();
    return prefix + currencySign + text;
}

QString formatChartValue(double value, int decimals, bool withSign)
{
    const QString sign = withSign ? commonCurrencySign() : QString();
    // The magnitude picks the unit, but the signed value is passed on: -1500 with one decimal is
    // formatted as -1.5 and gets a "K", with the currency sign after the minus.
    const double magnitude = std::fabs(value);
    // The threshold is taken before the value is cut to its decimals.
    if (magnitude >= 1000000)
        return formatMoney(value / 1000000, -1, sign, decimals) + QLatin1Char('M');
    if (magnitude >= 1000)
        return formatMoney(value / 1000, -1, sign, decimals) + QLatin1Char('K');
    return formatMoney(value, -1, sign, decimals);
}

double formatDouble(double value)
{
    return std::round(value * 100) / 100;
}

// ---- Dates -------------------------------------------------------------------

QString twoDigits(int n)
{
    // Pads but never cuts: 5 gives "05" and 123 stays "123".
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString fourDigits(int n)
{
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

QString format2Date(const QDateTime &dateTime, const std::optional<QString> &separation)
{
    const QString sep = separation.value_or(QStringLiteral("-"));
    const QDate d = dateTime.date();
    return fourDigits(d.year()) + sep + twoDigits(d.month()) + sep + twoDigits(d.day());
}

QString time2Date(qint64 seconds, const std::optional<QString> &separation)
{
    return format2Date(fromSeconds(seconds), separation);
}

QString format2Time(const QDateTime &dateTime)
{
    const QTime t = dateTime.time();
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

QString time2DateTime(qint64 seconds)
{
    const QDateTime dt = fromSeconds(seconds);
    return format2Date(dt) + QLatin1Char(' ') + format2Time(dt) + QLatin1Char(':')
        + twoDigits(dt.time().second());
}

QString time2DateTimeNoSecond(qint64 seconds)
{
    const QDateTime dt = fromSeconds(seconds);
    return format2Date(dt) + QLatin1Char(' ') + format2Time(dt);
}

QString format2YearMonth(const QDateTime &dateTime, const QString &separation)
{
    const QDate d = dateTime.date();
    return fourDigits(d.year()) + separation + twoDigits(d.month());
}

QString time2YearMonth(qint64 seconds, const QString &separation)
{
    return format2YearMonth(fromSeconds(seconds), separation);
}

QString date2Short(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    return twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day());
}

QString time2ShortDate(qint64 seconds)
{
    return date2Short(fromSeconds(seconds));
}

qint64 getStartOfDay(qint64 seconds)
{
    const QDate d = fromSeconds(seconds).date();
    // Rebuilt from the local date, since cutting the seconds down to a multiple of 86,400 would
    // give midnight in UTC.
    return localSeconds(d.year(), d.month(), d.day());
}

qint64 getEndOfDay(qint64 seconds)
{
    const QDate d = fromSeconds(seconds).date();
    // The last whole second of the day. Adding 86,399 to the start would miss it on a day of 23 or
    // 25 hours.
    return localSeconds(d.year(), d.month(), d.day(), 23, 59, 59);
}

int getLastDateOfMonth(int year, int month)
{
    // Day 0 of the following month stands for the last day of this one: (2024, 3, 0) is 29
    // February. December asks for month 13, which normalizedDate has to carry into the next year.
    return normalizedDate(year, month + 1, 0).day();
}

int isInMonth(int year, int month, qint64 seconds)
{
    if (seconds < localSeconds(year, month, 1))
        return -1;
    // Both limits belong to the month: its first midnight and its last second each give 0.
    if (seconds > localSeconds(year, month, getLastDateOfMonth(year, month), 23, 59, 59))
        return 1;
    return 0;
}

bool isSameYear(qint64 a, qint64 b)
{
    return fromSeconds(a).date().year() == fromSeconds(b).date().year();
}

bool isSameMonth(qint64 a, qint64 b)
{
    const QDate x = fromSeconds(a).date();
    const QDate y = fromSeconds(b).date();
    return x.year() == y.year() && x.month() == y.month();
}

bool isSameDay(qint64 a, qint64 b)
{
    return fromSeconds(a).date() == fromSeconds(b).date();
}

bool isSameDay2(const QDateTime &a, const QDateTime &b)
{
    return a.date() == b.date();
}

bool isToday(qint64 seconds)
{
    return isSameDay(seconds, Clock::instance().nowSeconds());
}

// Calendar days back from today. Subtracting 86,400 seconds instead would miss
// yesterday in the hour after a spring-forward night.
static bool isDaysAgo(qint64 seconds, int days)
{
    return fromSeconds(seconds).date() == nowLocal().date().addDays(-days);
}

bool isYesterday(qint64 seconds)
{
    return isDaysAgo(seconds, 1);
}

bool isTheDayBeforeYesterday(qint64 seconds)
{
    return isDaysAgo(seconds, 2);
}

// Keeps the present clock time instead of going to midnight. On a Wednesday (3), weekday 1 gives
// (3 - 1 + 7) % 7 = 2 days back and weekday 7 gives 3. The added 7 keeps the remainder from going
// negative, and today's own weekday gives 0.
QDateTime getStartOfWeek(int weekday)
{
    const QDateTime now = nowLocal();
    // A weekday outside 1..7 would never match: answer now instead of spinning.
    if (weekday < 1 || weekday > 7)
        return now;
    // Whole calendar days back at the same clock time: 24-hour steps would
    // move the clock by an hour across a daylight-saving change.
    return now.addDays(-((now.date().dayOfWeek() - weekday + 7) % 7));
}

QDateTime getEndOfWeek(const QDateTime &dateTime)
{
    // Six calendar days at the same clock time: six spans of 86,400 seconds
    // end a day early when the week holds a 25-hour day.
    return dateTime.addDays(6);
}

QDateTime addOneMonth(int year, int month, int day)
{
    return plusMonths(year, month, day, 1);
}

QDateTime addOneQuarter(int year, int month, int day)
{
    return plusMonths(year, month, day, 3);
}

const QStringList &getWeeks()
{
    static const QStringList weeks = { S::week_monday(), S::week_tuesday(), S::week_wednesday(),
        S::week_thursday(), S::week_friday(), S::week_saturday(), S::week_sunday() };
    return weeks;
}
