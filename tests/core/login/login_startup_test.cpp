// The empty-token check in a process started the way the application starts:
// the shipped wiring restores the user and the token from the settings store.
#include "account/account_manager.h"
#include "core/login/login_token_refresher.h"
#include "support/shipped_startup_fixture.h"

namespace {

class LoginStartupTest : public ShippedStartupFixture {
protected:
    // Stores a user with that token as a sign-in would, then starts afresh.
    void startWithStored(std::optional<QString> token)
    {
        if (token) {
            AccountManager::instance().onPreLogin(Json { { "id", "u7" }, { "time", 1700000000 } }, token);
            awaitTask(AccountManager::instance().afterLogin());
            AccountManager::resetForTest();
        }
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
}

TEST_F(LoginStartupTest, AnEmptyStoredTokenAsksForASignInAgain)
{
    startWithStored(QString());
    EXPECT_FALSE(LoginTokenRefresher::hasToken());
    EXPECT_TRUE(LoginTokenRefresher::needRefresh());
}

} // namespace
