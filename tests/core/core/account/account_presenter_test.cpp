// The account operations against the stand-in server: the binding rules,
// bind and unbind, the signed-in devices and deleting the account.
#include "core/account/account_presenter.h"

#include "account/account_manager.h"
#include "common/deploy/security.h"
#include "common/records/bill.h"
#include "core/account/account_erase.h"
#include "core/auth/local_auth_kit.h"
#include "core/encrypt/encrypt.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s.h"
#include "peer/account_peer.h"
#include "support/presenter_fixture.h"

#include <functional>

#include <memory>

namespace {

// A field passed as {} arrives as an empty string, so the e-mail holds an empty value rather than
// none. The rules under test must therefore treat empty as not bound.
User userWith(int platform, QString phone, QString email, QString wx, QString apple)
{
    User u;
    u.id = QStringLiteral("1");
    u.platform = platform;
    u.phone = phone;
    u.email = email;
    u.weixinid = wx;
    u.appleid = apple;
    return u;
}

// Keeps the order of the rows, so the comparisons below check the order on the page as well as the
// set of kinds.
QList<int> kinds(const QList<AccountBind> &rows)
{
    QList<int> out;
    for (const AccountBind &b : rows)
        out << b.kind;
    return out;
}

TEST(AccountRulesTest, TheBindingRowsFollowHowTheAccountWasMade)
{
    // The numbers in rows are the codes also used for the platform: 2 phone, 6 e-mail, 7 WeChat.
    // An account gets no row for the e-mail or WeChat it was made with, and a phone row only if it
    // has a phone. An Apple id gets no row of its own, yet it counts as another way in, so
    // phoneIsLast is false with one.
    struct Case {
        const char *what;
        User user;
        QList<int> rows;
        bool phoneIsLast;
    };
    const QString phone = QStringLiteral("13800000000");
    const QString mail = QStringLiteral("a@b.c");
    const QList<Case> cases {
        { "phone account alone", userWith(2, phone, {}, {}, {}), { 2, 7, 6 }, true },
        { "phone account with e-mail", userWith(2, phone, mail, {}, {}), { 2, 7, 6 }, false },
        { "phone account with WeChat", userWith(2, phone, {}, QStringLiteral("wx"), {}), { 2, 7, 6 }, false },
        { "phone account with Apple id", userWith(2, phone, {}, {}, QStringLiteral("ap")), { 2, 7, 6 },
            false },
        { "e-mail account: no e-mail row", userWith(6, {}, mail, {}, {}), { 7 }, false },
        { "WeChat account: no WeChat row", userWith(7, {}, {}, QStringLiteral("wx"), {}), { 6 }, false },
        { "WeChat account with phone", userWith(7, phone, {}, QStringLiteral("wx"), {}), { 2, 6 }, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(kinds(AccountRules::bindRows(c.user)), c.rows) << c.what;
        EXPECT_EQ(AccountRules::phoneIsLastSignIn(c.user), c.phoneIsLast) << c.what;
    }
    // All fields are empty strings here, and the first row must still report no value instead of
    // an empty one.
    EXPECT_TRUE(AccountRules::bindRows(userWith(7, {}, {}, {}, {}))[0].value == std::nullopt);
}

// Runs the presenter against an AccountPeer that plays the server's side of the account. hold()
// gives server and device the same user, so a later difference between accounts->profile() and
// held() comes from the operation under test.
class AccountPresenterTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        S::load(AppLocale::of(QStringLiteral("en")));
        // The held user is stored encrypted, as the app stores it.
        KV::setCipher([](const QString &t) { return Encrypt::aesEncrypt(t); },
            [](const QString &t) { return Encrypt::aesDecrypt(t); });
        accounts = std::make_unique<AccountPeer>(*peer);
        // Taken before AccountManager is reset below, because hold() needs the token to sign the
        // user in again.
        token = heldToken();
        AccountManager::resetForTest();
        // The default user is an e-mail account. Tests of phone rules call hold() again with other
        // fields.
        hold(Json { { "platform", 6 }, { "email", "amy@example.com" } });
        presenter = std::make_unique<AccountPresenter>();
    }
    void TearDown() override
    {
        // The order matters: the presenter goes before the account state it works on, and the
        // server stops before the AccountPeer that answers its requests is destroyed. The base
        // class comes last because the peer and the server belong to it.
        presenter.reset();
        AccountManager::resetForTest();
        server.stop();
        accounts.reset();
        PresenterFixture::TearDown();
    }
    // The server's profile of the user, and the same held on the device.
    void hold(const Json &fields, const QString &password = QStringLiteral("secret"))
    {
        // The profile is read back from the peer, so the device holds just what the server would
        // send. The default password is the one the deletion tests enter.
        accounts->setProfile(uid, fields, password);
        AccountManager::instance().onPreLogin(accounts->profile(uid), token);
    }
    // Dereferences without a check, so it may be called only while a user is held, not after a
    // deletion has signed him out. It returns a copy, which does not follow later changes.
    User held() const { return *AccountRules::heldUser(); }
    void seedUserData()
    {
        // One bill for the user and one for somebody else, so that a deletion which clears the
        // whole table is told from one that takes the user's rows.
        for (const auto &[id, owner] : { std::pair { 1, uid }, std::pair { 2, QStringLiteral("other") } }) {
            Bill b;
            b.id = id;
            b.userid = owner;
            b.bookId = 1;
            b.money = 10;
            b.time = 1700000000;
            putRow(QStringLiteral("user_bill"), b.toDbJson());
        }
        KV::saveSysString(QStringLiteral("login_account"), QStringLiteral("amy@example.com"));
        // Stores a security code for the held user, so this must run after hold(). The line after
        // the next puts a code under another user's key, which has to survive.
        awaitTask(LocalAuthKit::saveSecurityType(2, QStringLiteral("1234")));
        KV::saveSysString(QStringLiteral("other_securityPinCode"), QStringLiteral("kept"));
    }
    std::unique_ptr<AccountPeer> accounts;
    std::unique_ptr<AccountPresenter> presenter;
    std::optional<QString> token;
};

