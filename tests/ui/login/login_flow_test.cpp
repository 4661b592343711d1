// Signing in from the app itself against the API stand-in: by password, by
// a code (registration and a reset password), the errors each shows, a
// killed token, and signing out.
#include "login_app_fixture.h"

#include "core/config/own_server.h"
#include "core/config/server_host_config.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/login/location_state.h"
#include "core/login/login_rules.h"
#include "core/network/api/account_api.h"
#include "generated/l10n/s.h"
#include "support/scoped_clock.h"
#include "ui/base/dv_tappable.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/login/location_widget.h"
#include "ui/login/login_page_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/widget/dv_process_button.h"

#include <QApplication>

namespace {

class LoginFlowTest : public LoginAppFixture {
protected:
    void openSignIn()
    {
        NamedRoutes::push(Routes::kLoginV2);
        ASSERT_TRUE(onTop(Routes::kLoginV2)) << topName().toStdString();
        pumpEvents(20);
    }
    void signInWith(const QString &account, const QString &password)
    {
        type(QStringLiteral("login_email_input"), account);
        type(QStringLiteral("login_password_input"), password);
        tap(QStringLiteral("login_submit_button"));
    }
    int visibleOnTop(const QString &name) const
    {
        int n = 0;
        if (Route *top = nav()->top())
            for (QWidget *w : top->findChildren<QWidget *>(name))
                n += w->isVisible() ? 1 : 0;
        return n;
    }
    int shownInvitations() const { return visibleOnTop(QStringLiteral("login_tips_widget")); }
    bool signedIn()
    {
        return waitFor([] { return AccountManager::instance().isSignedIn(); });
    }
    bool backHome()
    {
        return waitFor([&] { return nav()->depth() == 1; });
    }
    // The wide home's invitation, "Try it out" (the entry page), back home.
    void startAndTryItOut()
    {
        start();
        ASSERT_TRUE(waitFor([&] { return shownInvitations() == 1; })) << shownInvitations();
        tap(QStringLiteral("login_tip_try_button"));
        ASSERT_TRUE(onTop(Routes::kSubmitBill)) << topName().toStdString();
        nav()->pop();
        ASSERT_TRUE(backHome());
    }
    // Asks for a code on the verification page and gives the one the server sent.
    QString requestCode(const QString &account, int purpose)
    {
        tap(QStringLiteral("verify_get_code_button"));
        if (!waitFor([&] {
                return find(QStringLiteral("verify_next_button"))
                    && find(QStringLiteral("verify_next_button"))->isVisible();
            }))
            return QString();
        return peer->verificationCode(account, purpose);
    }
};

TEST_F(LoginFlowTest, PasswordSignInStartsASyncAndSignOutReturnsTheInvitation)
{
    start();
    // The wide home invites once, in place of its content.
    ASSERT_TRUE(waitFor([&] { return shownInvitations() == 1; })) << shownInvitations();
    EXPECT_EQ(visibleOnTop(QStringLiteral("login_tips_row")), 0) << "no second invitation";
    tap(QStringLiteral("login_tip_now_button"));
    ASSERT_TRUE(onTop(Routes::kLoginV2)) << topName().toStdString();
    pumpEvents(20);
    signInWith(QStringLiteral("amy@example.com"), QStringLiteral("secret"));
    ASSERT_TRUE(signedIn());
    EXPECT_TRUE(backHome()) << "the sign-in page closes itself; on top: " << topName().toStdString();
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), uid);
    EXPECT_TRUE(waitFor([&] { return requestsTo("/syncv2/pull") > 0; })) << "a sync starts from the home";
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), QStringLiteral("amy@example.com"));

    EXPECT_TRUE(waitFor([&] { return shownInvitations() == 0; })) << "the home's content takes its place";

    AccountManager::instance().onLogout();
    ASSERT_TRUE(waitFor([] { return !AccountManager::instance().user(); }));
    EXPECT_TRUE(waitFor([&] { return shownInvitations() == 1; }));
    // The next opening remembers the account.
    openSignIn();
    EXPECT_EQ(
        find<QLineEdit>(QStringLiteral("login_email_input"))->text(), QStringLiteral("amy@example.com"));
}

