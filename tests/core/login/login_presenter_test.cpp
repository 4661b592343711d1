// Signing in, registering and setting a password over HTTP against the API
// stand-in, with what a completed sign-in stores.
#include "../core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "bean/book.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/login/login_presenter.h"
#include "core/login/login_rules.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"

namespace {

class LoginPresenterTest : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        // Base64 in both directions is a reversible replacement for the cipher, so a value stored
        // encrypted reads back as the same text.
        KV::setCipher([](const QString &p) { return QString(p.toUtf8().toBase64()); },
            [](const QString &c) { return QString::fromUtf8(QByteArray::fromBase64(c.toUtf8())); });
        // Signed out: the fixture's own sign-in only made the server's user.
        signOutLocally();
        AccountManager::resetForTest();
        account = QStringLiteral("amy@example.com");
        // A root category (parentid -1, level 1) that exists only on the server. A completed
        // sign-in has to fetch it, which gives the tests a local row to look for.
        Json cat { { "id", 71 }, { "name", "Food" }, { "type", 0 }, { "sort", 0 }, { "icon", "i" },
            { "userid", uid.toStdString() }, { "parentid", -1 }, { "level", 1 }, { "bookid", -1 } };
        peer->putItem(uid, "categories", cat);
        // Added last, after the local sign-out and the reset, so that nothing the set-up announces
        // ends up in changes.
        listener = std::make_shared<const EventHandler>([this](const QVariant &v) { changes << v.toBool(); });
        EventBus::instance().addListener(QStringLiteral("account.change"), listener);
    }
    void TearDown() override
    {
        // The handler captures this, so it has to leave the bus before the fixture is destroyed.
        // Removal needs the same event name and the same shared pointer that were added, which is
        // why the pointer is a member.
        EventBus::instance().removeListener(QStringLiteral("account.change"), listener);
        AccountManager::resetForTest();
        SyncFixture::TearDown();
    }
    // Asks for parent -1, so the result holds root categories; a subcategory shows up inside its
    // root's subList and not as a row of its own.
    std::vector<Category> localCategories()
    {
        return awaitTask(CategoryDao().getListByType(uid, -1, std::nullopt));
    }

    LoginPresenter presenter;
    QString account;
    EventListener listener;
    // One entry per account.change event, holding its bool payload. A completed sign-in adds true,
    // and an empty list means that nobody was told of a sign-in.
    QList<bool> changes;
};

// The account and the password are typed with blanks around them. The stored account equals the
// trimmed one, and comparing the whole list of changes also proves that the user is announced
// exactly once.
TEST_F(LoginPresenterTest, PasswordSignInStoresEverythingThenAnnouncesTheUser)
{
    EXPECT_TRUE(
        awaitTask(presenter.login(QStringLiteral("  amy@example.com "), QStringLiteral(" secret  "))));
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), uid);
    EXPECT_EQ(changes, QList<bool> { true });
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), account);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("login_platform")), LoginKind::kEmail);
    ASSERT_EQ(localCategories().size(), 1u);
    // Only the digest of the trimmed password leaves the device.
    const PeerRequest r = last("account/login");
    EXPECT_EQ(r.formField(QStringLiteral("pwd")), Security::md5Hex(QStringLiteral("secret")));
    EXPECT_FALSE(r.body.contains("secret"));
}

