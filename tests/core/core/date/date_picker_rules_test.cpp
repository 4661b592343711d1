/*
 * Checks the date picker's rules for its range, its quick-day chips and its month or year title.
 * Each test runs once in Berlin time and once in UTC, so day arithmetic in steps of 24 hours is
 * caught by the summer-time changes. The current moment is passed in where a rule needs it, which
 * keeps the results independent of the real clock.
 */
#include "bean/filter/date_filter.h"
#include "common/time/local_date.h"
#include "core/date/date_picker_rules.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

using DatePickerRules::clampToRange;
using DatePickerRules::defaultMaxDate;
using DatePickerRules::defaultMinDate;
using DatePickerRules::filterForTitleSegment;
using DatePickerRules::QuickDay;
using DatePickerRules::QuickItem;
using DatePickerRules::quickItems;
using DatePickerRules::titleSegmentOf;

namespace {
class DatePickerRulesZones : public ::testing::TestWithParam<const char *> {
protected:
    // Built with the fixture, so the zone is in place before a test body makes its first local
    // time.
    ScopedTimeZone zone { GetParam() };
};

// Reduces the chips to their dates in the order offered, leaving out the time of day, which is
// checked separately.
QList<QDate> offeredDays(const QList<QuickItem> &items)
{
    QList<QDate> days;
    for (const QuickItem &i : items)
        days << i.value.date();
    return days;
}

TEST_P(DatePickerRulesZones, DefaultRangeRunsFrom1990ToThirtyYearsAhead)
{
    EXPECT_EQ(defaultMinDate(), QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime));
    // Only the year counts: 2024 plus 30 gives 2054, and the end is that year's last day, not 1
    // June.
    EXPECT_EQ(defaultMaxDate(localDateTime(2024, 6, 1, 12)),
        QDateTime(QDate(2054, 12, 31), QTime(0, 0), Qt::LocalTime));
}

TEST_P(DatePickerRulesZones, ChosenValuesAreHeldInsideTheRange)
{
    // The two ends lie on Berlin's change days of 2024, at hours after the clock shift, so each
    // names exactly one moment.
    const QDateTime min = localDateTime(2024, 3, 31, 10, 0);
    const QDateTime max = localDateTime(2024, 10, 27, 18, 0);
    struct Case {
        QDateTime value;
        QDateTime held;
    };
    const Case cases[] = {
        { localDateTime(2024, 3, 31, 9, 59), min },
        { localDateTime(2024, 3, 31, 10, 1), localDateTime(2024, 3, 31, 10, 1) },
        { localDateTime(2024, 10, 27, 18, 0), max },
        { localDateTime(2024, 10, 28, 0, 0), max },
        { localDateTime(1989, 1, 1), min },
    };
    for (const Case &c : cases)
        EXPECT_EQ(clampToRange(c.value, min, max), c.held) << c.value.toString(Qt::ISODate).toStdString();

    // The default kind of end, a day at midnight, admits that whole day.
    const QDateTime dayEnd = localDateTime(2024, 10, 27);
    // 23:30 is later than the end's 00:00 but is kept. With the 18:00 end above, a later time is
    // cut back instead.
    EXPECT_EQ(
        clampToRange(localDateTime(2024, 10, 27, 23, 30), min, dayEnd), localDateTime(2024, 10, 27, 23, 30));
    // A value past the whole-day end falls back to that day's midnight, not to its last minute.
    EXPECT_EQ(clampToRange(localDateTime(2024, 10, 28, 0, 10), min, dayEnd), dayEnd);
}

TEST_P(DatePickerRulesZones, QuickDaysAreCalendarDaysInsideTheRange)
{
    // Just after midnight on the day after the spring change: 24 hours back
    // would land two calendar days back in Berlin.
    const QDateTime now = localDateTime(2024, 4, 1, 0, 30);
    // Supplies the time of day for the chips; its date, 20 March, must not influence which days
    // are offered.
    const QDateTime current = localDateTime(2024, 3, 20, 9, 15, 42);
    const QDateTime farMax = localDateTime(2054, 12, 31);
    struct Case {
        const char *what;
        QDateTime min, max;
        QList<QDate> days;
    };
    // With a minimum of 31 March 06:00, yesterday's chip would hold 09:15 and lie inside, yet it
    // is left out: the range is not tested with the chip's own time. The 00:30 of now lies before
    // 06:00. A maximum at midnight on 31 March still admits that day.
    const Case cases[] = {
        { "all three", defaultMinDate(), farMax, { { 2024, 4, 1 }, { 2024, 3, 31 }, { 2024, 3, 30 } } },
        { "min today at midnight", localDateTime(2024, 4, 1), farMax, { { 2024, 4, 1 } } },
        { "min yesterday at midnight", localDateTime(2024, 3, 31), farMax,
            { { 2024, 4, 1 }, { 2024, 3, 31 } } },
        { "min later than yesterday's moment", localDateTime(2024, 3, 31, 6), farMax, { { 2024, 4, 1 } } },
        { "max before today", defaultMinDate(), localDateTime(2024, 3, 31),
            { { 2024, 3, 31 }, { 2024, 3, 30 } } },
        { "min after today", localDateTime(2024, 5, 1), farMax, {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(offeredDays(quickItems(now, current, c.min, c.max)), c.days) << c.what;

    // The chip keeps the hour and minute of the value and drops its seconds.
    const QuickItem yesterday = quickItems(now, current, defaultMinDate(), farMax).at(1);
    // Index 1 is yesterday only because this range admits all three days; a day outside the range
    // is dropped and the later ones move up.
    EXPECT_EQ(yesterday.day, QuickDay::Yesterday);
    EXPECT_EQ(yesterday.value, localDateTime(2024, 3, 31, 9, 15, 0));
}

TEST_P(DatePickerRulesZones, TitleSegmentTurnsTheFilterIntoAMonthOrAYear)
{
    // July differs from the month filter's March and 2024 from both filters' years, so a 7 or a
    // 2024 in a result can only come from today.
    const QDate today(2024, 7, 15);
    const DateFilter year = DateFilter::newYearFilter(2021);
    const DateFilter month = DateFilter::newMonthFilter(2022, 3);
    const DateFilter all;
    EXPECT_EQ(titleSegmentOf(year), 1);
    EXPECT_EQ(titleSegmentOf(month), 0);
    EXPECT_EQ(titleSegmentOf(all), 0);
    struct Case {
        const char *what;
        DateFilter from;
        int segment;
        int year, month;
    };
    // The year stays with the filter if it has one. The month is taken from today even when the
    // filter names one: March 2022 becomes July 2022.
    const Case cases[] = {
        { "monthly of a year keeps the year, takes this month", year, 0, 2021, 7 },
        { "annual of a year", year, 1, 2021, -1 },
        { "annual of a month", month, 1, 2022, -1 },
        { "monthly of a month takes this month", month, 0, 2022, 7 },
        { "monthly of all time", all, 0, 2024, 7 },
        { "annual of all time", all, 1, 2024, -1 },
    };
    for (const Case &c : cases) {
        const DateFilter got = filterForTitleSegment(c.from, c.segment, today);
        EXPECT_EQ(got.year, c.year) << c.what;
        // Folds 0 and negative months into -1, so the test does not fix which of them stands for a
        // whole year.
        EXPECT_EQ(got.month <= 0 ? -1 : got.month, c.month) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, DatePickerRulesZones, ::testing::Values(kBerlinTz, "UTC0"));
} // namespace
