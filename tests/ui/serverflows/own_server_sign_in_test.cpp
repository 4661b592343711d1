// The sign-in pages against dovane-server itself: only the ways it takes are
// offered, and a person asking for a code learns that it was made and where
// our own server puts it.
#include "../main/app_flow_fixture.h"
#include "core/config/own_server.h"
#include "generated/l10n/s.h"
#include "support/real_server.h"
#include "ui/login/register_verify_page_v2.h"
#include "ui/navigator/named_routes.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Runs the app against a real server started for each test and walks a signed-out user's path by
// taps: login page, registration page, request for a code, help page. Widgets are found by object
// name under the navigator's top route, so a covered page cannot answer for the one in front. The
// server has to be up before the client is pointed at it, and the request for a code is checked on
// both ends, in the page's widgets and in the server's outbox.
class OwnServerSignInTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        ASSERT_TRUE(real.start());
        real.pointClientHere();
        host = real.baseUrl();
        ApiHttpClient::setMsPerSecondForTest(1000);
        signOutLocally();
        AccountManager::resetForTest();
    }
    void TearDown() override
    {
        // The app's fixture ends first, while its server still runs; the client's server setting
        // is reset last.
        AppFlowFixture::TearDown();
        real.stop();
        OwnServer::resetForTest();
    }
    template<typename T = QWidget> T *onTopRoute(const QString &name) const
    {
        Route *top = nav()->top();
        return top ? top->findChild<T *>(name) : nullptr;
    }
    bool onTop(const QString &route)
    {
        return waitFor([&] { return topName() == route; }, 15000);
    }
    void tapOnTop(const QString &name)
    {
        ASSERT_TRUE(waitFor([&] { return onTopRoute(name) != nullptr; })) << name.toStdString();
        tap(onTopRoute(name));
    }
    bool shown(const QString &name) const
    {
        // A widget that was never built counts as not shown, the same as a hidden one.
        QWidget *w = onTopRoute(name);
        return w && w->isVisible();
    }

    RealServer real;
};

TEST_F(OwnServerSignInTest, OffersOnlyWhatTheServerTakesAndSaysWhereTheCodeIs)
{
    ASSERT_NO_FATAL_FAILURE(startApp(QSize(1400, 800), [] {}));
    NamedRoutes::push(Routes::kLoginV2);
    ASSERT_TRUE(onTop(Routes::kLoginV2));
    // Once the submit button shows, the page is built, so the block missing below is not just a
    // page still loading.
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("login_submit_button")); }));
    EXPECT_FALSE(shown(QStringLiteral("login_third_block"))) << "no WeChat, QQ or Weibo on our own server";
    shot(QStringLiteral("own_server_login.png"));

    tapOnTop(QStringLiteral("register_account_button"));
    ASSERT_TRUE(onTop(Routes::kRegisterVerifyV2));
    const QString address = QStringLiteral("amy@example.org");
    ASSERT_TRUE(waitFor([&] { return onTopRoute<QLineEdit>(QStringLiteral("verify_account_input")); }));
    auto *account = onTopRoute<QLineEdit>(QStringLiteral("verify_account_input"));
    account->setFocus();
    QTest::keyClicks(account, address);
    tapOnTop(QStringLiteral("verify_get_code_button"));
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("verify_code_sent_note")); }, 15000))
        << toasts.join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return !real.outboxCode(address).isEmpty(); })) << "the code is in the outbox";
    EXPECT_EQ(
        onTopRoute<QLabel>(QStringLiteral("verify_code_sent_note"))->text(), S::login_code_made_own_server());
    // The button waits out the server's minute, counting down in its place.
    auto *page = qobject_cast<RegisterVerifyPageV2 *>(nav()->top()->content());
    ASSERT_TRUE(page);
    EXPECT_FALSE(shown(QStringLiteral("verify_get_code_button")));
    ASSERT_TRUE(shown(QStringLiteral("verify_resend_in")));
    EXPECT_GT(page->resendSeconds(), 0);
    EXPECT_LE(page->resendSeconds(), 60);
    const QString counting = onTopRoute<QLabel>(QStringLiteral("verify_resend_in"))->text();
    // The label was read before the seconds are asked for, so a tick may fall between: a label
    // made at 60 meets a page that says 59, and 59 + 1 matches.
    EXPECT_TRUE(counting == S::login_code_resend_in(page->resendSeconds())
        || counting == S::login_code_resend_in(page->resendSeconds() + 1))
        << counting.toStdString();
    shot(QStringLiteral("own_server_code_sent.png"));

    tapOnTop(QStringLiteral("verify_cannot_get_code"));
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("verify_code_help"); }));
    bool explained = false;
    for (QLabel *l : nav()->top()->findChildren<QLabel *>())
        explained = explained || l->text() == S::login_cannot_get_verify_code_own_server();
    EXPECT_TRUE(explained) << "the help names the server's outbox";
    shot(QStringLiteral("own_server_code_help.png"));
}

} // namespace
