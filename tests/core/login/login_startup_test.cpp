// The empty-token check in a process started the way the application starts:
// the shipped wiring restores the user and the token from the settings store.
#include "account/account_manager.h"
#include "core/home_page/home_layout_rules.h"
#include "core/login/login_token_refresher.h"
#include "core/network/api_environment.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "support/shipped_startup_fixture.h"

namespace {

const QString kUser = QStringLiteral("u7");

class LoginStartupTest : public ShippedStartupFixture {
protected:
    // Starts the way the application starts; with a token, stores a user
    // with it as a sign-in would, then starts again the same way, so both
    // are read back as the next start of the app reads them.
    void startWithStored(std::optional<QString> token)
    {
        startShipped();
        if (!token)
            return;
        AccountManager::instance().onPreLogin(
            Json { { "id", kUser.toStdString() }, { "time", 1700000000 } }, token);
        awaitTask(AccountManager::instance().afterLogin());
        restartShipped();
    }
    void restartShipped()
    {
        ASSERT_TRUE(KV::flush());
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        AccountManager::resetForTest();
        startShipped();
    }
};

TEST_F(LoginStartupTest, SignedOutNeedsNoRefresh)
{
    startWithStored(std::nullopt);
    EXPECT_FALSE(AccountManager::instance().isSignedIn());
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
}

TEST_F(LoginStartupTest, ALiveTokenNeedsNoRefresh)
{
    startWithStored(QStringLiteral("tok-1"));
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_TRUE(LoginTokenRefresher::hasToken());
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
    EXPECT_TRUE(ApiEnvironment::current().signedIn());
}

TEST_F(LoginStartupTest, AnEmptyStoredTokenKeepsTheUserSignedInAndAsksForAFreshSignIn)
{
    struct Case {
        const char *name;
        bool olderKey; // the plain key of earlier versions instead of the current one
    };
    const Case cases[] = { { "current key", false }, { "older key", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.olderKey) {
            startWithStored(QString());
        } else {
            startWithStored(QStringLiteral("tok-1"));
            KV::saveSysString(AccountManager::kTokenPrefix + kUser, std::nullopt, true);
            KV::saveSysString(AccountManager::kOldTokenPrefix + kUser, QString());
            restartShipped();
        }
        const AccountManager &holder = AccountManager::instance();
        EXPECT_TRUE(holder.isSignedIn()) << "the restart keeps the user";
        EXPECT_EQ(holder.token(), QString());
        EXPECT_TRUE(SessionContext::instance().signedIn());
        EXPECT_FALSE(LoginTokenRefresher::hasToken());
        EXPECT_TRUE(LoginTokenRefresher::needRefresh());
        EXPECT_EQ(HomeLayoutRules::choose(HomeLayoutRules::needTokenRefresh(), QSizeF(1400, 900)).kind,
            HomeLayoutChoice::Kind::TokenRefresh)
            << "the home shows its sign-in-again screen";
        EXPECT_FALSE(ApiEnvironment::current().signedIn())
            << "no request goes out as this user with a token that cannot authenticate";
        EXPECT_EQ(awaitTask(DataSyncerV2::instance().startSyncWithResult(true)), SyncStartResult::notLoggedIn)
            << "nor a sync";

        // The screen's button signs out; the next start is signed out.
        AccountManager::instance().onLogout();
        EXPECT_FALSE(LoginTokenRefresher::needRefresh());
        ASSERT_TRUE(pumpUntil([] { return !AccountManager::instance().user(); }, 5000));
        restartShipped();
        EXPECT_FALSE(AccountManager::instance().user());
        EXPECT_FALSE(LoginTokenRefresher::needRefresh());
    }
}

} // namespace
