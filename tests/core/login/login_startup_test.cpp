// The empty-token check in a process started the way the application starts:
// the shipped wiring restores the user and the token from the settings store.
#include "account/account_manager.h"
#include "core/login/login_token_refresher.h"
#include "support/shipped_startup_fixture.h"

namespace {

class LoginStartupTest : public ShippedStartupFixture {
protected:
    // Starts the way the application starts; with a token, stores a user
    // with it as a sign-in would and reads both back as the next start does.
    void startWithStored(std::optional<QString> token)
    {
        startShipped();
        if (!token)
            return;
        AccountManager::instance().onPreLogin(Json { { "id", "u7" }, { "time", 1700000000 } }, token);
        awaitTask(AccountManager::instance().afterLogin());
        AccountManager::resetForTest();
        AccountManager::instance().init();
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

TEST_F(LoginStartupTest, AnEmptyTokenAsksForASignInAgain)
{
    // The restore at start reads an empty stored token as none: the user
    // starts signed out, and the home shows its signed-out content.
    startWithStored(QString());
    EXPECT_FALSE(AccountManager::instance().isSignedIn());
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
    // A held user whose token is the empty text must sign in again.
    AccountManager::instance().onPreLogin(Json { { "id", "u7" } }, QString());
    EXPECT_FALSE(LoginTokenRefresher::hasToken());
    EXPECT_TRUE(LoginTokenRefresher::needRefresh());
}

} // namespace