TEST_F(AccountPresenterTest, AWrongPasswordKeepsEverythingAndTheRightOneSignsOutAndForgetsTheUser)
{
    seedUserData();
    // The wrong password comes first, on the same data: the checks up to the second attempt show
    // that a refusal erased nothing, so what is gone afterwards was taken by the accepted one.
    EXPECT_FALSE(awaitTask(presenter->deleteByPassword(QStringLiteral("wrong-one"))));
    EXPECT_TRUE(toasts.contains(QStringLiteral("密码错误"))) << toasts.join('|').toStdString();
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill")).size(), 2u);
    EXPECT_TRUE(LocalAuthKit::hasSecurityCode());
    EXPECT_TRUE(KV::getSysString(QStringLiteral("login_account")).has_value());
    EXPECT_FALSE(accounts->deleted(uid));

    // The spaces around the password are deliberate. The digest sent must equal that of the bare
    // word, so the input has to be trimmed before it is hashed.
    EXPECT_TRUE(awaitTask(presenter->deleteByPassword(QStringLiteral("  secret "))));
    const PeerRequest sent = last("account/cancelaccount");
    EXPECT_EQ(sent.formField(QStringLiteral("pwd")), Security::md5Hex(QStringLiteral("secret")));
    EXPECT_FALSE(sent.body.contains("secret")) << "the password goes out only as its digest";
    EXPECT_TRUE(accounts->deleted(uid));
    EXPECT_FALSE(AccountManager::instance().isSignedIn());
    // The session ends before the task returns, but the held user may be dropped a little later,
    // so the test runs the event loop until he is gone.
    ASSERT_TRUE(pumpUntil([] { return !AccountManager::instance().user(); }));
    EXPECT_FALSE(KV::getSysString(QStringLiteral("login_account")).has_value());
    const auto rows = rowsOf(QStringLiteral("user_bill"));
    ASSERT_EQ(rows.size(), 1u) << "only the deleted user's rows go";
    EXPECT_EQ(rows[0]["userid"], "other");
    // The key is spelled out with the uid because no user is held any more for a lookup of the
    // current user's settings.
    EXPECT_FALSE(KV::containsKey(uid + QStringLiteral("_securityPinCode")));
    EXPECT_FALSE(KV::containsKey(AccountManager::kTokenPrefix + uid));
    EXPECT_EQ(KV::getSysString(QStringLiteral("other_securityPinCode")), QStringLiteral("kept"));
}

