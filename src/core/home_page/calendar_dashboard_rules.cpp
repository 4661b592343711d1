/*
 * Works out what the period calendars show: grid layout, the period an arrow or chooser leads to,
 * and spend and income per day or month. Most of it is plain calculation on the arguments.
 * loadMonthDays alone reads shared state, taking the home's loaded days when they cover the same
 * calendar month and otherwise reading the bills and grouping them. Both ways end in dayStats.
 */
#include "core/home_page/calendar_dashboard_rules.h"

#include "bean/book_config.h"
#include "common/json/json.h"
#include "common/time/local_date.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/period_bill_query.h"
#include "database/bill_dao.h"
#include "database/period_bill_cache.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

namespace CalendarDashboardRules {

QStringList orderedWeekLabels(int firstWeekday)
{
    const QStringList base { S::week_monday(), S::week_tuesday(), S::week_wednesday(), S::week_thursday(),
        S::week_friday(), S::week_saturday(), S::week_sunday() };
    // The second modulo keeps the index in 0 to 6 for values below 1 too: 7 gives 6, Sunday first,
    // and 0 gives (-1 + 7) % 7 = 6 as well.
    const int k = ((firstWeekday - 1) % 7 + 7) % 7;
    QStringList out;
    for (int i = 0; i < 7; ++i)
        out << base.at((k + i) % 7);
    return out;
}

int leadingBlanks(int year, int month, int weekStart)
{
    const int w = QDate(year, month, 1).dayOfWeek();
    // 1 September 2024 is a Sunday (7): a Monday start leaves 6 blanks, a Sunday start 0.
    return ((w - weekStart) % 7 + 7) % 7;
}

double cellAspectRatio(double windowWidth)
{
    // The order of the tests matters, as each upper bound relies on the larger ones having been
    // ruled out. Widths from 960 to 1100 fall through to 0.85.
    if (windowWidth < 930)
        return 0.7;
    if (windowWidth < 960)
        return 0.75;
    if (windowWidth > 1500)
        return 1.35;
    if (windowWidth > 1300)
        return 1.1;
    if (windowWidth > 1100)
        return 1.0;
    return 0.85;
}

DateFilter movePeriod(const DateFilter &current, bool backwards, const QDate &today)
{
    const int step = backwards ? -1 : 1;
    if (current.isYearFilter())
        return DateFilter::newYearFilter(current.year + step);
    // The 1st exists in every month, and addMonths carries over the year: January 2024 moved back
    // gives December 2023.
    const QDate base = current.isMonthFilter() ? QDate(current.year, current.month, 1)
                                               : QDate(today.year(), today.month(), 1);
    const QDate next = base.addMonths(step);
    return DateFilter::create(next.year(), next.month());
}

DateFilter chosenPeriod(int year, int month)
{
    if (year < 1)
        return DateFilter();
    if (month < 1)
        return DateFilter::newYearFilter(year);
    return DateFilter::create(year, month);
}

int initialSelectedDay(const DateFilter &period, const QDate &today)
{
    if (period.year == today.year() && period.month == today.month())
        return today.day();
    return 1;
}

QList<ValueLine> dayValueLines(double spend, double income)
{
    QList<ValueLine> lines;
    if (spend > 0)
        lines.append({ QStringLiteral("-") + formatMoney(spend, -1, QString(), 2, true), 0 });
    if (income > 0)
        lines.append({ QStringLiteral("+") + formatMoney(income, -1, QString(), 2, true), 1 });
    return lines;
}

namespace {
QMap<int, StatSet> dayStats(const PeriodDaySums &days)
{
    QMap<int, StatSet> out;
    // The key is the day of the month alone, so the days must lie within one month; a second month
    // would overwrite the first.
    for (const PeriodDaySums::Day &day : days.days)
        out[fromSeconds(day.time).date().day()] = day.statSet;
    return out;
}

QMap<int, StatSet> dayStats(const BillListCore &days)
{
    return dayStats(PeriodDaySums::of(days));
}
} // namespace

QMap<int, StatSet> groupByMonthDay(const QList<Bill> &bills)
{
    RangeBillListDay days(false);
    days.refresh(bills, true);
    return dayStats(days);
}

QCoro::Task<QMap<int, StatSet>> loadMonthDays(QString userId, Book book, DateFilter period)
{
    if (!period.isMonthFilter())
        co_return QMap<int, StatSet>();
    // The calendar month, never the book's own month start.
    const auto bounds = BookConfig::getTimeRangeInSec(period.year, period.month, std::nullopt);
    const BillTimeRange range { bounds[0], bounds[1] };
    // The home's own days when it shows this month whole: no second grouping.
    HomeDataProvider &home = homeDataProvider();
    // Equal bounds are required because a book whose month starts on another day, say the 10th,
    // holds different days under the same period.
    if (home.complete() && home.holds(period, book.bookId)) {
        const BillTimeRange shown = periodRange(book, period);
        if (shown.start == range.start && shown.end == range.end)
            co_return dayStats(*home.figures());
    }
    // The list's read of the month, when the book's month is the calendar's.
    const PeriodBillCache::Bills bills = co_await PeriodBillCache::read(
        std::move(userId), book.bookId, range, PeriodBillCache::Keep::NotKept);
    co_return groupByMonthDay(*bills);
}

QMap<int, StatSet> sumByMonth(const HomePageDataList &list)
{
    return list.dayList ? sumByMonth(PeriodDaySums::of(*list.dayList)) : QMap<int, StatSet>();
}

QMap<int, StatSet> sumByMonth(const PeriodDaySums &days)
{
    QMap<int, StatSet> out;
    // The key is the month alone, so days of different years would share an entry.
    for (const PeriodDaySums::Day &day : days.days)
        out[fromSeconds(day.time).date().month()].copy(day.statSet);
    return out;
}

QString plainAmount(double value)
{
    return doubleToText(value);
}

} // namespace CalendarDashboardRules
