/*
 * Checks the date helpers: texts of a moment, bounds of days and weeks, comparisons of days,
 * months and years, and steps of a month or a quarter. Most work on seconds since the epoch read
 * in local time, so the fixtures fix the time zone, and a manual clock fixes "now" where a helper
 * depends on it. Much of the data lies on the days when clocks change and at the turn of the year,
 * where counting 86,400 seconds per day or reading UTC fields gives a wrong date.
 */
#include "common/time/local_date.h"
#include "utils/date_utils.h"

#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

// The result depends on the time zone in force at the call, so the tests build their tables inside
// the body, when the fixture has already set the zone.
QDateTime local(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::LocalTime);
}

// The manual clock takes milliseconds, while the helpers under test take seconds; keep the two
// apart in the case tables.
qint64 msOf(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return local(y, m, d, h, mi, s).toMSecsSinceEpoch();
}

// Berlin gives days of unequal length: in 2024 the clocks went forward on 31 March and back on 27
// October. The zone is a member, so it stays in force from before the test body until after it.
class InBerlin : public ::testing::Test {
    ScopedTimeZone _tz { kBerlinTz };
};

// Auckland is 13 hours ahead of UTC around New Year, so local and UTC dates differ for more than
// half of the day.
class InAuckland : public ::testing::Test {
    ScopedTimeZone _tz { kAucklandTz };
};

// The width is a minimum: 123 and 12345 are not cut. A minus sign counts as a character, so -5
// already fills two places and gets no zero.
TEST(DigitPadding, PadsOnTheLeft)
{
    EXPECT_EQ(twoDigits(5), "05");
    EXPECT_EQ(twoDigits(0), "00");
    EXPECT_EQ(twoDigits(123), "123");
    EXPECT_EQ(twoDigits(-5), "-5");
    EXPECT_EQ(fourDigits(7), "0007");
    EXPECT_EQ(fourDigits(2024), "2024");
    EXPECT_EQ(fourDigits(12345), "12345");
}

TEST_F(InBerlin, TextsOfALocalTime)
{
    const qint64 s = localSeconds(2024, 3, 5, 9, 5, 7);
    const QDateTime dt = fromSeconds(s);
    EXPECT_EQ(time2Date(s), "2024-03-05");
    EXPECT_EQ(time2Date(s, QStringLiteral("/")), "2024/03/05");
    // Passing nullopt gives the same text as leaving the separator out, namely the dash.
    EXPECT_EQ(time2Date(s, std::nullopt), "2024-03-05");
    EXPECT_EQ(format2Date(dt), "2024-03-05");
    EXPECT_EQ(format2Date(dt, std::nullopt), "2024-03-05");
    EXPECT_EQ(format2Date(dt, QString()), "20240305");
    EXPECT_EQ(time2DateTime(s), "2024-03-05 09:05:07");
    EXPECT_EQ(time2DateTimeNoSecond(s), "2024-03-05 09:05");
    EXPECT_EQ(time2YearMonth(s), "2024-03");
    EXPECT_EQ(time2YearMonth(s, QStringLiteral("/")), "2024/03");
    EXPECT_EQ(format2YearMonth(dt, QStringLiteral(".")), "2024.03");
    EXPECT_EQ(time2ShortDate(s), "03-05");
    EXPECT_EQ(date2Short(dt), "03-05");
    EXPECT_EQ(format2Time(dt), "09:05");
    // The year is padded to four digits, which keeps such texts in date order when sorted.
    EXPECT_EQ(format2Date(local(812, 1, 2)), "0812-01-02");
    EXPECT_EQ(time2DateTime(localSeconds(2024, 12, 31, 23, 0, 0)), "2024-12-31 23:00:00");
}