TEST_F(AccountPresenterTest, ANetworkFailureWhileDeletingKeepsTheSession)
{
    seedUserData();
    // The request fails without an answer from the account code, so the device cannot know that
    // the account is gone. The local erase must wait for the server's yes.
    peer->failNext("account/cancelaccount", ApiFault::Http404);
    EXPECT_FALSE(awaitTask(presenter->deleteByPassword(QStringLiteral("secret"))));
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill")).size(), 2u);
    EXPECT_TRUE(LocalAuthKit::hasSecurityCode());
}

// The server deleted the account, so the page closes; what this device could
// not erase stays marked for the next start, and the user is told.
TEST_F(AccountPresenterTest, AnEraseThatFailsAfterTheServersDeletionIsSaidAndLeftForTheNextStart)
{
    seedUserData();
    failWritesOn(QStringLiteral("user_bill"));
    // The result speaks of the server's deletion and not of the local erase, so it is true
    // although the rows could not be removed.
    EXPECT_TRUE(awaitTask(presenter->deleteByPassword(QStringLiteral("secret"))));
    EXPECT_TRUE(accounts->deleted(uid));
    EXPECT_FALSE(AccountManager::instance().isSignedIn());
    EXPECT_TRUE(toasts.contains(S::account_erase_unfinished())) << toasts.join('|').toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill")).size(), 2u) << "all rows or none";
    EXPECT_EQ(KV::getSysString(AccountErase::kPendingKey), uid);
}

TEST_F(AccountPresenterTest, UnbindingTakesTheServersUserAndARefusalChangesNothing)
{
    // A phone account with an e-mail has two ways in, so one of them may go. After the e-mail is
    // unbound the same account has just the phone left.
    hold(Json { { "platform", 2 }, { "phone", "13800000000" }, { "email", "amy@example.com" } });
    EXPECT_TRUE(awaitTask(presenter->unbind(User::Email)));
    // Accepts both an absent and an empty e-mail as unbound.
    EXPECT_EQ(held().email.value_or(QString()), QString());
    EXPECT_EQ(last("account/unbind").formField(QStringLiteral("pt")), QStringLiteral("6"));
    // Now the phone is the only way in: the server refuses, as the page's guard would.
    EXPECT_TRUE(AccountRules::phoneIsLastSignIn(held()));
    EXPECT_FALSE(awaitTask(presenter->unbind(User::Phone)));
    EXPECT_EQ(held().phone, QStringLiteral("13800000000"));
    EXPECT_FALSE(toasts.isEmpty());
}

TEST_F(AccountPresenterTest, AWeChatAccountBoundElsewhereIsToldThroughTheCallbackOnly)
{
    // Another account already has this WeChat id, which makes the server refuse the binding below.
    accounts->setProfile(QStringLiteral("other"), Json { { "weixinid", "wx-code" } });
    QString told;
    // With a callback given, the refusal goes there and no toast is shown, so the user is not told
    // twice. The callback writes to a local by reference, which is fine because awaitTask ends
    // before the local does.
    EXPECT_FALSE(awaitTask(
        presenter->bindWeChat(QStringLiteral("wx-code"), true, [&](const QString &m) { told = m; })));
    EXPECT_EQ(told, QStringLiteral("该微信已绑定其他账号"));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
    EXPECT_EQ(last("account/bindwx").formField(QStringLiteral("webauth")), QStringLiteral("1"));

    // The same call without a callback and with a free id: it succeeds, and the new id must show
    // in the held user.
    EXPECT_TRUE(awaitTask(presenter->bindWeChat(QStringLiteral("wx-new"), false)));
    EXPECT_EQ(held().weixinid, QStringLiteral("wx-new"));
}

