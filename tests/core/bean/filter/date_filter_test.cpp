/*
 * Checks date filters that hold a month, a year, a range of days or no limit: their keys, values,
 * bounds in Unix seconds, titles and conversions. Expected bounds come from at() with an explicit
 * offset, so they do not rest on the local-time code being tested. The fixture sets zone and
 * language, and a test whose result depends on the present sets the clock first. Days and months
 * that cross a summer-time change get special care, because their length is not a multiple of 24
 * hours.
 */
#include "bean/filter/date_filter.h"

#include "core/bean/tz_guard.h"
#include "support/scoped_time_zone.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Unix seconds of a wall-clock time at a fixed offset, worked out without
// the local zone.
qint64 at(int y, int mo, int d, int h, int mi, int s, int offsetHours)
{
    // Midnight on 1 March 2024 at offset 1, for example, is 23:00 UTC on 29 February.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(offsetHours * 3600)).toSecsSinceEpoch();
}

// Berlin time, English titles, and a clock stopped where each test says.
class DateFilterTest : public ::testing::Test {
protected:
    // Date titles such as 3/5/2024 follow the default locale, so it is fixed here and does not
    // depend on the machine running the test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(_saved); }

    TzGuard tz { kBerlinTz };

private:
    // Built with the fixture, before SetUp changes the default, so it holds the locale that
    // TearDown has to give back.
    QLocale _saved;
};

TEST_F(DateFilterTest, AllFilter)
{
    tz.setNow(2025, 3, 10);
    const DateFilter all;
    EXPECT_TRUE(all.isAll());
    EXPECT_EQ(all.getKey(), "date");
    EXPECT_EQ(all.getValue(), "-1");
    EXPECT_EQ(all.getStartDayInSec(), 0);
    // Ten times the present time, less a second.
    EXPECT_EQ(all.getEndDayInSec(), nowMs() * 10 / 1000 - 1);
    EXPECT_EQ(all.getTitle(), "All");
    EXPECT_EQ(all.getTitleForStat(), "All");
    // A filter without limits has no period before it, so the result is empty.
    EXPECT_FALSE(all.convertLastDateFilter());
}

TEST_F(DateFilterTest, KindsKeysValuesAndBounds)
{
    tz.setNow(2025, 3, 10);
    DateFilter range;
    // The times of day are dropped: the range runs from 00:00:00 on 5 March to 23:59:59 on 9
    // March.
    range.setTimeRangeFilter(localDateTime(2024, 3, 5, 15, 30), localDateTime(2024, 3, 9, 8));
    // The offsets are Berlin's, 1 in winter and 2 in summer. March 2024 starts at 1 and ends at 2,
    // so it is an hour shorter than 31 times 86400 seconds, and an end found by adding whole days
    // would be an hour late.
    struct Case {
        const char *name;
        DateFilter filter;
        const char *key;
        QString value;
        qint64 start, end;
    } cases[] = {
        { "month over the summer-time start", DateFilter::create(2024, 3), "month", "2024,3",
            at(2024, 3, 1, 0, 0, 0, 1), at(2024, 3, 31, 23, 59, 59, 2) },
        { "december", DateFilter::create(2024, 12), "month", "2024,12", at(2024, 12, 1, 0, 0, 0, 1),
            at(2024, 12, 31, 23, 59, 59, 1) },
        { "year", DateFilter::newYearFilter(2024), "year", "2024", at(2024, 1, 1, 0, 0, 0, 1),
            at(2024, 12, 31, 23, 59, 59, 1) },
        { "year without month", DateFilter::create(2023), "year", "2023", at(2023, 1, 1, 0, 0, 0, 1),
            at(2023, 12, 31, 23, 59, 59, 1) },
        { "range of days", range, "date",
            QString::number(at(2024, 3, 5, 0, 0, 0, 1)) + ","
                + QString::number(at(2024, 3, 9, 23, 59, 59, 1)),
            at(2024, 3, 5, 0, 0, 0, 1), at(2024, 3, 9, 23, 59, 59, 1) },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.filter.getKey(), c.key) << c.name;
        EXPECT_EQ(c.filter.getValue(), c.value) << c.name;
        EXPECT_EQ(c.filter.getStartDayInSec(), c.start) << c.name;
        EXPECT_EQ(c.filter.getEndDayInSec(), c.end) << c.name;
        EXPECT_FALSE(c.filter.isAll()) << c.name;
    }
}

TEST_F(DateFilterTest, YearEndInSummerTime)
{
    // Takes the place of Berlin in this test: in Auckland the end of the year falls in summer
    // time, at offset 13.
    const ScopedTimeZone auckland(kAucklandTz);
    const DateFilter dec = DateFilter::create(2024, 12);
    EXPECT_EQ(dec.getStartDayInSec(), at(2024, 12, 1, 0, 0, 0, 13));
    EXPECT_EQ(dec.getEndDayInSec(), at(2024, 12, 31, 23, 59, 59, 13));
    // The range ending on the day summer time ends (7 April 2024, 25 hours).
    DateFilter range;
    // This day starts at offset 13 and ends at 12. Adding 86399 seconds to its start would give
    // 22:59:59, an hour before the end that is expected.
    range.setTimeRangeFilter(localDateTime(2024, 4, 7), localDateTime(2024, 4, 7));
    EXPECT_EQ(range.getEndDayInSec(), at(2024, 4, 7, 23, 59, 59, 12));
}