// "Try it out" on the wide home leaves the invitation for the local book's
// home, so the bills tried out are seen; a later sign-out invites again.
TEST_F(LoginFlowTest, TryingItOutOnTheWideHomeShowsTheLocalBookUntilASignIn)
{
    ASSERT_NO_FATAL_FAILURE(startAndTryItOut());
    EXPECT_TRUE(waitFor([&] {
        return shownInvitations() == 0 && visibleOnTop(QStringLiteral("home_pc_body")) == 1;
    })) << "the home's content, signed out";
    EXPECT_EQ(visibleOnTop(QStringLiteral("add_transaction_button")), 1)
        << "an empty tried-out book still offers to add a bill";

    openSignIn();
    signInWith(QStringLiteral("amy@example.com"), QStringLiteral("secret"));
    ASSERT_TRUE(signedIn());
    ASSERT_TRUE(backHome());
    AccountManager::instance().onLogout();
    ASSERT_TRUE(waitFor([] { return !AccountManager::instance().user(); }));
    EXPECT_TRUE(waitFor([&] { return shownInvitations() == 1; })) << "invited again after a sign-out";
}

// A sign-out that comes before the home has rebuilt for the sign-in (within
// the sign-in's own event here) still ends the try-out and invites again.
TEST_F(LoginFlowTest, ASignOutBeforeTheHomeRebuiltStillInvitesAgain)
{
    ASSERT_NO_FATAL_FAILURE(startAndTryItOut());
    ASSERT_TRUE(waitFor([&] { return shownInvitations() == 0; }));

    openSignIn();
    bool signedOutAtOnce = false;
    EventListener quickSignOut
        = EventBus::instance().addListener(QStringLiteral("account.change"), [&](const QVariant &signedIn) {
              if (signedIn.toBool() && !signedOutAtOnce) {
                  signedOutAtOnce = true;
                  AccountManager::instance().onLogout();
              }
          });
    signInWith(QStringLiteral("amy@example.com"), QStringLiteral("secret"));
    EXPECT_TRUE(waitFor([&] { return signedOutAtOnce && !AccountManager::instance().user(); }));
    EventBus::instance().removeListener(QStringLiteral("account.change"), quickSignOut);
    EXPECT_TRUE(waitFor([&] { return nav()->depth() == 1 && shownInvitations() == 1; }))
        << "on top: " << topName().toStdString();
}

// A tried-out wide home narrowed to 500 by 900 keeps the person's place
// (the bills, or the accounts) and the try-out: no welcome comes over it.
TEST_F(LoginFlowTest, NarrowingATriedOutHomeKeepsItsPlaceAndNoWelcomeComes)
{
    ASSERT_NO_FATAL_FAILURE(startAndTryItOut());

    const auto narrowHome = [&] { return window->findChild<HomePageForMobileV2 *>(); };
    // The bills first: their empty tab's first load is what would bring the welcome.
    for (const QString &key : { HomeNavKey::bills, HomeNavKey::assets }) {
        SCOPED_TRACE(key.toStdString());
        leftSideIndexProvider().set(key);
        window->resize(500, 900);
        ASSERT_TRUE(waitFor([&] { return narrowHome() != nullptr; }));
        auto &sw = HomeSwitchProviders::instance();
        const auto kinds = HomeMobileRules::tabPages(
            sw.minimalBottomNavigationProvider.value(), sw.assetSwitchProvider.value());
        const auto asset = std::find(kinds.begin(), kinds.end(), HomeMobileRules::TabPage::Asset);
        ASSERT_NE(asset, kinds.end()) << "signed out, the narrow home has its asset tab";
        const int expected = key == HomeNavKey::assets ? int(asset - kinds.begin()) : 0;
        EXPECT_TRUE(waitFor([&] { return narrowHome() && narrowHome()->currentPageIndex() == expected; }))
            << (narrowHome() ? narrowHome()->currentPageIndex() : -1);
        ASSERT_TRUE(waitFor([&] {
            auto *bills = window->findChild<HomeBillSubPageV2 *>();
            return bills && bills->loaded();
        }));
        pumpEvents(20);
        EXPECT_EQ(nav()->depth(), 1) << "on top: " << topName().toStdString();

        window->resize(1400, 800);
        ASSERT_TRUE(waitFor([&] { return narrowHome() == nullptr; }));
        EXPECT_EQ(leftSideIndexProvider().value(), key);
    }
}