TEST_F(AccountPresenterTest, ABindingOrUnbindingTheServerTookIsHeldAfterThePageClosed)
{
    hold(Json { { "platform", 2 }, { "phone", "13800000000" }, { "email", "amy@example.com" } });
    struct Case {
        const char *name;
        const char *path;
        // The page is passed in, so that the loop can create one per case and destroy it while the
        // task is still running.
        std::function<QCoro::Task<bool>(AccountPresenter &)> run;
        std::function<bool(const User &)> held;
    } cases[] = {
        { "bind", "/account/bindwx",
            [](AccountPresenter &p) { return p.bindWeChat(QStringLiteral("wx-late"), false, {}); },
            [](const User &u) { return u.weixinid == QStringLiteral("wx-late"); } },
        { "unbind", "/account/unbind", [](AccountPresenter &p) { return p.unbind(User::Email); },
            [](const User &u) { return u.email.value_or(QString()).isEmpty(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The delay keeps the request open while the page is destroyed. Without it the reply might
        // arrive first and the case would prove nothing. The server's paths start with a slash,
        // unlike those given to peer->failNext().
        server.setFault(c.path, PeerFault::Delay, 1, 300);
        auto page = std::make_unique<AccountPresenter>();
        // A QCoro task starts running when it is called, so the request is already under way when
        // the page goes. From then on the coroutine must not touch the presenter, yet it still has
        // to store the server's answer.
        auto task = c.run(*page);
        page.reset(); // the page closes before the reply
        awaitTask(std::move(task));
        // c.held is the check of this case and held() is the fixture's read of the stored user.
        EXPECT_TRUE(c.held(held()));
        server.clearFaults();
    }
}

TEST_F(AccountPresenterTest, ANameTheServerTookIsHeldAndARefusedOneIsNot)
{
    EXPECT_TRUE(awaitTask(presenter->updateInfo(QStringLiteral("Bea"), std::nullopt)));
    EXPECT_EQ(held().name, QStringLiteral("Bea"));
    EXPECT_EQ(accounts->profile(uid)["name"], "Bea");
    // A name of nothing but spaces is refused, and the name taken before must stay.
    EXPECT_FALSE(awaitTask(presenter->updateInfo(QStringLiteral("  "), std::nullopt)));
    EXPECT_EQ(held().name, QStringLiteral("Bea"));
}

TEST_F(AccountPresenterTest, DevicesLoadAndARemovalTakesExactlyThatRecord)
{
    accounts->addDevice(uid, 11, QStringLiteral("dev-a"), QStringLiteral("Laptop"), 1700000000, true);
    // Records 12 and 13 are two sign-ins of the same device dev-b. A removal that went by the
    // device alone would take both, so the record's id has to decide.
    accounts->addDevice(uid, 12, QStringLiteral("dev-b"), QStringLiteral("Phone"), 1700000100);
    accounts->addDevice(uid, 13, QStringLiteral("dev-b"), QStringLiteral("Phone"), 1700000200);
    const auto records = awaitTask(presenter->loginRecords());
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3);
    EXPECT_TRUE(records->at(0).iscurrent);
    // Index 2 is record 13. The request carries its id as did and the device as v, and record 12
    // must still be there afterwards.
    EXPECT_TRUE(awaitTask(presenter->removeLoginRecord(records->at(2))));
    const PeerRequest sent = last("account/removelogin");
    EXPECT_EQ(sent.formField(QStringLiteral("did")), QStringLiteral("13"));
    EXPECT_EQ(sent.formField(QStringLiteral("v")), QStringLiteral("dev-b"));
    ASSERT_EQ(accounts->devices(uid).size(), 2u);
    EXPECT_EQ(accounts->devices(uid)[1]["id"], 12);
    // The list loaded earlier still contains the removed record, as a page that was not reloaded
    // would, and a second removal reports failure.
    EXPECT_FALSE(awaitTask(presenter->removeLoginRecord(records->at(2)))) << "already gone";
    peer->failNext("account/loginrecords2", ApiFault::Http404);
    // A failed load gives no list at all, which a caller can tell from an empty list of devices.
    EXPECT_FALSE(awaitTask(presenter->loginRecords()));
}

} // namespace
