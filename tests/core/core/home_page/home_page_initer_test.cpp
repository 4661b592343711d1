#include "core/home_page/home_page_initer.h"

#include "account/account_manager.h"
#include "core/config/api_configs.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "support/api_fixture.h"

#include <QTemporaryDir>

namespace {

// The client-configuration refresh against the API stand-in, over a fresh
// settings store and a manual clock.
class ClientConfigRefreshTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::init();
        // The held user record is stored enciphered.
        KV::setCipher([](const QString &p) { return p; }, [](const QString &c) { return c; });
        UserApiConfigs::resetForTest();
        ApiConfigs::resetForTest();
        clock = std::make_shared<ManualClock>(kStart);
        Clock::setInstance(clock);
    }
    void TearDown() override
    {
        AccountManager::resetForTest();
        UserApiConfigs::resetForTest();
        ApiConfigs::resetForTest();
        KV::resetForTest();
        KV::clearHooksForTest();
        ApiFixture::TearDown();
    }
    int calls() const { return int(server.requestsTo("/client/init").size()); }
    void refresh() { awaitTask(HomePageIniter::refreshClientConfigs()); }
    // client/init answers `data` for every signed-in caller.
    void answer(Json data)
    {
        peer->addOperation(
            "client/init", [data](const PeerRequest &, const QString &) { return apiOk(data); });
    }

    static constexpr qint64 kStart = 1'700'000'000'000;
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock;
};

TEST_F(ClientConfigRefreshTest, AReplyThatComesAfterSignOutKeepsOnlyTheAppsOwnConfigs)
{
    const QString amy = signIn();
    answer(Json { { "configs", { { "version", 9 } } },
        { "userinfo", { { "id", amy.toStdString() }, { "name", "Amy Lee" } } },
        { "userconfigs", { { "tagon", 1 } } } });
    QCoro::Task<> refreshing = HomePageIniter::refreshClientConfigs();
    signOutLocally(); // while the request is on its way
    awaitTask(std::move(refreshing));
    ASSERT_EQ(calls(), 1);
    EXPECT_EQ(KV::getSysInt(HomePageIniter::kConfigVersionKey), 9);
    EXPECT_FALSE(AccountManager::instance().user()) << "the signed-out user's record came back";
    EXPECT_FALSE(UserApiConfigs::isTagEnabled());
    EXPECT_TRUE(KV::getSysBool(HomePageIniter::kInstalledKey, false));
}

TEST_F(ClientConfigRefreshTest, StoresWhatTheServerSendsAndWaitsFourHoursPerUser)
{
    const QString amy = signIn();
    answer(Json { { "configs", { { "version", 9 }, { "crashkit_enable", 0 } } },
        { "userinfo", { { "id", amy.toStdString() }, { "name", "Amy Lee" } } },
        { "userconfigs", { { "tagon", 1 } } } });
    refresh();
    ASSERT_EQ(calls(), 1);
    EXPECT_EQ(last("client/init").formField("newinstall"), "1");
    EXPECT_EQ(last("client/init").formField("v"), "-1");
    EXPECT_EQ(KV::getSysInt(HomePageIniter::kConfigVersionKey), 9);
    EXPECT_FALSE(ApiConfigs::getBool());
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());
    ASSERT_TRUE(AccountManager::instance().user());
    EXPECT_EQ((*AccountManager::instance().user())["name"], "Amy Lee");
    EXPECT_EQ(KV::getUserInt(HomePageIniter::kRefreshTimeKey), kStart);
    EXPECT_TRUE(KV::getSysBool(HomePageIniter::kInstalledKey, false));

    clock->advanceMs(HomePageIniter::kClientConfigRefreshMs - 1);
    refresh();
    EXPECT_EQ(calls(), 1) << "within four hours of the last refresh";

    // Another user has a window of their own.
    signIn(QStringLiteral("bob@example.com"));
    refresh();
    ASSERT_EQ(calls(), 2);
    EXPECT_EQ(last("client/init").formField("v"), "9");
    EXPECT_FALSE(
        last("client/init").formFields().contains({ QStringLiteral("newinstall"), QStringLiteral("1") }));

    holdAccount(amy, peer->issueToken(amy));
    clock->advanceMs(1);
    refresh();
    EXPECT_EQ(calls(), 3) << "four hours have passed";
}

