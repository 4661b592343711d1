// Signing in against dovane-server itself: registration with the code the
// server wrote to its outbox, a password set with a second code, and
// sign-in by that password, through the client's own sign-in presenter.
#include "core/login/login_rules.h"
#include "database/category_dao.h"
#include "server_flow_fixture.h"
#include "support/scoped_clock.h"

#include <QDateTime>

namespace {

class SignInFlowTest : public ServerFlowFixture { };

TEST_F(SignInFlowTest, RegistersByCodeSetsAPasswordAndSignsInWithIt)
{
    // The server allows one code a minute per address: its clock is ours.
    ScopedManualClock clock(QDateTime::currentMSecsSinceEpoch());
    use(device(QStringLiteral("laptop")));
    const QString address = QStringLiteral("amy@example.com");

    LoginPresenter p;
    const std::optional<QString> digest = awaitTask(p.getVerifyCode(address, 1));
    ASSERT_TRUE(digest);
    const QString code = server.outboxCode(address);
    // The app checks a typed code against the digest before sending it.
    EXPECT_TRUE(LoginRules::checkVerifyCode(address, code, digest));
    EXPECT_FALSE(LoginRules::checkVerifyCode(address, code + QLatin1Char('x'), digest));
    ASSERT_TRUE(awaitTask(
        p.registerAccount(address, code, QStringLiteral("Amy"), QStringLiteral("first pass"), std::nullopt)));
    ASSERT_TRUE(AccountManager::instance().isSignedIn());
    const QString uid = userHere();
    EXPECT_FALSE(uid.isEmpty());

    AccountManager::instance().onLogout();
    ASSERT_TRUE(pumpUntil([] { return !AccountManager::instance().isSignedIn(); }));
    EXPECT_FALSE(signInHere(address, QStringLiteral("wrong pass")));
    EXPECT_FALSE(AccountManager::instance().isSignedIn());

    // A new password with a code of its own purpose; the code works once.
    clock.clock->advanceMs(61 * 1000);
    ASSERT_TRUE(awaitTask(p.getVerifyCode(address, 2)));
    const QString reset = server.outboxCode(address);
    ASSERT_NE(reset, code);
    ASSERT_TRUE(awaitTask(p.resetPassword(address, reset, QStringLiteral("second pass"))));
    EXPECT_FALSE(awaitTask(p.resetPassword(address, reset, QStringLiteral("third pass"))));

    EXPECT_FALSE(signInHere(address, QStringLiteral("first pass")));
    ASSERT_TRUE(signInHere(address, QStringLiteral("second pass")));
    EXPECT_EQ(userHere(), uid);
    // The sign-in stored the default book's categories: the shipped catalogue.
    EXPECT_FALSE(awaitTask(CategoryDao().getListByType(uid, -1, std::nullopt)).empty());
    EXPECT_EQ(signOuts, 0);
}

} // namespace