// Tried out from the narrow home's welcome, a widened window shows the
// local book, not the invitation.
TEST_F(LoginFlowTest, WideningAfterTheWelcomesTryOutShowsTheLocalBook)
{
    start(QSize(500, 900));
    ASSERT_TRUE(onTop(Routes::kWelcomeV2)) << topName().toStdString();
    tap(QStringLiteral("welcome_try_button"));
    ASSERT_TRUE(onTop(Routes::kSubmitBill)) << topName().toStdString();
    nav()->pop();
    ASSERT_TRUE(backHome());
    window->resize(1400, 800);
    ASSERT_TRUE(waitFor([&] { return window->findChild<HomePageForPC *>() != nullptr; }));
    EXPECT_TRUE(waitFor([&] {
        return shownInvitations() == 0 && visibleOnTop(QStringLiteral("home_pc_body")) == 1;
    })) << "invitations shown: "
        << shownInvitations();
}

TEST_F(LoginFlowTest, InputErrorsShowUnderTheInputsAndNothingIsSent)
{
    start();
    openSignIn();
    signInWith(QStringLiteral("   "), QStringLiteral("whatever"));
    EXPECT_EQ(errorUnder(QStringLiteral("login_email_input")), LoginRules::accountEmpty());
    EXPECT_EQ(errorUnder(QStringLiteral("login_password_input")), QString())
        << "the password is not examined";
    signInWith(QStringLiteral("amy@example.com"), QStringLiteral(" abcd  "));
    EXPECT_EQ(errorUnder(QStringLiteral("login_email_input")), QString()) << "cleared at the next attempt";
    EXPECT_EQ(errorUnder(QStringLiteral("login_password_input")), S::input_password_too_short());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("login_password_input"))->maxLength(), 20);
    EXPECT_EQ(requestsTo("/account/login"), 0);
}

TEST_F(LoginFlowTest, RefusalsAndNetworkFailuresLeaveTheLoadingState)
{
    start();
    openSignIn();
    auto *submit = find<ProcessButton>(QStringLiteral("login_submit_button"));
    ASSERT_TRUE(submit);
    signInWith(QStringLiteral("amy@example.com"), QStringLiteral("wrong-one"));
    ASSERT_TRUE(waitFor([&] { return toasts.contains(QStringLiteral("账号或密码错误")); }))
        << toasts.join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return !submit->processing(); }));

    peer->failNext("account/login", ApiFault::Http404);
    tap(QStringLiteral("login_submit_button"));
    ASSERT_TRUE(waitFor([&] { return toasts.size() == 2; }));
    EXPECT_TRUE(toasts.last().contains(QStringLiteral("statusCode=404"))) << toasts.last().toStdString();
    EXPECT_TRUE(waitFor([&] { return !submit->processing(); }));
    EXPECT_FALSE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(topName(), Routes::kLoginV2);
}

TEST_F(LoginFlowTest, OutsideAccountButtonsShowTheDesktopHint)
{
    start();
    openSignIn();
    EXPECT_EQ(find(QStringLiteral("login_third_11")), nullptr) << "no Huawei on this desktop";
    for (const char *id : { "login_third_7", "login_third_5", "login_third_3" }) {
        tap(QString::fromLatin1(id));
        ASSERT_TRUE(onTop(QStringLiteral("login_third_hint"))) << id;
        EXPECT_EQ(AccountManager::instance().isSignedIn(), false);
        nav()->pop();
        ASSERT_TRUE(onTop(Routes::kLoginV2));
    }
}

