/*
 * Tests the helper that fetches holiday calendars by year, keeps them in the KV store and answers
 * which dates are working days. A sync asks the server only for years without a usable calendar,
 * and later questions are answered from what is held. A date listed in the calendar follows its
 * entry, other dates follow the normal week, and a year without a calendar has no working days.
 * Calendars live both in memory and in the store, so some tests reset the helper to make it read
 * the store again.
 */
#include "core/cycle/repeattask/holiday_calendar_helper.h"

#include "common/time/local_date.h"
#include "core/kv/kv.h"
#include "peer/holiday_peer.h"
#include "support/api_fixture.h"
#include "support/scoped_clock.h"

#include <QTemporaryDir>

namespace {

// True marks a day off, false a make-up working day.
Json day(bool holiday)
{
    return Json { { "holiday", holiday } };
}

class HolidayCalendarHelperTest : public ApiFixture {
protected:
    void SetUp() override
    {
        // Must come first, as the holiday peer below is built on the fixture's peer.
        ApiFixture::SetUp();
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        HolidayCalendarHelper::resetForTest();
        holidays = std::make_unique<HolidayPeer>(*peer);
        holidays->put(2025, Json { { "2025-10-01", day(true) }, { "2025-09-28", day(false) } });
        holidays->put(2026, Json { { "2026-01-01", day(true) } });
    }
    void TearDown() override
    {
        HolidayCalendarHelper::resetForTest();
        KV::resetForTest();
        // Released before the base fixture, since it was built on that fixture's peer.
        holidays.reset();
        ApiFixture::TearDown();
    }
    // There is one key per year, so a year can be missing while others are held.
    static std::optional<QString> stored(int year)
    {
        return KV::getSysString(QStringLiteral("holiday_calendar_%1").arg(year));
    }
    bool sync(QList<int> years)
    {
        return awaitTask(HolidayCalendarHelper::syncYearsIfNeeded(std::move(years)));
    }

