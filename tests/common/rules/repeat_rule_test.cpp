/*
 * Checks which date a repeating task runs on next, given its JSON rule, its start date and the day
 * to look beyond. `nextRun` is driven by one large table, then swept over two years for monthly
 * rules to show that a valid day is always followed by another run. Workday rules also need a
 * `WorkdayCalendar`, whose reading of holiday data has its own test. An absent date can mean that
 * the rule never runs or that the calendar for the year is not there yet, and `waiting` tells
 * these apart.
 */
#include "common/rules/repeat_rule.h"

#include <gtest/gtest.h>

namespace {

using namespace RepeatRule;

// Values go in as JSON strings, the way most of the table writes them. Without values the array is
// still present but empty, which gives the yearly rule no run.
Json rule(const char *type, std::vector<const char *> values = {})
{
    Json v = Json::array();
    for (const char *x : values)
        v.push_back(x);
    return Json { { "type", type }, { "value", v } };
}

// 2025: National Day week off, with the Sunday before and the Saturday
// after as make-up working days.
Json calendar2025()
{
    // The days are single digits, so the fixed 0 in the pattern gives the two-digit form that the
    // calendar reads.
    Json cal = Json::object();
    for (int d = 1; d <= 8; ++d)
        cal[toStd(QStringLiteral("2025-10-0%1").arg(d))] = Json { { "holiday", true } };
    // False marks a working day even on a weekend; true marks a day off even in midweek. Days not
    // listed follow the ordinary week.
    cal["2025-09-28"] = Json { { "holiday", false } };
    cal["2025-10-11"] = Json { { "holiday", false } };
    cal["2025-05-01"] = Json { { "holiday", true }, { "name", "劳动节" } };
    return cal;
}

// One question to `nextRun` with its answer; the name is printed when the row fails.
struct NextCase {
    const char *name;
    // Monthly 31 skips shorter months, so 15 April leads to 31 May, and 32 is the month's last
    // day. 291 and 301 mean the 29th and 30th but fall back to the last day of a shorter February.
    // A yearly day past the month's end rolls over instead: 2-29 becomes 1 March in a common year
    // and 4-31 becomes 1 May, while 3-45 gives no date.
    Json repeat;
    // A start ahead of `after` is treated in two ways. Daily, weekly, step and workday rules first
    // run after it, so a daily start on 25 April runs on the 26th. Monthly and yearly rules may
    // run on the start itself when its day matches, as 15 June does for days 1 and 15.
    const char *start;
    // The result is later than this day, even when the day is itself a run: a weekly rule for
    // Wednesday asked on a Wednesday gives the one a week later.
    QDate after;
    // Step rules count from the start, not from `after`. With 3 days from 1 January the runs are
    // the 4th and the 7th, so asking on the 3rd gives the 4th and asking on the 4th gives the 7th.
    // A step of 0 counts as 1.
    std::optional<QDate> expected;
    // True when the rule is sound but the calendar for the needed year is absent, so asking again
    // later can give a date. A bad rule leaves it false.
    bool waiting = false;
};

} // namespace