TEST_F(LoginFlowTest, RegistrationWithACodeSignsTheNewUserIn)
{
    start();
    openSignIn();
    tap(QStringLiteral("register_account_button"));
    ASSERT_TRUE(onTop(Routes::kRegisterVerifyV2));
    const QString fresh = QStringLiteral("neo@example.com");
    type(QStringLiteral("verify_account_input"), fresh);
    // Before any code was sent, every code is wrong.
    type(QStringLiteral("verify_code_input"), QStringLiteral("123456"));
    QTest::keyClick(find<QLineEdit>(QStringLiteral("verify_code_input")), Qt::Key_Return);
    EXPECT_EQ(errorUnder(QStringLiteral("verify_code_input")), LoginRules::codeWrong());
    const QString code = requestCode(fresh, 1);
    ASSERT_FALSE(code.isEmpty());
    type(QStringLiteral("verify_code_input"),
        code == QStringLiteral("999999") ? QStringLiteral("999998") : QStringLiteral("999999"));
    tap(QStringLiteral("verify_next_button"));
    EXPECT_EQ(errorUnder(QStringLiteral("verify_code_input")), LoginRules::codeWrong());
    type(QStringLiteral("verify_code_input"), code);
    tap(QStringLiteral("verify_next_button"));
    ASSERT_TRUE(onTop(Routes::kRegisterInfo));
    type(QStringLiteral("register_nickname_input"), QStringLiteral("Neo"));
    type(QStringLiteral("register_password_input"), QStringLiteral("matrix1"));
    tap(QStringLiteral("register_done_button"));
    ASSERT_TRUE(signedIn());
    EXPECT_TRUE(backHome()) << "registration, verification and sign-in pages all close; on top: "
                            << topName().toStdString();
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), fresh);
    // The random avatar chosen when the page opened went with the registration.
    const Json v = parseJsonOrDiscarded(last("account/register").formField(QStringLiteral("v")));
    EXPECT_TRUE(
        QString::fromStdString(v.value("avatar", std::string())).contains(QStringLiteral("avatar/randv1_")));
}

TEST_F(LoginFlowTest, ExpiredCodeIsRefusedThenAFreshOneResetsThePassword)
{
    ScopedManualClock clock(1750000000000);
    start();
    openSignIn();
    type(QStringLiteral("login_email_input"), QStringLiteral("amy@example.com"));
    tap(QStringLiteral("login_forget_pwd"));
    ASSERT_TRUE(onTop(Routes::kRegisterVerifyV2));
    EXPECT_EQ(
        find<QLineEdit>(QStringLiteral("verify_account_input"))->text(), QStringLiteral("amy@example.com"));
    const QString stale = requestCode(QStringLiteral("amy@example.com"), 2);
    ASSERT_FALSE(stale.isEmpty());
    peer->expireCode(QStringLiteral("amy@example.com"), 2);
    type(QStringLiteral("verify_code_input"), stale);
    tap(QStringLiteral("verify_next_button"));
    ASSERT_TRUE(onTop(Routes::kSetPwd));
    type(QStringLiteral("set_pwd_input"), QStringLiteral("brandnew"));
    tap(QStringLiteral("set_pwd_next_button"));
    ASSERT_TRUE(waitFor([&] { return toasts.contains(QStringLiteral("验证码已过期")); }))
        << toasts.join('|').toStdString();
    EXPECT_EQ(topName(), Routes::kSetPwd) << "the page stays for another try";
    nav()->pop();
    ASSERT_TRUE(onTop(Routes::kRegisterVerifyV2));

    // A second request within ten seconds is refused locally.
    tap(QStringLiteral("verify_get_code_button"));
    pumpEvents(50);
    EXPECT_EQ(requestsTo("/account/getverifycode"), 1);
    clock.clock->advanceMs(LoginRules::kCodeRequestGapMs);
    const QString fresh = requestCode(QStringLiteral("amy@example.com"), 2);
    ASSERT_FALSE(fresh.isEmpty());
    type(QStringLiteral("verify_code_input"), fresh);
    tap(QStringLiteral("verify_next_button"));
    ASSERT_TRUE(onTop(Routes::kSetPwd));
    type(QStringLiteral("set_pwd_input"), QStringLiteral("brandnew"));
    tap(QStringLiteral("set_pwd_next_button"));
    // Both code pages close; the sign-in page takes the new password.
    ASSERT_TRUE(onTop(Routes::kLoginV2)) << topName().toStdString();
    signInWith(QStringLiteral("amy@example.com"), QStringLiteral("brandnew"));
    ASSERT_TRUE(signedIn());
}