TEST_F(DateFilterTest, SingleDayEndsAtItsOwnLastSecondOnShortAndLongDays)
{
    tz.setNow(2025, 3, 10);
    struct Case {
        const char *name;
        int y, mo, d;
        // Hours ahead of UTC at the first and last second of the day. Going from 1 to 2 leaves
        // 82800 seconds in the day, and from 2 to 1 makes it 90000.
        int startOffset, endOffset;
    } cases[] = {
        { "ordinary", 2024, 6, 12, 2, 2 },
        { "23-hour day", 2024, 3, 31, 1, 2 },
        { "25-hour day", 2024, 10, 27, 2, 1 },
        { "new year's eve", 2024, 12, 31, 1, 1 },
    };
    for (const Case &c : cases) {
        // Starting from a month filter makes the check of year below meaningful: choosing a day
        // has to reset the period to -1.
        DateFilter f = DateFilter::create(2024, 1);
        f.setSingleDayFilter(localSeconds(c.y, c.mo, c.d, 17, 45, 12));
        EXPECT_EQ(f.getStartDayInSec(), at(c.y, c.mo, c.d, 0, 0, 0, c.startOffset)) << c.name;
        EXPECT_EQ(f.getEndDayInSec(), at(c.y, c.mo, c.d, 23, 59, 59, c.endOffset)) << c.name;
        EXPECT_EQ(f.year, -1) << c.name;
        EXPECT_EQ(f.getTitle(), "Custom Date") << c.name;
    }
}

TEST_F(DateFilterTest, PreviousPeriod)
{
    tz.setNow(2025, 3, 10);
    // The step back also has to cross the year: January 2025 leads to December 2024.
    struct Case {
        DateFilter filter;
        DateFilter previous;
    } cases[] = {
        { DateFilter::create(2024, 12), DateFilter::create(2024, 11) },
        { DateFilter::create(2025, 1), DateFilter::create(2024, 12) },
        { DateFilter::newYearFilter(2024), DateFilter::newYearFilter(2023) },
    };
    for (const Case &c : cases) {
        const auto p = c.filter.convertLastDateFilter();
        ASSERT_TRUE(p) << c.filter.getValue().toStdString();
        EXPECT_TRUE(*p == c.previous) << p->getValue().toStdString();
    }
    DateFilter range;
    // A range made of days has no previous period to convert to, even when it is one single day.
    range.setSingleDayFilter(nowSeconds());
    EXPECT_FALSE(range.convertLastDateFilter());
}

TEST_F(DateFilterTest, CreationFallsBackToTheCurrentMonth)
{
    tz.setNow(2025, 1, 15);
    // One missing or zero part discards the other as well: the 5 in (0, 5) and the 2024 in (2024,
    // 0) are ignored, and the result is January 2025, where the clock stands.
    for (const DateFilter &f :
        { DateFilter::newMonthFilter(0, 5), DateFilter::newMonthFilter(2024, std::nullopt),
            DateFilter::newMonthFilter(), DateFilter::newMonthFilter(2024, 0) }) {
        EXPECT_EQ(f.year, 2025);
        EXPECT_EQ(f.month, 1);
    }
    EXPECT_TRUE(DateFilter::newMonthFilter(2023, 7) == DateFilter::create(2023, 7));
    // The clock is still in January 2025, so the last month belongs to the year before.
    EXPECT_TRUE(DateFilter::newLastMonthFilter() == DateFilter::create(2024, 12));
    tz.setNow(2025, 3, 15);
    EXPECT_TRUE(DateFilter::newLastMonthFilter() == DateFilter::create(2025, 2));
}

TEST_F(DateFilterTest, PeriodTitles)
{
    struct Case {
        const char *name;
        // With the clock on 31 March, last month still has to mean February, which has no day 31.
        int nowY, nowM, nowD;
        DateFilter filter;
        const char *title;
    } cases[] = {
        { "this month", 2025, 3, 31, DateFilter::create(2025, 3), "Current month" },
        { "last month", 2025, 3, 31, DateFilter::create(2025, 2), "Last month" },
        { "last month over the year end", 2025, 1, 31, DateFilter::create(2024, 12), "Last month" },
        { "same month last year", 2025, 3, 31, DateFilter::create(2024, 3), "3/2024" },
        { "this year", 2025, 3, 31, DateFilter::newYearFilter(2025), "Current year" },
        { "last year", 2025, 3, 31, DateFilter::newYearFilter(2024), "Last year" },
        { "older year", 2025, 3, 31, DateFilter::newYearFilter(2020), "2020" },
    };
    for (const Case &c : cases) {
        // Set before the title is read, because the title is relative to now: December 2024 is the
        // last month when seen from January 2025.
        tz.setNow(c.nowY, c.nowM, c.nowD);
        EXPECT_EQ(c.filter.getTitle(), c.title) << c.name;
    }
}

