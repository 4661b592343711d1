// The home activity loader over HTTP against the API stand-in: the two-hour
// store, the time window, dismissals and failures.
#include "../core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "bean/record_services.h"
#include "core/homeactive/home_activity_provider.h"
#include "support/scoped_clock.h"

namespace {

constexpr qint64 kNowMs = 1750000000000;
constexpr qint64 kNowS = kNowMs / 1000;

class HomeActivityProviderTest : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        ASSERT_TRUE(AccountManager::instance().onPreLogin(Json { { "id", uid.toStdString() } }, heldToken()));
        ASSERT_EQ(AccountManager::instance().getLoginUserId(), uid);
        RecordServices::instance().userInt = [](const QString &key) { return KV::getUserInt(key); };
        peer->addOperation(
            "active/home", [this](const PeerRequest &, const QString &) { return apiOk(served); });
    }
    void TearDown() override
    {
        HomeActivityProvider::instance().resetForTest();
        RecordServices::reset();
        AccountManager::resetForTest();
        SyncFixture::TearDown();
    }
    int requests() const { return int(server.requestsTo("/active/home").size()); }
    static Json activity(const char *id, qint64 start, qint64 end, bool force = false)
    {
        return Json { { "id", id }, { "title", "Spring offer" }, { "goto", "dvgoto://open_stat?year=2025" },
            { "start", start }, { "end", end }, { "force_show", force } };
    }
    static std::optional<QString> idOf(const std::optional<HomeActivity> &a)
    {
        return a ? a->id : std::nullopt;
    }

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
        KV::removeUser(HomeActivityProvider::kRefreshKey);
        served = c.served;
        const std::optional<HomeActivity> a = awaitTask(HomeActivityProvider::load());
        EXPECT_EQ(a.has_value(), c.shown) << c.name;
    }
}

TEST_F(HomeActivityProviderTest, AFetchIsKeptForTwoHoursAndDismissalsLast)
{
    served = activity("a1", kNowS - 10, kNowS + 100000);
    EXPECT_EQ(idOf(awaitTask(HomeActivityProvider::load())), QStringLiteral("a1"));
    EXPECT_EQ(requests(), 1);
    clock.clock->advanceMs(HomeActivityProvider::kRefreshMs);
    EXPECT_EQ(idOf(awaitTask(HomeActivityProvider::load())), QStringLiteral("a1"));
    EXPECT_EQ(requests(), 1) << "the stored activity within two hours asks nobody";

    KV::saveUserInt(HomeActivity::getRemoveKey(QStringLiteral("a1")), kNowMs);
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
    EXPECT_FALSE(KV::containsUserKey(HomeActivityProvider::kRefreshKey)) << "no refresh time after a failure";
    EXPECT_TRUE(toasts.isEmpty()) << "the failure is silent";

    served = Json::object();
    EXPECT_FALSE(awaitTask(HomeActivityProvider::load()));
    EXPECT_EQ(KV::getUserString(HomeActivityProvider::kActivityKey), QStringLiteral("null"));

    KV::saveUserString(HomeActivityProvider::kActivityKey, QStringLiteral("{not json"));
    EXPECT_FALSE(awaitTask(HomeActivityProvider::load()));
    EXPECT_EQ(requests(), 2);
}

TEST_F(HomeActivityProviderTest, ClosingRecordsTheDismissalAndLoadsAgain)
{
    served = activity("a1", kNowS - 10, kNowS + 100000);
    HomeActivityProvider &p = HomeActivityProvider::instance();
    p.resetForTest();
    p.watch();
    ASSERT_TRUE(pumpUntil([&] { return !p.loading() && p.value(); }));
    awaitTask(p.onClose(*p.value()));
    ASSERT_TRUE(pumpUntil([&] { return !p.loading(); }));
    EXPECT_FALSE(p.value());
    EXPECT_EQ(KV::getUserInt(HomeActivity::getRemoveKey(QStringLiteral("a1"))), kNowMs);
    p.resetForTest();
}

} // namespace