TEST_F(LoginFlowTest, AKilledTokenSignsOutWithTheServersMessage)
{
    start();
    openSignIn();
    signInWith(QStringLiteral("amy@example.com"), QStringLiteral("secret"));
    ASSERT_TRUE(signedIn());
    ASSERT_TRUE(backHome());
    ASSERT_TRUE(waitFor([&] { return !DataSyncerV2::instance().isRunning(); }));
    peer->killToken(*AccountManager::instance().token());
    // The next request with the killed token gets the server's refusal.
    const APIResult<QList<LoginRecord>> r = awaitTask(AccountAPI().getLoginRecords(uid));
    EXPECT_FALSE(r.isSuccess());
    ASSERT_TRUE(waitFor([&] { return signOuts == 1; }));
    EXPECT_TRUE(waitFor([] { return !AccountManager::instance().user(); }));
    EXPECT_TRUE(toasts.contains(S::login_session_expired())) << toasts.join('|').toStdString();
    // Signing in again gives a live token.
    openSignIn();
    signInWith(QStringLiteral("amy@example.com"), QStringLiteral("secret"));
    ASSERT_TRUE(signedIn());
    EXPECT_TRUE(awaitTask(AccountAPI().getLoginRecords(uid)).isSuccess());
}

// From the sign-in page's location row a person points the app at a server
// of their own; plain http is refused unless that server is on this machine.
TEST_F(LoginFlowTest, TheLocationChoicePointsTheAppAtAnOwnServer)
{
    struct Restore {
        ~Restore()
        {
            setToastSink(nullptr);
            OwnServer::resetForTest();
            LocationState::instance().resetForTest();
        }
    } restore;
    start();
    openSignIn();
    QStringList shown;
    setToastSink([&](const ToastRequest &r) { shown << r.text; });
    const QString builtIn = ServerHostConfig::getCurrentHost();
    auto openOwnServerDialog = [&] {
        tap(QStringLiteral("location_row"));
        ASSERT_TRUE(onTop(QStringLiteral("location_sheet")));
        tap(QStringLiteral("location_own_server"));
        ASSERT_TRUE(onTop(QStringLiteral("own_server_dialog"))) << topName().toStdString();
    };
    auto enter = [&](const QString &address) {
        type(QStringLiteral("dv_input_v2_field"), address);
        tap(QStringLiteral("confirm_delete_button"));
        pumpEvents(20);
    };
    auto *row = find<LocationWidget>(QStringLiteral("location_row"));
    ASSERT_NE(row, nullptr);
    QPointer<LocationWidget> watched = row;

    openOwnServerDialog();
    // Each refusal says what is wrong with the address typed.
    const std::pair<const char *, QString> refusals[] = {
        { "http://192.168.1.20:8470", S::location_own_server_plain_http(QStringLiteral("192.168.1.20")) },
        { "ftp://127.0.0.1", S::location_own_server_bad_scheme(QStringLiteral("ftp")) },
        { "http://127.0.0.1:99999", S::location_own_server_bad_port(QStringLiteral("99999")) },
        { "https://127.0.0.1:0", S::location_own_server_bad_port(QStringLiteral("0")) },
        { "not an address", S::location_own_server_not_address(QStringLiteral("not an address")) },
    };
    for (const auto &[refused, said] : refusals) {
        SCOPED_TRACE(refused);
        enter(QString::fromLatin1(refused));
        ASSERT_TRUE(waitFor([&, said = said] { return shown.contains(said); }))
            << shown.join(QLatin1Char('|')).toStdString();
        shown.clear();
        EXPECT_EQ(topName(), QStringLiteral("own_server_dialog")) << "kept open to correct the address";
        EXPECT_TRUE(OwnServer::current().isEmpty());
        EXPECT_TRUE(OwnServer::chosen().isEmpty());
        EXPECT_EQ(ServerHostConfig::getCurrentHost(), builtIn);
    }
    enter(QStringLiteral("http://127.0.0.1:8470"));
    ASSERT_TRUE(onTop(Routes::kLoginV2)) << topName().toStdString();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("http://127.0.0.1:8470/"));
    EXPECT_EQ(OwnServer::chosen(), QStringLiteral("http://127.0.0.1:8470")) << "kept for the next start";
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->shownName(), S::location_own_server_name(QStringLiteral("127.0.0.1:8470")));

    // An https address anywhere; the sheet marks the own server as chosen.
    openOwnServerDialog();
    enter(QStringLiteral("https://books.example.org"));
    ASSERT_TRUE(onTop(Routes::kLoginV2));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://books.example.org/"));
    tap(QStringLiteral("location_row"));
    ASSERT_TRUE(onTop(QStringLiteral("location_sheet")));
    EXPECT_TRUE(find<DVTappable>(QStringLiteral("location_own_server"))->isChecked());
    EXPECT_FALSE(find<DVTappable>(QStringLiteral("location_china"))->isChecked());

    // A location of the built-in servers replaces it at once, not only at the next start.
    tap(QStringLiteral("location_china"));
    ASSERT_TRUE(onTop(Routes::kLoginV2));
    ASSERT_TRUE(waitFor([&] { return OwnServer::current().isEmpty(); }));
    EXPECT_TRUE(OwnServer::chosen().isEmpty());
    EXPECT_NE(ServerHostConfig::getCurrentHost(), QStringLiteral("https://books.example.org/"));
    EXPECT_TRUE(waitFor([&] { return watched && watched->shownName() == S::location_option_china(); }))
        << (watched ? watched->shownName().toStdString() : std::string());
}

