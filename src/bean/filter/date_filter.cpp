/*
 * Turns a chosen period into bounds in Unix seconds, a key with its value text, and page titles.
 * The fields tell the kind: a year above 0 makes a month or year filter, otherwise two dates make
 * a range and no dates mean all time. The setters reset the fields of the other kinds, and the
 * bounds test year and month before the dates. Relative periods such as "this month" are compared
 * with the clock on each call, so the answer for an unchanged filter can change with time.
 */
#include "bean/filter/date_filter.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "generated/l10n/s/date.h"
#include "generated/l10n/s/misc.h"
#include "generated/l10n/s/statistics.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"

namespace {

QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime).date();
}

// At 1,700,000,000,000 ms this gives 16,999,999,999 s.
qint64 allEndSeconds()
{
    // Ten times the present time, not the present time: bills dated in the
    // future stay inside "all".
    return nowMs() * 10 / 1000 - 1;
}

qint64 midnightOf(const QDateTime &dateTime)
{
    // Converted before the date is taken, because the calendar day depends on the zone: 23:00 UTC
    // on 5 March is already 6 March at UTC+2.
    const QDate d = dateTime.toLocalTime().date();
    return localSeconds(d.year(), d.month(), d.day());
}

// The last second of the local day: next midnight minus one, so a day of 23
// or 25 hours ends at its own 23:59:59.
qint64 lastSecondOfDay(const QDateTime &dateTime)
{
    const QDate d = dateTime.toLocalTime().date();
    // The day may run past the month: for 31 January this asks for day 32, which stands for 1
    // February.
    return localSeconds(d.year(), d.month(), d.day() + 1) - 1;
}

} // namespace

DateFilter DateFilter::create(int year, std::optional<int> month)
{
    DateFilter f;
    if (month)
        f.setMonthFilter(year, *month);
    else
        f.setYearFilter(year);
    return f;
}

// A half-given pair is dropped whole: the year 2023 without a month gives the current month, not
// one in 2023.
DateFilter DateFilter::newMonthFilter(std::optional<int> year, std::optional<int> month)
{
    DateFilter f;
    if (year && month && *year > 0 && *month > 0) {
        f.setMonthFilter(*year, *month);
    } else {
        const QDate d = today();
        f.setMonthFilter(d.year(), d.month());
    }
    return f;
}

DateFilter DateFilter::newYearFilter(int year)
{
    DateFilter f;
    f.setYearFilter(year);
    return f;
}

DateFilter DateFilter::newLastMonthFilter()
{
    const QDate d = today();
    DateFilter f;
    // January needs its own case, since month 0 would be taken for a whole-year filter.
    if (d.month() == 1)
        f.setMonthFilter(d.year() - 1, 12);
    else
        f.setMonthFilter(d.year(), d.month() - 1);
    return f;
}

// Clears the dates so that year and month alone define the period. Nothing is checked: a month of
// 0 or less makes a year filter, and a year of 0 or less makes the all filter.
DateFilter &DateFilter::setMonthFilter(int year_, int month_)
{
    year = year_;
    month = month_;
    start.reset();
    end.reset();
    return *this;
}

DateFilter &DateFilter::setYearFilter(int year_)
{
    return setMonthFilter(year_, -1);
}

// Dates are stored with their times as given; the bounds getters widen them to whole days.
DateFilter &DateFilter::setTimeRangeFilter(const QDateTime &start_, const QDateTime &end_)
{
    start = start_;
    end = end_;
    year = -1;
    month = -1;
    return *this;
}

void DateFilter::setSingleDayFilter(qint64 seconds)
{
    setTimeRangeFilter(fromSeconds(getStartOfDay(seconds)), fromSeconds(getEndOfDay(seconds)));
}

// The end is stored as midnight of 31 December; getEndDayInSec adds the rest of that day.
// isThis2Year looks for exactly these two instants, so both must change together.
DateFilter &DateFilter::convertThis2Year()
{
    const int y = today().year();
    return setTimeRangeFilter(localDateTime(y - 1, 1, 1), localDateTime(y, 12, 31));
}

DateFilter &DateFilter::copy(const DateFilter &other)
{
    // Going through the setters also clears what is left of this filter's previous period.
    if (other.isYearFilter())
        return setYearFilter(other.year);
    if (other.isMonthFilter())
        return setMonthFilter(other.year, other.month);
    if (other.start && other.end)
        return setTimeRangeFilter(*other.start, *other.end);
    if (!other.start && !other.end) {
        year = -1;
        month = -1;
        start.reset();
        end.reset();
    }
    return *this;
}

// One date alone already makes this false, although it does not make a range either.
bool DateFilter::isAll() const
{
    return year <= 0 && !start && !end;
}

bool DateFilter::isThisMonth() const
{
    const QDate d = today();
    return isMonthFilter() && year == d.year() && month == d.month();
}

bool DateFilter::isLastMonth() const
{
    const QDate d = today();
    // In January 2024 the last month is December 2023, so the year has to step back too.
    if (d.month() == 1)
        return year == d.year() - 1 && month == 12;
    return isMonthFilter() && year == d.year() && month == d.month() - 1;
}