// The dates the server bills a task on and the app's card shows.
TEST(RepeatRule, NextRunByRule)
{
    // Holds 2025 alone, so the workday rule asked on 31 December 2025 runs out of data and has to
    // wait.
    const WorkdayCalendar calendar(Json { { "2025", calendar2025() } });
    // For workdays, Friday 26 September leads to the make-up Sunday on the 28th, and 30 September
    // leads past the eight days off to 9 October.
    const NextCase cases[] = {
        { "daily, start past", rule("day"), "2024-01-01", QDate(2024, 4, 15), QDate(2024, 4, 16) },
        { "daily, start ahead", rule("day"), "2024-04-25", QDate(2024, 4, 15), QDate(2024, 4, 26) },
        { "daily, new year", rule("day"), "2024-01-01", QDate(2024, 12, 31), QDate(2025, 1, 1) },
        { "weekly 1,3,5 on a Wednesday", rule("week", { "1", "3", "5" }), "2024-01-01", QDate(2024, 4, 17),
            QDate(2024, 4, 19) },
        { "weekly 1,3,5 on a Friday", rule("week", { "1", "3", "5" }), "2024-01-01", QDate(2024, 4, 19),
            QDate(2024, 4, 22) },
        { "weekly 3 on a Wednesday", rule("week", { "3" }), "2024-01-01", QDate(2024, 4, 17),
            QDate(2024, 4, 24) },
        { "weekly over the new year", rule("week", { "2" }), "2024-01-01", QDate(2024, 12, 31),
            QDate(2025, 1, 7) },
        { "weekly start ahead on its weekday", rule("week", { "1" }), "2024-04-22", QDate(2024, 4, 17),
            QDate(2024, 4, 29) },
        { "weekly without a weekday", rule("week", { "9" }), "2024-01-01", QDate(2024, 4, 17), std::nullopt },
        { "monthly 31 in April", rule("month", { "31" }), "2024-01-01", QDate(2024, 4, 15),
            QDate(2024, 5, 31) },
        { "monthly 31 on 31 March", rule("month", { "31" }), "2024-01-01", QDate(2024, 3, 31),
            QDate(2024, 5, 31) },
        { "monthly 30 on 30 January", rule("month", { "30" }), "2024-01-01", QDate(2025, 1, 30),
            QDate(2025, 3, 30) },
        { "monthly 30 on 30 January, leap", rule("month", { "30" }), "2024-01-01", QDate(2024, 1, 30),
            QDate(2024, 3, 30) },
        { "monthly end, leap February", rule("month", { "32" }), "2024-01-01", QDate(2024, 2, 20),
            QDate(2024, 2, 29) },
        { "monthly end on the last day", rule("month", { "32" }), "2024-01-01", QDate(2024, 12, 31),
            QDate(2025, 1, 31) },
        { "monthly 29+ in a common February", rule("month", { "291" }), "2024-01-01", QDate(2025, 2, 10),
            QDate(2025, 2, 28) },
        { "monthly 29+ on its February day", rule("month", { "291" }), "2024-01-01", QDate(2025, 2, 28),
            QDate(2025, 3, 29) },
        { "monthly 30+ in February", rule("month", { "301" }), "2024-01-01", QDate(2025, 2, 10),
            QDate(2025, 2, 28) },
        { "monthly 30+ in a leap February", rule("month", { "301" }), "2024-01-01", QDate(2024, 2, 10),
            QDate(2024, 2, 29) },
        { "monthly start ahead is itself a run", rule("month", { "1", "15" }), "2024-06-15",
            QDate(2024, 6, 1), QDate(2024, 6, 15) },
        { "monthly start today", rule("month", { "1", "15" }), "2024-06-15", QDate(2024, 6, 15),
            QDate(2024, 7, 1) },
        { "monthly December to January", rule("month", { "5" }), "2024-01-01", QDate(2024, 12, 20),
            QDate(2025, 1, 5) },
        { "monthly values out of order", rule("month", { "20", "3" }), "2024-01-01", QDate(2024, 5, 10),
            QDate(2024, 5, 20) },
        { "monthly without a valid day", rule("month", { "0", "33", "x" }), "2024-01-01", QDate(2024, 5, 10),
            std::nullopt },
        { "yearly on its own day", rule("year", { "3-15" }), "2024-01-01", QDate(2025, 3, 15),
            QDate(2026, 3, 15) },
        { "yearly, two values", rule("year", { "3-15", "12-1" }), "2024-01-01", QDate(2025, 2, 1),
            QDate(2025, 3, 15) },
        { "yearly December to January", rule("year", { "1-1" }), "2024-01-01", QDate(2024, 12, 31),
            QDate(2025, 1, 1) },
        { "yearly 29 February of a common year", rule("year", { "2-29" }), "2024-01-01", QDate(2025, 1, 10),
            QDate(2025, 3, 1) },
        { "yearly 29 February, leap year next", rule("year", { "2-29" }), "2020-01-01", QDate(2023, 3, 1),
            QDate(2024, 2, 29) },
        { "yearly 31 April rolls to May", rule("year", { "4-31" }), "2024-01-01", QDate(2025, 4, 2),
            QDate(2025, 5, 1) },
        { "yearly start ahead is itself a run", rule("year", { "3-15" }), "2026-03-15", QDate(2025, 1, 1),
            QDate(2026, 3, 15) },
        { "yearly never before a start ahead", rule("year", { "3-15" }), "2025-06-01", QDate(2025, 1, 1),
            QDate(2026, 3, 15) },
        { "yearly from a start ahead", rule("year", { "3-15", "8-1" }), "2025-06-01", QDate(2025, 1, 1),
            QDate(2025, 8, 1) },
        { "yearly without values", rule("year"), "2024-01-01", QDate(2025, 1, 1), std::nullopt },
        { "every 3 days, the day after a run", rule("bystep", { "3" }), "2025-01-01", QDate(2025, 1, 3),
            QDate(2025, 1, 4) },
        { "every 3 days, on a run day", rule("bystep", { "3" }), "2025-01-01", QDate(2025, 1, 4),
            QDate(2025, 1, 7) },
        { "every 3 days, on the start", rule("bystep", { "3" }), "2025-01-01", QDate(2025, 1, 1),
            QDate(2025, 1, 4) },
        { "every 3 days, start ahead", rule("bystep", { "3" }), "2025-01-10", QDate(2025, 1, 4),
            QDate(2025, 1, 13) },
        { "every 0 days counts as 1", rule("bystep", { "0" }), "2025-01-01", QDate(2025, 1, 5),
            QDate(2025, 1, 6) },
        { "every day over spring forward", rule("bystep", { "1" }), "2024-03-01", QDate(2024, 4, 2),
            QDate(2024, 4, 3) },
        { "every day over fall back", rule("bystep", { "1" }), "2024-10-01", QDate(2024, 10, 28),
            QDate(2024, 10, 29) },
        { "every 7 days over the leap day", rule("bystep", { "7" }), "2024-02-22", QDate(2024, 2, 29),
            QDate(2024, 3, 7) },
        { "workday Friday to make-up Sunday", rule("workday"), "2025-01-01", QDate(2025, 9, 26),
            QDate(2025, 9, 28) },
        { "workday over the holiday week", rule("workday"), "2025-01-01", QDate(2025, 9, 30),
            QDate(2025, 10, 9) },
        { "workday ordinary Friday", rule("workday"), "2025-01-01", QDate(2025, 6, 6), QDate(2025, 6, 9) },
        { "workday, start ahead", rule("workday"), "2025-04-30", QDate(2025, 4, 1), QDate(2025, 5, 2) },
        // The card shows no date here; the server waits for the year instead of
        // losing its working days.
        { "workday, next year without calendar", rule("workday"), "2025-01-01", QDate(2025, 12, 31),
            std::nullopt, true },
        { "unknown type", rule("hour"), "2025-01-01", QDate(2025, 6, 6), std::nullopt },
        { "yearly day past any month", rule("year", { "3-45" }), "2024-01-01", QDate(2025, 1, 1),
            std::nullopt },
        { "numbers as JSON numbers", Json { { "type", "month" }, { "value", Json::array({ 15, 1.9 }) } },
            "2024-01-01", QDate(2024, 5, 10), QDate(2024, 5, 15) },
        { "single-digit start", rule("day"), "2024-1-5", QDate(2024, 1, 1), QDate(2024, 1, 6) },
        { "no type", Json::object(), "2025-01-01", QDate(2025, 6, 6), std::nullopt },
    };
    for (const NextCase &c : cases) {
        const std::optional<QDate> start = parseDate(QString::fromLatin1(c.start));
        // Ends the test on an unreadable start, since the next line dereferences it. The text goes
        // through `parseDate` so that the single-digit form 2024-1-5 is covered too.
        ASSERT_TRUE(start) << c.name;
        const NextRun next = nextRun(c.repeat, *start, c.after, calendar);
        EXPECT_EQ(next.date, c.expected) << c.name;
        // Compared apart from the date, because a rule that never runs and one that waits both
        // have no date.
        EXPECT_EQ(next.waiting, c.waiting) << c.name;
    }
}

