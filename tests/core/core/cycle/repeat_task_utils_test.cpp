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

// The rule itself is checked in the shared tables; these are the app's
// part: today from the clock and the working days from the held calendar.
const NextCase kNextCases[] = {
    { "daily, start past", rule("day"), "2024-01-01", QDate(2024, 4, 15), QDate(2024, 4, 16) },
    { "monthly start today", rule("month", { "1", "15" }), "2024-06-15", QDate(2024, 6, 15),
        QDate(2024, 7, 1) },
    { "every day over spring forward", rule("bystep", { "1" }), "2024-03-01", QDate(2024, 4, 2),
        QDate(2024, 4, 3) },
    { "every day over fall back", rule("bystep", { "1" }), "2024-10-01", QDate(2024, 10, 28),
        QDate(2024, 10, 29) },
    { "workday Friday to make-up Sunday", rule("workday"), "2025-01-01", QDate(2025, 9, 26),
        QDate(2025, 9, 28) },
    { "workday over the holiday week", rule("workday"), "2025-01-01", QDate(2025, 9, 30),
        QDate(2025, 10, 9) },
    { "workday, next year without calendar", rule("workday"), "2025-01-01", QDate(2025, 12, 31),
        std::nullopt },
    { "start that is no date", rule("day"), "2025-13-01", QDate(2025, 6, 6), std::nullopt },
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
