#include "core/cycle/repeattask/repeat_task_utils.h"

#include "common/time/local_date.h"
#include "core/cycle/repeattask/holiday_calendar_helper.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "support/await.h"
#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"
#include "utils/date_utils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

RepeatConfig rule(const char *type, QStringList values = {})
{
    RepeatConfig r;
    r.type = QString::fromLatin1(type);
    r.value = std::move(values);
    return r;
}

// 2025: National Day week off, with the Sunday before and the Saturday
// after as make-up working days.
Json calendar2025()
{
    Json cal = Json::object();
    for (int d = 1; d <= 8; ++d)
        cal[toStd(QStringLiteral("2025-10-0%1").arg(d))] = Json { { "holiday", true } };
    cal["2025-09-28"] = Json { { "holiday", false } };
    cal["2025-10-11"] = Json { { "holiday", false } };
    cal["2025-05-01"] = Json { { "holiday", true }, { "name", "劳动节" } };
    return cal;
}

class RepeatTaskUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S::load(AppLocale::of("en", QStringLiteral("US")));
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        HolidayCalendarHelper::resetForTest();
        KV::saveSysString(QStringLiteral("holiday_calendar_2025"), dumpJsonText(calendar2025()));
        // From the store, so no request is made.
        ASSERT_TRUE(awaitTask(HolidayCalendarHelper::syncYearsIfNeeded({ 2025 })));
    }
    void TearDown() override
    {
        HolidayCalendarHelper::resetForTest();
        KV::resetForTest();
    }
    QTemporaryDir dir;
};

struct NextCase {
    const char *name;
    RepeatConfig repeat;
    const char *start;
    QDate today;
    std::optional<QDate> expected;
};

const NextCase kNextCases[] = {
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
    { "monthly 31 in April", rule("month", { "31" }), "2024-01-01", QDate(2024, 4, 15), QDate(2024, 5, 31) },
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
    { "monthly start ahead is itself a run", rule("month", { "1", "15" }), "2024-06-15", QDate(2024, 6, 1),
        QDate(2024, 6, 15) },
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
    { "workday, next year without calendar", rule("workday"), "2025-01-01", QDate(2025, 12, 31),
        std::nullopt },
    { "unknown type", rule("hour"), "2025-01-01", QDate(2025, 6, 6), std::nullopt },
};

// The same answers in a zone with daylight saving and in one without, just
// after midnight and just before the next.
TEST_F(RepeatTaskUtilsTest, NextRunDateByRule)
{
    for (const char *zone : { kBerlinTz, "CST-8" }) {
        ScopedTimeZone tz(zone);
        for (const NextCase &c : kNextCases) {
            for (int hour : { 0, 23 }) {
                const QDate t = c.today;
                ScopedManualClock clock(localSeconds(t.year(), t.month(), t.day(), hour, 30) * 1000);
                EXPECT_EQ(getNextRepeatTime(c.repeat, QString::fromLatin1(c.start)), c.expected)
                    << c.name << " in " << zone << " at " << hour << ":30";
            }
        }
    }
}

TEST_F(RepeatTaskUtilsTest, MonthlyValidDayAlwaysHasANextDate)
{
    // Every valid value, from every day of a leap and a common year.
    for (int value : { 1, 15, 28, 29, 30, 31, 32, 291, 301 }) {
        for (QDate d(2023, 1, 1); d <= QDate(2024, 12, 31); d = d.addDays(1)) {
            const std::optional<QDate> next = _getNextRepeatTimeForMonth(d, { value }, false);
            ASSERT_TRUE(next.has_value()) << value << " from " << d.toString(Qt::ISODate).toStdString();
            EXPECT_GT(*next, d);
            EXPECT_LE(d.daysTo(*next), 62);
        }
    }
}

TEST_F(RepeatTaskUtilsTest, Descriptions)
{
    const QStringList weeks = getWeeks();
    const struct {
        RepeatConfig repeat;
        QString expected;
    } cases[] = {
        { rule("month", { "1", "15", "32" }), QStringLiteral("Monthly(1,15,End of Month)") },
        { rule("month", { "291", "301", "07" }), QStringLiteral("Monthly(29+,30+,7)") },
        { rule("week", { "1", "3", "5" }),
            QStringLiteral("Weekly(%1,%2,%3)").arg(weeks[0], weeks[2], weeks[4]) },
        { rule("week", { "7", "8" }), QStringLiteral("Weekly(%1,8)").arg(weeks[6]) },
        { rule("year", { "3-15", "12-1" }), QStringLiteral("Yearly(3-15,12-1)") },
        { rule("bystep", { "7" }), QStringLiteral("Every 7 Days") },
        { rule("workday", { "1" }), QStringLiteral("Legal Workday") },
        { rule("day"), QStringLiteral("Daily") },
        { rule("month"), QStringLiteral("Monthly") },
        { rule("hour"), QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(getRepeatDescription(c.repeat), c.expected) << c.repeat.type.toStdString();
}

TEST_F(RepeatTaskUtilsTest, EndTexts)
{
    auto end = [](int count, std::optional<QString> date) {
        RepeatEnd e;
        e.count = count;
        e.date = std::move(date);
        return std::optional<RepeatEnd>(e);
    };
    const struct {
        const char *name;
        std::optional<RepeatEnd> end;
        QString expected;
    } cases[] = {
        { "no end", std::nullopt, QStringLiteral("Never End") },
        { "count wins over date", end(12, QStringLiteral("2025-12-31")),
            QStringLiteral("End after  12  executions.") },
        { "by date", end(-1, QStringLiteral("2025-12-31")), QStringLiteral("End by  2025-12-31 ") },
        { "neither", end(0, QString()), QStringLiteral("Not Supported") },
        { "no date at all", end(0, std::nullopt), QStringLiteral("Not Supported") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(getRepeatEnd(c.end), c.expected) << c.name;
}

} // namespace
