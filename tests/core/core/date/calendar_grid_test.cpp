#include "core/date/calendar_grid.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {
// Every calendar rule is checked in a zone with summer time and in one
// without: a rule that stepped days by 24 hours would break in the first.
class CalendarGridZones : public ::testing::TestWithParam<const char *> {
protected:
    ScopedTimeZone zone { GetParam() };
};

TEST_P(CalendarGridZones, WeekStartSettingPicksTheFirstColumn)
{
    struct Case {
        int setting;
        Qt::DayOfWeek start;
    };
    for (const Case c : { Case { 7, Qt::Sunday }, Case { 6, Qt::Saturday }, Case { 1, Qt::Monday },
             Case { 0, Qt::Monday }, Case { 3, Qt::Monday } }) {
        EXPECT_EQ(startOfWeekFromSetting(c.setting), c.start) << c.setting;
        EXPECT_EQ(weekdayOrder(c.start).first(), c.start);
        EXPECT_EQ(weekdayOrder(c.start).size(), 7);
    }
    EXPECT_EQ(weekdayOrder(Qt::Saturday).last(), Qt::Friday);
}

TEST_P(CalendarGridZones, MonthsSpanAsManyWeekRowsAsTheyNeed)
{
    struct Case {
        int year, month;
        Qt::DayOfWeek start;
        int leading, rows;
    };
    const Case cases[] = {
        { 2021, 2, Qt::Monday, 0, 4 }, // 28 days from a Monday
        { 2026, 2, Qt::Sunday, 0, 4 }, // 28 days from a Sunday
        { 2026, 2, Qt::Monday, 6, 5 },
        { 2024, 3, Qt::Monday, 4, 5 }, // 31 days from Friday; holds the summer-time Sunday
        { 2024, 3, Qt::Saturday, 6, 6 }, // 31 days from the week's last day
        { 2024, 3, Qt::Sunday, 5, 6 }, { 2024, 10, Qt::Monday, 1, 5 }, // back to winter time on the 27th
        { 2024, 2, Qt::Thursday, 0, 5 }, // leap February
    };
    for (const Case &c : cases) {
        const MonthGrid g = monthGrid(c.year, c.month, c.start);
        EXPECT_EQ(g.leading, c.leading) << c.year << "-" << c.month << " start " << c.start;
        EXPECT_EQ(g.rows, c.rows) << c.year << "-" << c.month << " start " << c.start;
        // The first cell after the blanks is the 1st; blanks stay empty.
        EXPECT_EQ(g.dayAt(0, c.leading), QDate(c.year, c.month, 1));
        if (c.leading > 0) {
            EXPECT_FALSE(g.dayAt(0, c.leading - 1).isValid());
        }
        const QDate last(c.year, c.month, QDate(c.year, c.month, 1).daysInMonth());
        const int cell = g.cellOf(last);
        EXPECT_EQ(g.dayAt(cell / 7, cell % 7), last);
        EXPECT_FALSE(g.dayAt(cell / 7, cell % 7 + 1).isValid());
        EXPECT_EQ(cell / 7, c.rows - 1);
    }
}

TEST_P(CalendarGridZones, EveryCellOfAMonthIsItsNextCalendarDay)
{
    // Across both summer-time changes the cells run day by day, never twice
    // the same date nor a skipped one.
    for (int month : { 3, 10 }) {
        const MonthGrid g = monthGrid(2024, month, Qt::Monday);
        QDate expected(2024, month, 1);
        for (int cell = g.leading; cell < g.leading + g.days; ++cell) {
            EXPECT_EQ(g.dayAt(cell / 7, cell % 7), expected);
            expected = expected.addDays(1);
        }
        EXPECT_EQ(g.cellOf(QDate(2024, month + 1, 1)), -1);
    }
}

TEST_P(CalendarGridZones, RangeIncludesBothEndsAndWheelMonthsStayInside)
{
    const QDate min(2024, 5, 10);
    const QDate max(2026, 8, 20);
    struct DayCase {
        QDate day;
        bool in;
    };
    for (const DayCase c : { DayCase { { 2024, 5, 9 }, false }, DayCase { { 2024, 5, 10 }, true },
             DayCase { { 2026, 8, 20 }, true }, DayCase { { 2026, 8, 21 }, false }, DayCase { {}, false } })
        EXPECT_EQ(inDayRange(c.day, min, max), c.in) << c.day.toString(Qt::ISODate).toStdString();

    struct MonthCase {
        int year, month, held;
    };
    for (const MonthCase c : { MonthCase { 2024, 1, 5 }, MonthCase { 2024, 5, 5 }, MonthCase { 2024, 12, 12 },
             MonthCase { 2025, 1, 1 }, MonthCase { 2026, 12, 8 }, MonthCase { 2026, 3, 3 } })
        EXPECT_EQ(clampMonthForYear(c.year, c.month, min, max), c.held) << c.year << "-" << c.month;
}

TEST_P(CalendarGridZones, MonthStepsAndShorterMonthsKeepTheDayInside)
{
    EXPECT_EQ(firstOfMonthAfter(QDate(2024, 1, 31), -1), QDate(2023, 12, 1));
    EXPECT_EQ(firstOfMonthAfter(QDate(2024, 12, 15), 1), QDate(2025, 1, 1));
    EXPECT_EQ(monthsBetween(QDate(2023, 11, 30), QDate(2024, 2, 1)), 3);
    struct Case {
        int year, month, day;
        QDate held;
    };
    for (const Case &c : { Case { 2025, 2, 31, { 2025, 2, 28 } }, Case { 2024, 2, 31, { 2024, 2, 29 } },
             Case { 2025, 4, 31, { 2025, 4, 30 } }, Case { 2025, 3, 31, { 2025, 3, 31 } },
             Case { 2025, 13, 5, { 2026, 1, 5 } } })
        EXPECT_EQ(dateWithDayHeld(c.year, c.month, c.day), c.held) << c.month << "/" << c.day;
}

INSTANTIATE_TEST_SUITE_P(Zones, CalendarGridZones, ::testing::Values(kBerlinTz, "UTC0"));
} // namespace