// Each page of the sign-in family opens with the keyboard in its first field
// still to fill, Tab goes round its fields and buttons in the order they show
// (the area that scrolls them is no stop), and Esc goes back.
TEST_F(LoginFlowTest, EachSignInPageOpensInItsFirstFieldTabsRoundItsControlsAndEscGoesBack)
{
    start();
    struct Case {
        const char *name;
        RouteName route;
        QVariantMap args;
        QStringList round; // from the focus it opens with
    };
    const QStringList verify { "verify_account_input", "verify_code_input", "verify_get_code_button",
        "verify_cannot_get_code", "dv_app_bar_back_button", "location_row" };
    const Case cases[] = {
        { "sign-in", Routes::kLoginV2, {},
            { "login_email_input", "login_password_input", "login_forget_pwd", "login_submit_button",
                "login_register_row", "login_third_7", "login_third_5", "login_third_3",
                "dv_app_bar_close_button", "location_row" } },
        { "registration", Routes::kRegisterVerifyV2, { { "mode", 0 } }, verify },
        { "lost password", Routes::kRegisterVerifyV2, { { "mode", 1 } }, verify },
        { "bind an address", Routes::kRegisterVerifyV2, { { "mode", 3 } }, verify },
        { "lost password of a known account", Routes::kRegisterVerifyV2,
            { { "mode", 1 }, { "account", "amy@example.com" } },
            { "verify_code_input", "verify_get_code_button", "verify_cannot_get_code",
                "dv_app_bar_back_button", "location_row", "verify_account_input" } },
        { "name and password", Routes::kRegisterInfo,
            { { "account", "amy@example.com" }, { "code", "123456" } },
            { "register_nickname_input", "register_password_input", "register_done_button",
                "dv_app_bar_close_button" } },
        { "new password", Routes::kSetPwd,
            { { "mode", 1 }, { "account", "amy@example.com" }, { "code", "123456" } },
            { "set_pwd_input", "set_pwd_next_button", "dv_app_bar_back_button" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString below = topName();
        NamedRoutes::push(c.route, c.args);
        ASSERT_TRUE(onTop(c.route)) << topName().toStdString();
        ASSERT_TRUE(waitFor([&] {
            QWidget *f = QApplication::focusWidget();
            return f && f->objectName() == c.round.first();
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : "none");
        // The back button comes once the page knows its place in the stack.
        ASSERT_TRUE(waitFor([&] {
            return std::all_of(c.round.cbegin(), c.round.cend(), [&](const QString &n) {
                QWidget *w = find(n);
                return w && w->isVisible();
            });
        }));
        QStringList went { c.round.first() };
        for (int i = 1; i <= c.round.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            went << (f ? f->objectName() : QString());
        }
        EXPECT_EQ(went, c.round + QStringList { c.round.first() }) << "once round and back to the start";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return topName() == below; })) << topName().toStdString();
        if (c.route == Routes::kLoginV2)
            NamedRoutes::push(Routes::kLoginV2); // the page the others open from
        ASSERT_TRUE(onTop(Routes::kLoginV2));
    }
}

} // namespace