TEST_F(InAuckland, TextsUseLocalTimeAcrossTheYearEnd)
{
    // 00:30 on New Year's Day here is still 31 December in UTC.
    const qint64 s = localSeconds(2025, 1, 1, 0, 30, 0);
    EXPECT_EQ(time2Date(s), "2025-01-01");
    EXPECT_EQ(time2YearMonth(s), "2025-01");
    EXPECT_EQ(time2ShortDate(s), "01-01");
    EXPECT_EQ(time2DateTimeNoSecond(s), "2025-01-01 00:30");
    // An hour before 00:30 is 23:30 of the day before, so day, month and year all change at once.
    EXPECT_EQ(time2Date(s - 3600), "2024-12-31");
}

// The end of a day is its last second, 23:59:59, not the start of the next. Adding 86,399 seconds
// to the start would miss it on both change days, by an hour too late in March and an hour too
// early in October.
TEST_F(InBerlin, DayBoundsFollowTheLengthOfTheLocalDay)
{
    struct Case {
        int y, m, d, hours;
    } cases[] = {
        { 2024, 3, 5, 24 },
        { 2024, 3, 31, 23 }, // clocks go forward
        { 2024, 10, 27, 25 }, // clocks go back
        { 2024, 12, 31, 24 },
    };
    for (const auto &c : cases) {
        const qint64 start = localSeconds(c.y, c.m, c.d);
        const qint64 end = localSeconds(c.y, c.m, c.d, 23, 59, 59);
        // Makes sure that the zone rules apply before the helpers are judged: the 23-hour day must
        // span 23 * 3600 - 1 = 82,799 seconds. With a wrong zone the cases would no longer test an
        // uneven day.
        ASSERT_EQ(end - start, qint64(c.hours) * 3600 - 1) << c.m << "/" << c.d;
        // Takes both edges, the seconds next to them and noon, so a bound that is off by one
        // second shows up.
        for (const qint64 s : { start, start + 1, end - 1, end, localSeconds(c.y, c.m, c.d, 12, 0, 0) }) {
            EXPECT_EQ(getStartOfDay(s), start) << c.m << "/" << c.d << " at " << s - start;
            EXPECT_EQ(getEndOfDay(s), end) << c.m << "/" << c.d << " at " << s - start;
        }
        EXPECT_EQ(getStartOfDay(end + 1), end + 1) << "the next day starts right after";
    }
}