TEST_F(ClientConfigRefreshTest, AReplyWithoutTheUserLeavesTheHeldRecordAlone)
{
    const QString amy = signIn();
    Json held { { "id", amy.toStdString() }, { "name", "Held" } };
    AccountManager::instance().onPreLogin(held, heldToken());
    answer(Json { { "configs", { { "version", 3 } } } });
    refresh();
    EXPECT_EQ(KV::getSysInt(HomePageIniter::kConfigVersionKey), 3);
    EXPECT_EQ((*AccountManager::instance().user())["name"], "Held");
    EXPECT_EQ(KV::getUserInt(HomePageIniter::kRefreshTimeKey), kStart);
}

TEST_F(ClientConfigRefreshTest, FailuresRecordNoRefreshSoTheNextStartTriesAgain)
{
    signIn();
    // A server failure still marks the installation.
    peer->failNext("client/init", ApiFault::EmptyMessage, 1, 500);
    refresh();
    EXPECT_FALSE(KV::getUserInt(HomePageIniter::kRefreshTimeKey));
    EXPECT_FALSE(KV::getSysInt(HomePageIniter::kConfigVersionKey));
    EXPECT_TRUE(KV::getSysBool(HomePageIniter::kInstalledKey, false));
    KV::removeSys(HomePageIniter::kInstalledKey);

    // Data the client cannot read ends the refresh before anything is marked.
    struct Case {
        const char *name;
        Json data;
    };
    const Case cases[] = {
        { "no data object", Json::array() },
        { "version not a number", Json { { "configs", { { "version", "new" } } } } },
    };
    for (const Case &c : cases) {
        answer(c.data);
        refresh();
        EXPECT_FALSE(KV::getUserInt(HomePageIniter::kRefreshTimeKey)) << c.name;
        EXPECT_FALSE(KV::getSysBool(HomePageIniter::kInstalledKey, false)) << c.name;
    }
    EXPECT_EQ(calls(), 3);
}

TEST(HomeTimeFollower, TheShownPeriodFollowsTodayOnlyWhileTheUserLeftItThere)
{
    const DateFilter may = DateFilter::create(2024, 5);
    const DateFilter june = DateFilter::create(2024, 6);
    const DateFilter april = DateFilter::create(2024, 4);

    HomeTimeFollower left(may);
    EXPECT_EQ(left.follow(may, may), std::nullopt) << "same period: nothing moves";
    EXPECT_EQ(left.follow(may, june), june) << "left on the automatic period";
    EXPECT_EQ(left.lastAutoHomeTime(), june);

    HomeTimeFollower chose(may);
    EXPECT_EQ(chose.follow(april, june), std::nullopt) << "a period the user chose stays";
    EXPECT_EQ(chose.lastAutoHomeTime(), june) << "today's period is recorded in every case";
    EXPECT_EQ(chose.follow(june, june), std::nullopt);

    // A book switch set the natural period of a custom month start.
    DateFilter custom;
    custom.setTimeRangeFilter(
        QDateTime(QDate(2024, 5, 10), QTime(0, 0)), QDateTime(QDate(2024, 6, 9), QTime(0, 0)));
    DateFilter next;
    next.setTimeRangeFilter(
        QDateTime(QDate(2024, 6, 10), QTime(0, 0)), QDateTime(QDate(2024, 7, 9), QTime(0, 0)));
    HomeTimeFollower boundaryFirst(may);
    EXPECT_EQ(boundaryFirst.follow(custom, next), std::nullopt) << "a boundary before the first resume";
    HomeTimeFollower resumedFirst(may);
    EXPECT_EQ(resumedFirst.follow(custom, custom), std::nullopt);
    EXPECT_EQ(resumedFirst.follow(custom, next), next) << "a boundary after the first resume";
}
} // namespace