TEST(RepeatRule, MonthlyValidDayAlwaysHasANextDate)
{
    // Every valid value, from every day of a leap and a common year.
    const WorkdayCalendar none;
    // Monthly rules are worked out without holiday data, so the calendar can stay empty.
    for (const char *value : { "1", "15", "28", "29", "30", "31", "32", "291", "301" }) {
        for (QDate d(2023, 1, 1); d <= QDate(2024, 12, 31); d = d.addDays(1)) {
            // The start in 2022 lies before every day tried, so it has no say in the result.
            const std::optional<QDate> next
                = nextRun(rule("month", { value }), QDate(2022, 1, 1), d, none).date;
            // Stops before the dereference below.
            ASSERT_TRUE(next.has_value()) << value << " from " << d.toString(Qt::ISODate).toStdString();
            EXPECT_GT(*next, d);
            // The longest gap comes from day 31 when a shorter month is skipped: 31 March to 31
            // May is 61 days.
            EXPECT_LE(d.daysTo(*next), 62);
        }
    }
}

TEST(RepeatRule, CalendarReadsOnlyWhatItCanTrust)
{
    WorkdayCalendar cal(
        Json { { "2025", calendar2025() }, { "2026", Json::object() }, { "x", calendar2025() } });
    EXPECT_TRUE(cal.holdsYear(2025));
    EXPECT_FALSE(cal.holdsYear(2026)) << "an empty year is no calendar";
    // The last of these entries is the one that counts. The first lacks the two-digit month and
    // day, the second belongs to another year, and the third has text where a yes or no is needed.
    cal.setYear(2027,
        Json { { "2027-1-4", Json { { "holiday", true } } }, { "2026-01-05", Json { { "holiday", true } } },
            { "2027-01-05", Json { { "holiday", "yes" } } },
            { "2027-01-06", Json { { "holiday", true } } } });
    const struct {
        QDate date;
        // No value means that the year is not held, which differs from a day off. So 5 January
        // 2026 has no answer: neither the empty year nor the stray entry given with 2027 creates
        // one.
        std::optional<bool> workday;
    } days[] = {
        { QDate(2025, 10, 1), false }, // a Wednesday off
        { QDate(2025, 9, 28), true }, // a make-up Sunday
        { QDate(2025, 9, 27), false }, // an unlisted Saturday
        { QDate(2025, 9, 29), true },
        { QDate(2026, 1, 5), std::nullopt },
        { QDate(2027, 1, 4), true }, // a key not in its written form is never read
        { QDate(2027, 1, 5), true }, // nor a "holiday" that is no yes or no
        { QDate(2027, 1, 6), false },
    };
    // 4 and 5 January 2027 are a Monday and a Tuesday, so with their entries passed over they
    // count as ordinary working days.
    for (const auto &d : days)
        EXPECT_EQ(cal.isWorkday(d.date), d.workday) << d.date.toString(Qt::ISODate).toStdString();
}

TEST(RepeatRule, StartDatesAndRuleTypes)
{
    // Single digits and surrounding spaces are accepted here, unlike in the calendar's keys.
    EXPECT_EQ(parseDate(QStringLiteral("2026-3-1")), QDate(2026, 3, 1));
    EXPECT_EQ(parseDate(QStringLiteral(" 2026-03-01 ")), QDate(2026, 3, 1));
    // An impossible day, a missing part, a year before 1970 and letters each give no date; 30
    // February is not moved to March.
    for (const char *bad : { "2026-02-30", "2026-03", "1969-12-31", "a-b-c", "" })
        EXPECT_EQ(parseDate(QString::fromLatin1(bad)), std::nullopt) << bad;
    for (const char *type : { "day", "week", "month", "year", "bystep", "workday" })
        EXPECT_TRUE(knownRule(QString::fromLatin1(type))) << type;
    // The same type gives no next date in the table above.
    EXPECT_FALSE(knownRule(QStringLiteral("hour")));
}
