// Sign-in completion, sign-out and the login check.
#include "account/account_manager.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s_base.h"
#include "support/await.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char *const kUserText = R"({"id":"10086","name":"小明","avatar":"a.png"})";

// Every effect of a sign-in or sign-out lands in one ordered list, so the
// order of the steps is what the tests compare.
class AccountSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is fixed because the toast test compares English wording.
        S::load(AppLocale::of("en", QStringLiteral("US")));
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        // This cipher adds no prefix and never throws; these tests need only a reversible one.
        KV::setCipher([](const QString &p) { return QString(p.toUtf8().toBase64()); },
            [](const QString &c) { return QString::fromUtf8(QByteArray::fromBase64(c.toUtf8())); });
        KV::init();
        AccountManager::resetForTest();
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        listener
            = EventBus::instance().addListener(QStringLiteral("account.change"), [this](const QVariant &v) {
                  // The manager is asked at the moment the event arrives, so the step shows
                  // whether the user was already dropped when listeners run. The flag prints as 1
                  // or 0.
                  const bool held = AccountManager::instance().user().has_value();
                  steps << QStringLiteral("account.change %1 user %2")
                               .arg(v.toBool())
                               .arg(held ? "held" : "gone");
              });
        AccountManager::SessionHooks h;
        // Writes down the login id seen during the reload: '10086' after a sign-in, '' after a
        // sign-out. There is nothing to await, so the step is recorded as soon as the body runs.
        h.reloadCurrentBook = [this]() -> QCoro::Task<> {
            steps << QStringLiteral("book for '%1'").arg(AccountManager::instance().getLoginUserId());
            co_return;
        };
        h.clearAppLock = [this](const QString &id) { steps << "app lock off " + id; };
        h.resetUserSwitches = [this] { steps << QStringLiteral("switches reset"); };
        h.refreshHomePanels = [this] { steps << QStringLiteral("panels"); };
        // An empty optional stands for nobody signed in and is recorded as "none".
        h.configureFeedback = [this](const std::optional<Json> &user) {
            steps << QStringLiteral("feedback %1")
                         .arg(user ? fromStd((*user)["name"].get<std::string>()) : "none");
        };
        h.identifyAnalytics = [this](const QString &id) { steps << "analytics " + id; };
        // Reads the field at call time, so a test can change the device id after SetUp.
        h.deviceId = [this] { return deviceId; };
        AccountManager::setSessionHooks(std::move(h));
    }
    void TearDown() override
    {
        // Hooks, listener and toast sink all capture the fixture, so they are taken out before it
        // is destroyed.
        AccountManager::setSessionHooks({});
        EventBus::instance().removeListener(QStringLiteral("account.change"), listener);
        setToastSink({});
        AccountManager::resetForTest();
        KV::resetForTest();
        KV::clearHooksForTest();
    }

    // Goes through both halves of a sign-in: onPreLogin() holds the user and token in memory,
    // afterLogin() stores them and runs the hooks. The steps are then cleared, so a test sees only
    // what follows.
    void signInFully()
    {
        AccountManager::instance().onPreLogin(
            parseJsonOrDiscarded(QByteArray(kUserText)), QStringLiteral("tok"));
        awaitTask(AccountManager::instance().afterLogin());
        steps.clear();
    }

    TextStateGuard texts;
    QTemporaryDir dir;
    QStringList steps;
    QStringList toasts;
    QString deviceId = QStringLiteral("dev-1");
    EventListener listener;
};

TEST_F(AccountSessionTest, CheckLoginShowsAHintUnlessSignedIn)
{
    AccountManager &m = AccountManager::instance();
    m.onPreLogin(parseJsonOrDiscarded(QByteArray(kUserText)), std::nullopt); // user without token
    EXPECT_FALSE(m.checkLogin());
    EXPECT_FALSE(m.checkLogin(QStringLiteral("Sign in to export")));
    // The first call falls back to the default text, the second shows the caller's own.
    EXPECT_EQ(toasts, (QStringList { "Please log in first", "Sign in to export" }));

    toasts.clear();
    m.onPreLogin(parseJsonOrDiscarded(QByteArray(kUserText)), QStringLiteral("tok"));
    EXPECT_TRUE(m.checkLogin(QStringLiteral("unused")));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(AccountSessionTest, AfterLoginStoresThenTellsTheRestInOrder)
{
    AccountManager::instance().onPreLogin(parseJsonOrDiscarded(QByteArray(kUserText)), QStringLiteral("tok"));
    awaitTask(AccountManager::instance().afterLogin());
    // The book is reloaded first, with the new id already in force, and the event follows;
    // feedback and analytics come last. Home panels are not refreshed on sign-in, only on
    // sign-out.
    EXPECT_EQ(steps,
        (QStringList {
            "book for '10086'", "account.change 1 user held", "feedback 小明", "analytics 10086" }));
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_10086"), std::nullopt, true), QStringLiteral("tok"));
    const auto stored = KV::getSysString(QStringLiteral("u_account_datav2"), std::nullopt, true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(parseJsonOrDiscarded(*stored)["id"], "10086");
}

TEST_F(AccountSessionTest, SignOutDropsTheTokenAtOnceAndTheUserAfter)
{
    signInFully();
    AccountManager &m = AccountManager::instance();
    // Returns after the synchronous half; the remaining steps need the event loop.
    EXPECT_TRUE(m.onLogout());
    // Before the asynchronous tail: no longer signed in, the user still held.
    EXPECT_FALSE(m.isSignedIn());
    EXPECT_TRUE(m.user().has_value());
    EXPECT_EQ(m.getLoginUserId(), QString());
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u_actok2_10086")));
    // The app lock is cleared for "10086" although getLoginUserId() is already empty here, so the
    // id has to be taken before the token is dropped.
    EXPECT_EQ(steps, (QStringList { "app lock off 10086", "switches reset" }));

    // Runs the event loop so the asynchronous tail can finish.
    pumpEvents(50);
    EXPECT_FALSE(m.user().has_value());
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u_account_datav2")));
    // The list was not cleared, so the first two steps are those of the synchronous half. The
    // event comes after the user is dropped, and analytics switches to an identity made from the
    // device id.
    EXPECT_EQ(steps,
        (QStringList { "app lock off 10086", "switches reset", "book for ''", "panels",
            "account.change 0 user gone", "feedback none", "analytics device_dev-1" }));

    // A restart finds nobody signed in; the per-user settings stay.
    AccountManager::resetForTest();
    // Memory was just reset, so this result comes from the store, where both the token and the
    // user entry are gone.
    EXPECT_FALSE(m.init().has_value());
}

TEST_F(AccountSessionTest, ADeviceWithoutIdIsIdentifiedBySixRandomDigits)
{
    // Cleared before the sign-in; the hook hands out the empty id when the sign-out asks for it.
    deviceId.clear();
    signInFully();
    AccountManager::instance().onLogout();
    pumpEvents(50);
    // last() must not be called on an empty list, so the test stops here if nothing was recorded.
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^analytics device_[0-9]{6}$")).match(steps.last()).hasMatch())
        << steps.last().toStdString();
    // The digits are random, so one draw proves little: a number that lost its leading zeros, 42
    // in place of 000042, would turn up only now and then.
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^device_[0-9]{6}$"))
                        .match(AccountManager::signedOutIdentity(QString()))
                        .hasMatch());
}

} // namespace