// The century years matter here: 2000 is divisible by 400 and has a 29 February, 1900 is not and
// has none. December checks that the last month needs no thirteenth one.
TEST(LastDateOfMonth, ShortAndLongMonths)
{
    struct Case {
        int y, m, days;
    } cases[] = {
        { 2024, 2, 29 },
        { 2023, 2, 28 },
        { 2000, 2, 29 },
        { 1900, 2, 28 },
        { 2024, 12, 31 },
        { 2024, 4, 30 },
        { 2024, 1, 31 },
        { 2024, 11, 30 },
        { 2024, 6, 30 },
        { 2024, 7, 31 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(getLastDateOfMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
}

// The answer is a position, not a yes or no: -1 before the month, 0 inside it, 1 after it. Read as
// a truth value it would be inverted, as 0 means the moment is in the month. The first and the
// last second both belong to the month.
TEST_F(InBerlin, IsInMonthAtTheEdges)
{
    struct Case {
        int y, m;
        qint64 seconds;
        int expected;
    } cases[] = {
        { 2024, 2, localSeconds(2024, 2, 29, 23, 59, 59), 0 },
        { 2024, 2, localSeconds(2024, 2, 29, 23, 59, 59) + 1, 1 },
        { 2024, 2, localSeconds(2024, 2, 1) - 1, -1 },
        { 2024, 2, localSeconds(2024, 2, 1), 0 },
        { 2023, 2, localSeconds(2023, 2, 28, 23, 59, 59) + 1, 1 },
        { 2024, 3, localSeconds(2024, 3, 31, 23, 59, 59), 0 }, // month with the spring change
        { 2024, 3, localSeconds(2024, 3, 31, 23, 59, 59) + 1, 1 },
        { 2024, 12, localSeconds(2024, 12, 31, 23, 59, 59), 0 },
        { 2024, 12, localSeconds(2025, 1, 1), 1 },
        { 2025, 1, localSeconds(2024, 12, 31, 23, 59, 59), -1 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(isInMonth(c.y, c.m, c.seconds), c.expected)
            << c.y << "-" << c.m << " " << time2DateTime(c.seconds).toStdString();
}

TEST_F(InAuckland, SameYearMonthDayAcrossTheYearEnd)
{
    // In UTC these two moments are 10:59:59 and 11:00:00 on the same 31 December. Comparing UTC
    // fields would call them the same day, month and year; in local time all three differ.
    const qint64 lastSecond = localSeconds(2024, 12, 31, 23, 59, 59);
    const qint64 firstSecond = lastSecond + 1;
    EXPECT_FALSE(isSameYear(lastSecond, firstSecond));
    EXPECT_FALSE(isSameMonth(lastSecond, firstSecond));
    EXPECT_FALSE(isSameDay(lastSecond, firstSecond));

    const qint64 firstOfDecember = localSeconds(2024, 12, 1);
    EXPECT_TRUE(isSameYear(lastSecond, firstOfDecember));
    EXPECT_TRUE(isSameMonth(lastSecond, firstOfDecember));
    EXPECT_FALSE(isSameDay(lastSecond, firstOfDecember));

    // Same month number, other year.
    EXPECT_FALSE(isSameMonth(localSeconds(2024, 3, 5), localSeconds(2023, 3, 5)));
    // Month and day numbers agree, but the year must be compared as well.
    EXPECT_FALSE(isSameDay(localSeconds(2024, 3, 5), localSeconds(2023, 3, 5)));
    EXPECT_TRUE(isSameDay(localSeconds(2025, 1, 1), localSeconds(2025, 1, 1, 23, 59, 59)));
}

TEST_F(InBerlin, SameDayOnDaysOfTwentyThreeAndTwentyFiveHours)
{
    // These are only 22 hours apart on the short day, and the next pair is one hour apart yet on
    // two days. The calendar date decides, not the distance in time.
    EXPECT_TRUE(isSameDay(localSeconds(2024, 3, 31, 0, 30), localSeconds(2024, 3, 31, 23, 30)));
    EXPECT_FALSE(isSameDay(localSeconds(2024, 3, 30, 23, 30), localSeconds(2024, 3, 31, 0, 30)));
    EXPECT_TRUE(isSameDay(localSeconds(2024, 10, 27), localSeconds(2024, 10, 27, 23, 59, 59)));
}

// The fields are compared as each QDateTime holds them, so 23:00 UTC and 1:00 local on 5 March
// count as the same day although they are different moments. The result does not depend on the
// time zone, so no zone fixture is needed.
TEST(SameDay2, ComparesFieldsWithoutConversion)
{
    const QDateTime utcLate(QDate(2024, 3, 5), QTime(23, 0), Qt::UTC);
    const QDateTime localEarly(QDate(2024, 3, 5), QTime(1, 0), Qt::LocalTime);
    EXPECT_TRUE(isSameDay2(utcLate, localEarly));
    EXPECT_FALSE(isSameDay2(utcLate, localEarly.addDays(1)));
}

// At most one of the three answers is true for a moment. Tomorrow, 6 March, and a day three days
// back, 2 March, get false from all of them.
TEST_F(InBerlin, TodayYesterdayAndTheDayBefore)
{
    struct Case {
        qint64 nowMs;
        qint64 seconds;
        bool today, yesterday, dayBefore;
    } cases[] = {
        { msOf(2024, 3, 5, 9), localSeconds(2024, 3, 5), true, false, false },
        { msOf(2024, 3, 5, 9), localSeconds(2024, 3, 5, 23, 59, 59), true, false, false },
        { msOf(2024, 3, 5, 9), localSeconds(2024, 3, 4), false, true, false },
        { msOf(2024, 3, 5, 9), localSeconds(2024, 3, 3, 23, 59, 59), false, false, true },
        { msOf(2024, 3, 5, 9), localSeconds(2024, 3, 2, 23, 59, 59), false, false, false },
        { msOf(2024, 3, 5, 9), localSeconds(2024, 3, 6), false, false, false },
        { msOf(2025, 1, 1, 8), localSeconds(2024, 12, 31, 20), false, true, false },
        { msOf(2025, 1, 1, 8), localSeconds(2024, 12, 30, 20), false, false, true },
        // In the first hour after the spring-forward night, 24 hours ago is
        // already Saturday; Sunday is still yesterday.
        { msOf(2024, 4, 1, 0, 30), localSeconds(2024, 3, 31, 12), false, true, false },
        { msOf(2024, 4, 1, 0, 30), localSeconds(2024, 3, 30, 23, 45), false, false, true },
        { msOf(2024, 4, 1, 0, 30), localSeconds(2024, 4, 1), true, false, false },
    };
    for (const auto &c : cases) {
        // The clock is replaced for one case at a time and lives until the end of the loop pass,
        // so all three helpers see the same "now".
        ScopedManualClock clock(c.nowMs);
        const auto label = time2DateTime(c.seconds).toStdString();
        EXPECT_EQ(isToday(c.seconds), c.today) << label;
        EXPECT_EQ(isYesterday(c.seconds), c.yesterday) << label;
        EXPECT_EQ(isTheDayBeforeYesterday(c.seconds), c.dayBefore) << label;
    }
}

// Weekdays run from 1 for Monday to 7 for Sunday. The helper goes back to the latest day with that
// number, at most six days, and stays on today if it matches: from Friday 8 March back to Saturday
// is 2 March. It keeps the time of day, so the result is not midnight; callers who need the start
// of the day must ask for it separately.
TEST_F(InBerlin, StartOfWeek)
{
    struct Case {
        const char *what;
        qint64 nowMs;
        int weekday;
        QDateTime expected;
    } cases[] = {
        { "Monday itself", msOf(2024, 3, 4, 15, 20, 5), 1, local(2024, 3, 4, 15, 20, 5) },
        { "Sunday back to Monday", msOf(2024, 3, 10, 15, 20), 1, local(2024, 3, 4, 15, 20) },
        { "Friday back to Saturday", msOf(2024, 3, 8, 8), 6, local(2024, 3, 2, 8) },
        { "Sunday start on a Sunday", msOf(2024, 3, 10, 8), 7, local(2024, 3, 10, 8) },
        { "turn of the year", msOf(2025, 1, 2, 10), 1, local(2024, 12, 30, 10) },
        // Calendar days keep the clock time across daylight-saving changes.
        { "over the spring change", msOf(2024, 4, 2, 10), 6, local(2024, 3, 30, 10) },
        { "short day not skipped", msOf(2024, 4, 1, 0, 30), 7, local(2024, 3, 31, 0, 30) },
        // 24-hour steps from here would stop on Saturday 23:30.
        { "after the short day", msOf(2024, 4, 1, 0, 30), 6, local(2024, 3, 30, 0, 30) },
        { "long day", msOf(2024, 10, 27, 23, 30), 6, local(2024, 10, 26, 23, 30) },
        { "after the long day", msOf(2024, 10, 28, 0, 30), 1, local(2024, 10, 28, 0, 30) },
        { "a week over the long day", msOf(2024, 11, 2, 0, 30), 7, local(2024, 10, 27, 0, 30) },
    };
    for (const auto &c : cases) {
        ScopedManualClock clock(c.nowMs);
        const QDateTime got = getStartOfWeek(c.weekday);
        // Comparing milliseconds checks the exact moment, so a result that is an hour off after a
        // clock change fails even if its date is right.
        EXPECT_EQ(got.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch())
            << c.what << ": " << got.toString(Qt::ISODate).toStdString();
    }
}

// No weekday matches 0, 8 or -1; the helper then returns the current moment unchanged instead of
// failing.
TEST_F(InBerlin, StartOfWeekWithAWeekdayOutOfRangeAnswersNow)
{
    ScopedManualClock clock(msOf(2024, 3, 6, 12));
    for (const int weekday : { 0, 8, -1 })
        EXPECT_EQ(getStartOfWeek(weekday).toMSecsSinceEpoch(), msOf(2024, 3, 6, 12)) << weekday;
}

// Six calendar days are added and the clock time is kept, so a start at midnight ends at midnight
// at the beginning of the last day, not at its last second. A start at 7:15 on 28 December gives
// 7:15 on 3 January.
TEST_F(InBerlin, EndOfWeekIsSixCalendarDaysLater)
{
    struct Case {
        QDateTime start, end;
    } cases[] = {
        { local(2024, 3, 4), local(2024, 3, 10) },
        { local(2024, 3, 25), local(2024, 3, 31) },
        { local(2024, 3, 31), local(2024, 4, 6) },
        // This week holds a 25-hour day: six spans of 86,400 seconds would end on Friday 23:00.
        { local(2024, 10, 27), local(2024, 11, 2) },
        { local(2024, 12, 28, 7, 15), local(2025, 1, 3, 7, 15) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(getEndOfWeek(c.start), c.end) << c.start.toString(Qt::ISODate).toStdString();
}

TEST_F(InBerlin, WeekRangeOfTheHomeChart)
{
    // A week starting on Sunday over the autumn change still covers Saturday.
    ScopedManualClock clock(msOf(2024, 10, 30, 12));
    // The steps must run in this order. From Wednesday noon the week start is Sunday 27 October at
    // 12:00; getStartOfDay() cuts it to midnight, getEndOfWeek() leads to 2 November at 0:00, and
    // getEndOfDay() moves that to 23:59:59. Without the last step Saturday would be missing. The
    // range holds 169 hours less one second, because Sunday has 25.
    const QDateTime start = getStartOfWeek(7);
    const qint64 from = getStartOfDay(toSeconds(start));
    const qint64 to = getEndOfDay(toSeconds(getEndOfWeek(fromSeconds(from))));
    EXPECT_EQ(from, localSeconds(2024, 10, 27));
    EXPECT_EQ(to, localSeconds(2024, 11, 2, 23, 59, 59));
}

// A day that the target month lacks is cut to its last day: 31 January plus a month is 29 February
// 2024, or 28 February in 2023. The day is otherwise kept, so 29 February leads to 29 March and
// not to the 31st. A quarter is three months and may cross the year: 30 November 2023 gives 29
// February 2024.
TEST_F(InBerlin, MonthAndQuarterSteps)
{
    struct Case {
        bool quarter;
        int y, m, d;
        QDate expected;
    } cases[] = {
        { false, 2024, 1, 31, QDate(2024, 2, 29) },
        { false, 2023, 1, 31, QDate(2023, 2, 28) },
        { false, 2024, 12, 15, QDate(2025, 1, 15) },
        { false, 2024, 12, 31, QDate(2025, 1, 31) },
        { false, 2024, 3, 31, QDate(2024, 4, 30) },
        { false, 2024, 2, 29, QDate(2024, 3, 29) },
        { false, 2024, 3, 15, QDate(2024, 4, 15) }, // over the spring change
        { true, 2023, 11, 30, QDate(2024, 2, 29) },
        { true, 2024, 11, 30, QDate(2025, 2, 28) },
        { true, 2024, 10, 31, QDate(2025, 1, 31) },
        { true, 2024, 12, 31, QDate(2025, 3, 31) },
        { true, 2024, 1, 31, QDate(2024, 4, 30) },
        { true, 2024, 9, 30, QDate(2024, 12, 30) },
        { true, 2024, 8, 31, QDate(2024, 11, 30) },
    };
    for (const auto &c : cases) {
        // Both helpers take a plain date and return local midnight of the new one, also when the
        // clocks change in between, as from 15 March to 15 April.
        const QDateTime got = c.quarter ? addOneQuarter(c.y, c.m, c.d) : addOneMonth(c.y, c.m, c.d);
        EXPECT_EQ(got, QDateTime(c.expected, QTime(0, 0), Qt::LocalTime))
            << (c.quarter ? "quarter " : "month ") << c.y << "-" << c.m << "-" << c.d << " gave "
            << got.toString(Qt::ISODate).toStdString();
    }
}

} // namespace