bool DateFilter::isThisYear() const
{
    return isYearFilter() && year == today().year();
}

bool DateFilter::isLastYear() const
{
    return isYearFilter() && year == today().year() - 1;
}

// Compares instants, not days: a range ending on 31 December at 23:59:59 covers the same days but
// does not match.
bool DateFilter::isThis2Year() const
{
    if (!start || !end)
        return false;
    const int y = today().year();
    return *start == localDateTime(y - 1, 1, 1) && *end == localDateTime(y, 12, 31);
}

std::optional<DateFilter> DateFilter::convertLastDateFilter() const
{
    if (isYearFilter())
        return newYearFilter(year - 1);
    if (isMonthFilter())
        return month == 1 ? create(year - 1, 12) : create(year, month - 1);
    return std::nullopt;
}

qint64 DateFilter::getStartDayInSec() const
{
    if (isYearFilter())
        return localSeconds(year, 1, 1);
    if (isMonthFilter())
        return localSeconds(year, month, 1);
    // Without a start date the lower bound is Unix second 0.
    return start ? midnightOf(*start) : 0;
}

qint64 DateFilter::getEndDayInSec() const
{
    if (isYearFilter()) // month 13 is January of the next year, without overflowing the year
        return localSeconds(year, 13, 1) - 1;
    // Taking one second off the next month's start needs no month lengths: February 2024 ends one
    // second before 1 March. December asks for month 13, as above.
    if (isMonthFilter())
        return localSeconds(year, month + 1, 1) - 1;
    return end ? lastSecondOfDay(*end) : allEndSeconds();
}

// The current month counts only the days so far, today included: 10 on 10 June, but 30 for a past
// June. Call it on a month filter only, as year and month are used unchecked.
int DateFilter::getDayCountOfMonthFilter() const
{
    if (isThisMonth())
        return today().day();
    return getLastDateOfMonth(year, month);
}

// The current year counts the months begun so far; other years, later ones included, count 12.
int DateFilter::getMonthCountOfYearFilter() const
{
    const QDate d = today();
    return year == d.year() ? d.month() : 12;
}

QString DateFilter::getKey() const
{
    if (isMonthFilter())
        return QStringLiteral("month");
    if (isYearFilter())
        return QStringLiteral("year");
    return QStringLiteral("date");
}

// The layout depends on the kind, so it has to be read together with getKey: "2024,3" is a month,
// "2024" a year, two Unix seconds a range. All time shares the key "date" and gives "-1".
QString DateFilter::getValue() const
{
    if (isMonthFilter())
        return QString::number(year) + u',' + QString::number(month);
    if (isYearFilter())
        return QString::number(year);
    if (!start || !end)
        return QStringLiteral("-1");
    return QString::number(getStartDayInSec()) + u',' + QString::number(getEndDayInSec());
}

QString DateFilter::getTitle(bool isShort) const
{
    if (isAll())
        return S::all();
    const QDate d = today();
    if (isYearFilter()) {
        if (year == d.year())
            return S::date_filter_this_year();
        if (year + 1 == d.year())
            return S::date_filter_last_year();
        return DateTimeExtension::formattedYear(localDateTime(year, 1, 1));
    }
    if (!isMonthFilter()) {
        // The all filter has returned above, so a missing date here means that exactly one is set.
        if (!start || !end)
            return QStringLiteral("ErrorDate");
        if (!isThis2Year())
            return S::date_title_custom();
        // The current year can stand in for the stored dates because isThis2Year has just matched
        // them: "2023~2024" during 2024.
        if (isShort)
            return QString::number(d.year() - 1) + u'~' + QString::number(d.year());
        return DateTimeExtension::formattedYear(localDateTime(d.year() - 1, 1, 1)) + QStringLiteral(" ~ ")
            + DateTimeExtension::formattedYear(localDateTime(d.year(), 1, 1));
    }
    if (isThisMonth())
        return S::date_filter_this_month();
    if (isLastMonth())
        return S::date_filter_last_month();
    return DateTimeExtension::formattedMonth(localDateTime(year, month, 1));
}

// Names the period itself where getTitle would say "this month", and spells out both days of a
// custom range.
QString DateFilter::getTitleForStat(bool isShort) const
{
    if (isYearFilter())
        return DateTimeExtension::formattedYear(localDateTime(year, 1, 1));
    if (isMonthFilter())
        return DateTimeExtension::formattedMonth(localDateTime(year, month, 1));
    if (isThis2Year()) {
        if (isShort)
            return QString::number(start->date().year()) + QStringLiteral(" ~ ")
                + QString::number(end->date().year());
        return DateTimeExtension::formattedYear(*start) + QStringLiteral(" ~ ")
            + DateTimeExtension::formattedYear(*end);
    }
    if (!start || !end)
        return isAll() ? S::all() : S::statistics_title();
    return DateTimeExtension::formattedDate(*start) + QStringLiteral(" ~ ")
        + DateTimeExtension::formattedDate(*end);
}

// Compares fields, not bounds: a month filter differs from a range over the same days.
bool DateFilter::operator==(const DateFilter &other) const
{
    return year == other.year && month == other.month && start == other.start && end == other.end;
}