// Three failures in a row on one presenter: a wrong password, a failure after the password was
// accepted, and a reply without a token. The checks after each one would also catch something left
// over from the one before.
TEST_F(LoginPresenterTest, RefusedOrIncompleteSignInsStoreNothing)
{
    EXPECT_FALSE(awaitTask(presenter.login(account, QStringLiteral("wrong1"))));
    EXPECT_EQ(toasts, QStringList { "账号或密码错误" });
    EXPECT_FALSE(AccountManager::instance().isSignedIn());

    // The categories cannot be loaded: the sign-in is not completed.
    peer->failNext("category/listv2", ApiFault::EmptyMessage, 1, 500);
    // The password is right this time, so the failure comes from the category request that follows
    // the login. The account name and the token must both be missing afterwards, or the next start
    // would find a half-finished sign-in.
    EXPECT_FALSE(awaitTask(presenter.login(account, QStringLiteral("secret"))));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(KV::containsKey(QStringLiteral("login_account")));
    EXPECT_FALSE(KV::containsKey(AccountManager::kTokenPrefix + uid));

    // A reply without a token is a failed sign-in.
    LoginData noToken;
    // The user is filled in, so the token is the only thing wrong with this reply. It goes
    // straight to onPreLogin, without a login request.
    noToken.user = User::fromJson(Json { { "id", "5" } });
    noToken.token = QString();
    EXPECT_FALSE(awaitTask(presenter.onPreLogin(noToken)));
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(LoginPresenterTest, SubcategoriesNestedInTheReplyAreStoredWithTheirRoots)
{
    // Category 72 names 71 from SetUp as its parent. The root query must still give one row, with
    // 72 in that row's subList.
    Json sub { { "id", 72 }, { "name", "Lunch" }, { "type", 0 }, { "sort", 0 }, { "icon", "i" },
        { "userid", uid.toStdString() }, { "parentid", 71 }, { "level", 2 }, { "bookid", -1 } };
    peer->putItem(uid, "categories", sub);
    ASSERT_TRUE(awaitTask(presenter.login(account, QStringLiteral("secret"))));
    const std::vector<Category> roots = localCategories();
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_TRUE(roots[0].subList.has_value());
    ASSERT_EQ(roots[0].subList->size(), 1);
    EXPECT_EQ(roots[0].subList->front().id, 72);
}

TEST_F(LoginPresenterTest, ABookListThatCannotBeStoredStopsTheSignInAndSaysSo)
{
    QStringList shown;
    // The sink writes to a local list by reference, so an empty sink has to replace it before the
    // test returns.
    setToastSink([&](const ToastRequest &r) { shown << r.text; });
    // One book on the server gives the sign-in something to store, and the table it belongs in is
    // dropped next. The server's replies stay good and only the local write fails.
    peer->putItem(uid, "books", Book(9, uid).toJson());
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TABLE user_book2")); }));
    EXPECT_FALSE(awaitTask(presenter.login(account, QStringLiteral("secret"))));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(KV::containsKey(AccountManager::kTokenPrefix + uid));
    EXPECT_EQ(shown, QStringList { S::common_operation_failed() });
    setToastSink({});
}

TEST_F(LoginPresenterTest, CodeFlowsRegisterAndResetWithTheServersCode)
{
    const QString fresh = QStringLiteral("new@example.com");
    const std::optional<QString> digest = awaitTask(presenter.getVerifyCode(fresh, 1));
    ASSERT_TRUE(digest);
    const QString code = peer->verificationCode(fresh, 1);
    // getVerifyCode returns only a digest, and the typed code can be checked against it before
    // anything is sent.
    EXPECT_TRUE(LoginRules::checkVerifyCode(fresh, code, digest));
    EXPECT_TRUE(awaitTask(presenter.registerAccount(
        fresh, code, QStringLiteral("Neo"), QStringLiteral("passw0rd"), QStringLiteral("http://res/a.png"))));
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), fresh);

    // Registering also signs the new account in, so it is signed out before the flow goes on with
    // the other account.
    AccountManager::instance().onLogout();
    ASSERT_TRUE(awaitTask(presenter.getVerifyCode(account, 2)));
    const QString reset = peer->verificationCode(account, 2);
    // The code is the right one but too old, so the refusal is about its age. Asking again gives a
    // code that works.
    peer->expireCode(account, 2);
    EXPECT_FALSE(awaitTask(presenter.resetPassword(account, reset, QStringLiteral("brandnew"))));
    EXPECT_TRUE(toasts.contains(QStringLiteral("验证码已过期")));
    ASSERT_TRUE(awaitTask(presenter.getVerifyCode(account, 2)));
    EXPECT_TRUE(awaitTask(
        presenter.resetPassword(account, peer->verificationCode(account, 2), QStringLiteral(" brandnew "))));
    // The new password was sent with blanks around it and signs in without them, so the reset
    // trims it the way the sign-in does.
    EXPECT_TRUE(awaitTask(presenter.login(account, QStringLiteral("brandnew"))));
}

// With no server at the address the presenter names it and toasts nothing;
// a server that answers, even with a refusal, names nothing.
TEST_F(LoginPresenterTest, NoServerAtTheAddressIsNamedInsteadOfToasted)
{
    // A refusal is still an answer: it is toasted and no host is named.
    EXPECT_FALSE(awaitTask(presenter.login(account, QStringLiteral("wrong1"))));
    EXPECT_FALSE(presenter.unreachableHost());
    EXPECT_EQ(toasts, QStringList { "账号或密码错误" });
    toasts.clear();

    // The address stays; nothing listens there any more.
    const QString address = host = server.baseUrl();
    server.stop();
    // These credentials are correct, so the missing server is the only possible reason for the
    // failure.
    EXPECT_FALSE(awaitTask(presenter.login(account, QStringLiteral("secret"))));
    EXPECT_EQ(presenter.unreachableHost(), address);
    EXPECT_FALSE(awaitTask(presenter.getVerifyCode(account, 1)));
    EXPECT_EQ(presenter.unreachableHost(), address);
    EXPECT_FALSE(awaitTask(presenter.registerAccount(
        account, QStringLiteral("1234"), QStringLiteral("Amy"), QStringLiteral("passw0rd"), std::nullopt)));
    EXPECT_EQ(presenter.unreachableHost(), address);
    // The list was cleared before the server stopped, so this covers the sign-in, the code request
    // and the registration together.
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(' ').toStdString();
}

} // namespace