    QTemporaryDir dir;
    std::unique_ptr<HolidayPeer> holidays;
};

TEST_F(HolidayCalendarHelperTest, MissingYearsAreFetchedOnceAndKept)
{
    signIn();
    EXPECT_FALSE(HolidayCalendarHelper::isLegalWorkday(QDate(2025, 9, 29))) << "no calendar, no working day";

    EXPECT_TRUE(sync({ 2025, 2026 }));
    // Both years travel in a single request, joined by a comma.
    EXPECT_EQ(holidays->requests(), QStringList { QStringLiteral("2025,2026") });
    const PeerRequest r = last("repeat_task/holidays");
    EXPECT_EQ(fieldNames(r).mid(0, 2), (QStringList { QStringLiteral("uid"), QStringLiteral("years") }));
    EXPECT_EQ(r.formField(QStringLiteral("years")), QStringLiteral("2025,2026"));
    EXPECT_EQ(r.formField(QStringLiteral("uid")), heldUser());

    EXPECT_TRUE(sync({ 2025, 2026 }));
    EXPECT_EQ(holidays->requests().size(), 1) << "a held year is not fetched again";
    ASSERT_TRUE(stored(2025).has_value());
    EXPECT_EQ(parseJsonOrDiscarded(*stored(2025)),
        (Json { { "2025-10-01", day(true) }, { "2025-09-28", day(false) } }));

    const struct {
        QDate date;
        bool workday;
    } days[] = {
        { QDate(2025, 10, 1), false }, // a Wednesday off
        { QDate(2025, 9, 28), true }, // a make-up Sunday
        { QDate(2025, 9, 27), false }, // an unlisted Saturday
        { QDate(2025, 9, 29), true }, { QDate(2026, 1, 1), false }, { QDate(2026, 1, 2), true },
        { QDate(2027, 1, 4), false }, // a Monday of a year without calendar
    };
    for (const auto &d : days)
        EXPECT_EQ(HolidayCalendarHelper::isLegalWorkday(d.date), d.workday)
            << d.date.toString(Qt::ISODate).toStdString();
    // The search starts after the given date: 6 June 2025 is a working Friday, yet the answer is
    // Monday the 9th. From 26 September it skips Saturday and stops at the make-up Sunday. From 31
    // December it crosses into 2026 and passes the holiday on 1 January. From the end of 2026 it
    // finds nothing, as 2027 has no calendar.
    EXPECT_EQ(HolidayCalendarHelper::getNextLegalWorkday(QDate(2025, 6, 6)), QDate(2025, 6, 9));
    EXPECT_EQ(HolidayCalendarHelper::getNextLegalWorkday(QDate(2025, 9, 26)), QDate(2025, 9, 28));
    EXPECT_EQ(HolidayCalendarHelper::getNextLegalWorkday(QDate(2025, 12, 31)), QDate(2026, 1, 2));
    EXPECT_EQ(HolidayCalendarHelper::getNextLegalWorkday(QDate(2026, 12, 31)), std::nullopt);
}

TEST_F(HolidayCalendarHelperTest, StoredYearsAreNeverRefetched)
{
    // This calendar differs from the server's, so the answers show which one is in use: after the
    // weekend of 7 and 8 June, Monday the 9th is off and the 10th is next.
    KV::saveSysString(
        QStringLiteral("holiday_calendar_2025"), QStringLiteral(R"({"2025-06-09":{"holiday":true}})"));
    EXPECT_TRUE(sync({ 2025 }));
    EXPECT_TRUE(holidays->requests().isEmpty());
    EXPECT_FALSE(HolidayCalendarHelper::isLegalWorkday(QDate(2025, 6, 9))) << "the stored calendar is used";
    EXPECT_EQ(HolidayCalendarHelper::getNextLegalWorkday(QDate(2025, 6, 6)), QDate(2025, 6, 10));
}

TEST_F(HolidayCalendarHelperTest, UnusableStoredYearsCountAsMissing)
{
    for (const char *text : { "{}", "not json", "[1,2]", "" }) {
        // Drops the calendar fetched in the previous round; otherwise the year would still be held
        // and the bad text never looked at.
        HolidayCalendarHelper::resetForTest();
        KV::saveSysString(QStringLiteral("holiday_calendar_2025"), QString::fromLatin1(text));
        const qsizetype before = holidays->requests().size();
        EXPECT_TRUE(sync({ 2025 })) << text;
        EXPECT_EQ(holidays->requests().size(), before + 1) << text;
        // Both dates need the server's entries, as the plain week would give the opposite answers.
        EXPECT_FALSE(HolidayCalendarHelper::isLegalWorkday(QDate(2025, 10, 1))) << text;
        EXPECT_TRUE(HolidayCalendarHelper::isLegalWorkday(QDate(2025, 9, 28))) << text;
    }
}

TEST_F(HolidayCalendarHelperTest, YearsTheReplyLacksStayMissing)
{
    // Signed out: the request goes out with an empty "uid".
    EXPECT_TRUE(sync({ 2025, 2030 }));
    EXPECT_EQ(last("repeat_task/holidays").formField(QStringLiteral("uid")), QString());
    EXPECT_TRUE(stored(2025).has_value());
    EXPECT_FALSE(stored(2030).has_value());

    // An empty calendar from the server is kept but still counts as missing.
    holidays->put(2031, Json::object());
    // 2025 is held by now, so only the other two years are requested.
    EXPECT_TRUE(sync({ 2025, 2030, 2031 }));
    EXPECT_EQ(holidays->requests().last(), QStringLiteral("2030,2031"));
    EXPECT_TRUE(sync({ 2031 }));
    EXPECT_EQ(holidays->requests().last(), QStringLiteral("2031"));
}

TEST_F(HolidayCalendarHelperTest, AFailedFetchStoresNothingAndIsTriedAgain)
{
    signIn();
    // The failures come from different levels: an error reply from the API, a reply without data,
    // and a failed HTTP request.
    const struct {
        const char *name;
        std::function<void()> fail;
    } faults[] = {
        { "server error",
            [this] { peer->failNext("/repeat_task/holidays", ApiFault::EmptyMessage, 1, 500); } },
        { "no data", [this] { peer->failNext("/repeat_task/holidays", ApiFault::NoData); } },
        { "http 500", [this] { server.setFault("/repeat_task/holidays", PeerFault::Http500, 1); } },
    };
    for (const auto &f : faults) {
        HolidayCalendarHelper::resetForTest();
        f.fail();
        EXPECT_FALSE(sync({ 2025 })) << f.name;
        EXPECT_FALSE(stored(2025).has_value()) << f.name;
        // This is an ordinary Monday, so the answer is false only because no calendar is held.
        EXPECT_FALSE(HolidayCalendarHelper::isLegalWorkday(QDate(2025, 9, 29))) << f.name;
    }
    // The faults are used up, so the same call now succeeds; a failure does not block later tries.
    EXPECT_TRUE(sync({ 2025 }));
    EXPECT_TRUE(HolidayCalendarHelper::isLegalWorkday(QDate(2025, 9, 29)));
    EXPECT_TRUE(stored(2025).has_value());
}

TEST_F(HolidayCalendarHelperTest, YearsForTheTaskList)
{
    EXPECT_EQ(HolidayCalendarHelper::getYearsForRepeatTaskList(QDate(2025, 11, 30)), QList<int> { 2025 });
    // From 1 December the following year is included, so that dates just past New Year can be
    // answered.
    EXPECT_EQ(
        HolidayCalendarHelper::getYearsForRepeatTaskList(QDate(2025, 12, 1)), (QList<int> { 2025, 2026 }));
    // Without an argument the date comes from the clock, here one minute before the local year
    // ends.
    ScopedManualClock clock(localSeconds(2025, 12, 31, 23, 59) * 1000);
    EXPECT_EQ(HolidayCalendarHelper::getYearsForRepeatTaskList(), (QList<int> { 2025, 2026 }));
    EXPECT_TRUE(awaitTask(HolidayCalendarHelper::syncForRepeatTaskList()));
    EXPECT_EQ(holidays->requests(), QStringList { QStringLiteral("2025,2026") });
}

} // namespace
