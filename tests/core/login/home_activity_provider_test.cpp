// The home activity loader over HTTP against the API stand-in: the two-hour
// store, the time window, dismissals and failures.
#include "../core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "common/records/record_services.h"
#include "core/homeactive/home_activity_provider.h"
#include "core/startup/service_wiring.h"
#include "support/scoped_clock.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Falls on 15 June 2025, outside the season of the year report, so tests that stay at this time
// see only what the server or the store gives.
constexpr qint64 kNowMs = 1750000000000;
// Activity windows are in seconds, while the clock and the dismissal times are in milliseconds.
constexpr qint64 kNowS = kNowMs / 1000;

class HomeActivityProviderTest : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        ASSERT_TRUE(AccountManager::instance().onPreLogin(Json { { "id", uid.toStdString() } }, heldToken()));
        ASSERT_EQ(AccountManager::instance().getLoginUserId(), uid);
        // Sends these lookups to the same per-user store that the tests write with
        // KV::saveUserInt, so a dismissal saved by a test is seen by code asking through
        // RecordServices.
        RecordServices::instance().userInt = [](const QString &key) { return KV::getUserInt(key); };
        // The built-in cards read their texts as the shipped wiring gives them.
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        peer->addOperation(
            "active/home", [this](const PeerRequest &, const QString &) { return apiOk(served); });
    }
    void TearDown() override
    {
        // The provider and the services are singletons that outlive a test, so each is put back
        // here, before the base fixture goes down.
        HomeActivityProvider::instance().resetForTest();
        RecordServices::reset();
        AccountManager::resetForTest();
        SyncFixture::TearDown();
    }
    // Counts from the start of the test, failed requests included.
    int requests() const { return int(server.requestsTo("/active/home").size()); }
    static Json activity(const char *id, qint64 start, qint64 end, bool force = false)
    {
        return Json { { "id", id }, { "title", "Spring offer" }, { "goto", "dvgoto://open_stat?year=2025" },
            { "start", start }, { "end", end }, { "force_show", force } };
    }
    // Treats "no activity" and "an activity without an id" alike; tests that must tell them apart
    // check the optional itself.
    static std::optional<QString> idOf(const std::optional<HomeActivity> &a)
    {
        return a ? a->id : std::nullopt;
    }

    // Members are built before SetUp runs, so the sign-in already happens at the manual time.
    ScopedManualClock clock { kNowMs };
    Json served = Json::object();
};

TEST_F(HomeActivityProviderTest, WindowAndForceShowDecideWhatIsOffered)
{
    struct Case {
        const char *name;
        Json served;
        bool shown;
    };
    // The start second itself belongs to the window. "a4" has a window long past and shows only
    // because it is forced, whereas "a5" has no window and a force_show that is a text, not a
    // boolean. "a6" shows that forcing does not make up for a missing link.
    const Case cases[] = {
        { "inside", activity("a1", kNowS - 10, kNowS + 10), true },
        { "starts this second", activity("a2", kNowS, kNowS + 10), true },
        { "ended a second ago", activity("a3", kNowS - 100, kNowS - 1), false },
        { "forced outside its window", activity("a4", 0, 1, true), true },
        { "force_show as text does not force",
            Json { { "id", "a5" }, { "title", "t" }, { "goto", "g" }, { "force_show", "true" } }, false },
        { "no link", Json { { "id", "a6" }, { "title", "t" }, { "force_show", true } }, false },
    };
    for (const Case &c : cases) {
        // Without a refresh time the next load must ask the server; otherwise every row would be
        // answered from the activity stored by the first.
        KV::removeUser(HomeActivityProvider::kRefreshKey);
        served = c.served;
        const std::optional<HomeActivity> a = awaitTask(HomeActivityProvider::load());
        EXPECT_EQ(a.has_value(), c.shown) << c.name;
    }
}

TEST_F(HomeActivityProviderTest, AFetchIsKeptForTwoHoursAndDismissalsLast)
{
    // The window stays open for 100000 seconds, nearly 28 hours, so passing the two hours cannot
    // end it and hide the activity for another reason.
    served = activity("a1", kNowS - 10, kNowS + 100000);
    EXPECT_EQ(idOf(awaitTask(HomeActivityProvider::load())), QStringLiteral("a1"));
    EXPECT_EQ(requests(), 1);
    // Lands exactly on the limit, which still counts as fresh. The single millisecond added
    // further down is what makes the next load fetch.
    clock.clock->advanceMs(HomeActivityProvider::kRefreshMs);
    EXPECT_EQ(idOf(awaitTask(HomeActivityProvider::load())), QStringLiteral("a1"));
    EXPECT_EQ(requests(), 1) << "the stored activity within two hours asks nobody";

    KV::saveUserInt(HomeActivity::getRemoveKey(QStringLiteral("a1")), kNowMs);
    // The stored copy of "a1" is still fresh, so the dismissal is applied when reading the store,
    // not only after a fetch.
    EXPECT_FALSE(awaitTask(HomeActivityProvider::load()));
    clock.clock->advanceMs(1);
    served = activity("b2", kNowS - 10, kNowS + 100000);
    EXPECT_EQ(idOf(awaitTask(HomeActivityProvider::load())), QStringLiteral("b2"))
        << "another id still comes";
    EXPECT_EQ(requests(), 2);
}