TEST_F(DateFilterTest, LastTwoYears)
{
    tz.setNow(2025, 6, 1);
    DateFilter f;
    // Spans last year and the current one; from June 2025 that is 1 January 2024 up to the last
    // second of 2025.
    f.convertThis2Year();
    EXPECT_TRUE(f.isThis2Year());
    EXPECT_EQ(f.getStartDayInSec(), at(2024, 1, 1, 0, 0, 0, 1));
    EXPECT_EQ(f.getEndDayInSec(), at(2025, 12, 31, 23, 59, 59, 1));
    // The argument makes getTitle leave out the spaces around the tilde, while getTitleForStat
    // keeps them either way.
    EXPECT_EQ(f.getTitle(true), "2024~2025");
    EXPECT_EQ(f.getTitle(), "2024 ~ 2025");
    EXPECT_EQ(f.getTitleForStat(true), "2024 ~ 2025");
    EXPECT_EQ(f.getTitleForStat(), "2024 ~ 2025");

    tz.setNow(2026, 1, 2); // a year later the same dates are just a range
    EXPECT_FALSE(f.isThis2Year());
    EXPECT_EQ(f.getTitle(), "Custom Date");
}

TEST_F(DateFilterTest, StatisticsTitles)
{
    tz.setNow(2025, 3, 10);
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2024, 3, 5), localDateTime(2024, 3, 9));
    DateFilter broken;
    // With just one bound set the filter is no usable range, so value and titles fall back. The
    // start that is set still counts as a bound, and the missing end is replaced as in the filter
    // without limits.
    broken.start = localDateTime(2024, 3, 5);
    EXPECT_EQ(DateFilter::create(2025, 3).getTitleForStat(), "3/2025"); // not "Current month"
    EXPECT_EQ(DateFilter::newYearFilter(2025).getTitleForStat(), "2025");
    EXPECT_EQ(range.getTitleForStat(), "3/5/2024 ~ 3/9/2024");
    EXPECT_EQ(broken.getTitleForStat(), "Statistical Reports");
    EXPECT_EQ(broken.getTitle(), "ErrorDate");
    EXPECT_EQ(broken.getValue(), "-1");
    EXPECT_EQ(broken.getStartDayInSec(), at(2024, 3, 5, 0, 0, 0, 1));
    EXPECT_EQ(broken.getEndDayInSec(), nowMs() * 10 / 1000 - 1);
}

TEST_F(DateFilterTest, Copy)
{
    tz.setNow(2025, 3, 10);
    DateFilter month = DateFilter::create(2024, 5);
    month.copy(DateFilter());
    EXPECT_TRUE(month.isAll());

    DateFilter range;
    range.setSingleDayFilter(nowSeconds());
    // Copying a month over a range must also clear start and end, or the target would hold two
    // kinds of period at once.
    range.copy(DateFilter::create(2024, 5));
    EXPECT_TRUE(range == DateFilter::create(2024, 5));
    EXPECT_FALSE(range.start || range.end);

    DateFilter target = DateFilter::newYearFilter(2020);
    DateFilter days;
    days.setSingleDayFilter(nowSeconds());
    // The other direction: the old year has to give way to the copied days.
    target.copy(days);
    EXPECT_TRUE(target == days);

    DateFilter broken;
    // A source with an end but no start is not taken over, so the target keeps July 2024.
    broken.end = localDateTime(2024, 3, 5);
    target = DateFilter::create(2024, 7);
    target.copy(broken);
    EXPECT_TRUE(target == DateFilter::create(2024, 7));
}

TEST_F(DateFilterTest, DayAndMonthCounts)
{
    tz.setNow(2025, 5, 17);
    // A past month counts in full, 29 days for February in the leap year 2024, whereas the current
    // month counts up to today, 17 on 17 May.
    EXPECT_EQ(DateFilter::create(2024, 2).getDayCountOfMonthFilter(), 29);
    EXPECT_EQ(DateFilter::create(2025, 2).getDayCountOfMonthFilter(), 28);
    EXPECT_EQ(DateFilter::create(2025, 5).getDayCountOfMonthFilter(), 17);
    // Months follow the same rule: 5 for the current year when the clock is in May, 12 for a year
    // that is over.
    EXPECT_EQ(DateFilter::newYearFilter(2025).getMonthCountOfYearFilter(), 5);
    EXPECT_EQ(DateFilter::newYearFilter(2024).getMonthCountOfYearFilter(), 12);
}

TEST_F(DateFilterTest, FilterParams)
{
    const DateFilter march = DateFilter::create(2025, 3);
    EXPECT_EQ(TextFilter::buildFilterParams({ &march }), R"({"month":"2025,3"})");
    // A null entry adds no key, so the result is the same empty object as for an empty list.
    EXPECT_EQ(TextFilter::buildFilterParams({ nullptr }), "{}");
    EXPECT_EQ(TextFilter::buildFilterParams({}), "{}");
}

} // namespace