TEST_F(HomeActivityProviderTest, FailuresAndBadStoredTextGiveNothing)
{
    peer->failNext("active/home", ApiFault::EmptyMessage, 1, 500);
    EXPECT_FALSE(awaitTask(HomeActivityProvider::load()));
    // With no refresh time kept, the next load asks again at once instead of waiting two hours
    // after a failure.
    EXPECT_FALSE(KV::containsUserKey(HomeActivityProvider::kRefreshKey)) << "no refresh time after a failure";
    EXPECT_TRUE(toasts.isEmpty()) << "the failure is silent";

    served = Json::object();
    EXPECT_FALSE(awaitTask(HomeActivityProvider::load()));
    // An answer without an activity is stored too, as the text "null", so it counts as a fetch.
    EXPECT_EQ(KV::getUserString(HomeActivityProvider::kActivityKey), QStringLiteral("null"));

    KV::saveUserString(HomeActivityProvider::kActivityKey, QStringLiteral("{not json"));
    EXPECT_FALSE(awaitTask(HomeActivityProvider::load()));
    // One request failed and one came back empty. The unreadable stored text led to no third
    // request, as the refresh time was still valid.
    EXPECT_EQ(requests(), 2);
}

TEST_F(HomeActivityProviderTest, ClosingRecordsTheDismissalAndLoadsAgain)
{
    served = activity("a1", kNowS - 10, kNowS + 100000);
    HomeActivityProvider &p = HomeActivityProvider::instance();
    p.resetForTest();
    p.watch();
    // Waits for both conditions, since a provider that is not loading may still have no value.
    ASSERT_TRUE(pumpUntil([&] { return !p.loading() && p.value(); }));
    awaitTask(p.onClose(*p.value()));
    ASSERT_TRUE(pumpUntil([&] { return !p.loading(); }));
    EXPECT_FALSE(p.value());
    EXPECT_EQ(KV::getUserInt(HomeActivity::getRemoveKey(QStringLiteral("a1"))), kNowMs);
    p.resetForTest();
}

TEST_F(HomeActivityProviderTest, TheYearReportIsOfferedAtTheTurnOfTheYear)
{
    struct Case {
        QDate today;
        std::optional<int> year;
    };
    // The offer runs from 21 December to the end of February and names the year that is ending or
    // has just ended: 1 January 2026 still gives 2025.
    const Case cases[] = {
        { QDate(2025, 12, 20), std::nullopt },
        { QDate(2025, 12, 21), 2025 },
        { QDate(2025, 12, 31), 2025 },
        { QDate(2026, 1, 1), 2025 },
        { QDate(2026, 2, 28), 2025 },
        { QDate(2026, 3, 1), std::nullopt },
        { QDate(2025, 6, 15), std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(HomeActivityProvider::yearReportToOffer(QDateTime(c.today, QTime(12, 0))), c.year)
            << c.today.toString(Qt::ISODate).toStdString();
}

TEST_F(HomeActivityProviderTest, WithoutAServerActivityTheYearReportTakesTheCard)
{
    clock.clock->setMs(QDateTime(QDate(2025, 12, 22), QTime(12, 0)).toMSecsSinceEpoch());
    // The window has to be worked out from the moved clock; one built on kNowS would have ended
    // back in June.
    const qint64 nowS = clock.clock->nowMs() / 1000;

    // The server's own activity comes first.
    served = activity("a1", nowS - 10, nowS + 100000);
    EXPECT_EQ(idOf(awaitTask(HomeActivityProvider::load())), QStringLiteral("a1"));

    // Without one, the built-in year report for this year.
    KV::removeUser(HomeActivityProvider::kRefreshKey);
    // An empty answer leaves the card free for the built-in report.
    served = Json::object();
    const std::optional<HomeActivity> card = awaitTask(HomeActivityProvider::load());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->id, QStringLiteral("year_stat_card5"));
    ASSERT_TRUE(card->title);
    EXPECT_EQ(*card->title,
        QStringLiteral("2025 ") + ServiceWiring::messageText(QStringLiteral("share_card_title_year")));
    ASSERT_TRUE(card->gotoLink);
    const QUrl link(*card->gotoLink);
    EXPECT_EQ(link.scheme(), QStringLiteral("dvgoto"));
    EXPECT_EQ(link.path(), QStringLiteral("/open_stat"));
    EXPECT_EQ(QUrlQuery(link).queryItemValue(QStringLiteral("year")), QStringLiteral("2025"));

    // Dismissed, it does not come back, and nothing takes its place here.
    KV::saveUserInt(HomeActivity::getRemoveKey(QStringLiteral("year_stat_card5")), clock.clock->nowMs());
    EXPECT_FALSE(awaitTask(HomeActivityProvider::load()));

    // A failed fetch still offers the built-in card; a missing stored text
    // within the two hours offers nothing at all.
    KV::removeUser(HomeActivity::getRemoveKey(QStringLiteral("year_stat_card5")));
    KV::removeUser(HomeActivityProvider::kRefreshKey);
    peer->failNext("active/home", ApiFault::EmptyMessage, 1, 500);
    EXPECT_EQ(idOf(awaitTask(HomeActivityProvider::load())), QStringLiteral("year_stat_card5"));
    // Set by hand because the failed fetch before it leaves no refresh time. The store now looks
    // fresh while its text is gone, which is not the same as a stored "null".
    KV::saveUserInt(HomeActivityProvider::kRefreshKey, clock.clock->nowMs());
    KV::removeUser(HomeActivityProvider::kActivityKey);
    EXPECT_FALSE(awaitTask(HomeActivityProvider::load()));
}

} // namespace
