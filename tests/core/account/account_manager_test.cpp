/*
 * Runs the account manager singleton against a key-value store kept in a scratch file, and checks
 * which stored entries yield a user and a token, when that counts as signed in, and what gets
 * written and announced. A test seeds entries by key or hands a user to the manager, then reads
 * back the manager, the store and the recorded events. The fixture listens to two account events
 * and keeps them in arrival order. Manager, store and event bus are process-wide, so each test
 * clears its state at both ends.
 */
#include "account/account_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "support/await.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reversible and easy to recognise: "t" becomes "enc:dA==", so a test can tell a stored cipher
// text from clear text.
QString fakeEncrypt(const QString &plain)
{
    return QStringLiteral("enc:") + QString(plain.toUtf8().toBase64());
}
QString fakeDecrypt(const QString &cipher)
{
    // Text without the prefix throws, which is how a test makes a stored entry unreadable;
    // "garbage" ends up here.
    if (!cipher.startsWith(QStringLiteral("enc:")))
        throw std::runtime_error("bad cipher text");
    // mid(4) skips the four characters of "enc:" and decodes the rest.
    return QString::fromUtf8(QByteArray::fromBase64(cipher.mid(4).toUtf8()));
}

// The id reappears as the suffix of the token keys and as the prefix of per-user keys. The
// non-ASCII name also checks that UTF-8 survives encryption and parsing.
const char *const kUserText = R"({"id":"10086","name":"小明","avatar":"a.png"})";

class AccountManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file path and the cipher are in place before init() reads the settings, and the
        // manager is reset last so no user of an earlier test is still held.
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::setCipher(fakeEncrypt, fakeDecrypt);
        KV::init();
        AccountManager::resetForTest();
        for (const char *name : { "account.change", "account.refresh" }) {
            const QString event = QString::fromLatin1(name);
            // The handle is kept with its event name because removal needs both. The lambda copies
            // the name, since the loop's own string is gone by the time an event arrives.
            listeners.push_back(
                { event, EventBus::instance().addListener(event, [this, event](const QVariant &v) {
                     events.push_back({ event, v.toBool() });
                 }) });
        }
    }
    void TearDown() override
    {
        // The listeners capture the fixture, and the bus outlives it, so they must go before the
        // fixture is destroyed.
        for (const auto &[name, listener] : listeners)
            EventBus::instance().removeListener(name, listener);
        // A test's hook may capture its local variables, which no longer exist at this point.
        AccountManager::setLoginRefreshHook(nullptr);
        AccountManager::resetForTest();
        KV::resetForTest();
        KV::clearHooksForTest();
    }
    // A new process start: memory gone, settings re-read.
    void restart()
    {
        // Pending writes must reach the file before memory is dropped, or the re-read would miss
        // them. A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(KV::flush());
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::init();
        AccountManager::resetForTest();
    }

    QTemporaryDir dir;
    std::vector<std::pair<QString, bool>> events;
    std::vector<std::pair<QString, EventListener>> listeners;
};

TEST_F(AccountManagerTest, OlderPlainEntriesMoveToEncryptedKeysOnFirstRead)
{
    // Saved without the third argument, so both entries are clear text under the older key names.
    // The token key ends in the id found inside the user record.
    KV::saveSysString(QStringLiteral("u_account_data"), QString::fromUtf8(kUserText));
    KV::saveSysString(QStringLiteral("u_actok_10086"), QStringLiteral("tok-abc"));

    auto user = AccountManager::instance().init();
    ASSERT_TRUE(user);
    EXPECT_EQ((*user)["name"], "小明");
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), QStringLiteral("10086"));
    EXPECT_EQ(AccountManager::instance().token(), QStringLiteral("tok-abc"));

    // The move is complete only when the clear entries are gone as well, not merely copied.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u_account_data")));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u_actok_10086")));
    const QString storedToken = KV::getSysString(QStringLiteral("u_actok2_10086")).value_or(QString());
    EXPECT_NE(storedToken, QStringLiteral("tok-abc")) << "the token is not kept in clear";
    // Being different from the clear token is not enough: the stored text must also decrypt to the
    // same token.
    EXPECT_EQ(fakeDecrypt(storedToken), QStringLiteral("tok-abc"));
    EXPECT_NE(KV::getSysString(QStringLiteral("u_account_datav2")), QString::fromUtf8(kUserText));

    // A second start reads the new keys only.
    restart();
    user = AccountManager::instance().init();
    ASSERT_TRUE(user);
    EXPECT_EQ(AccountManager::instance().token(), QStringLiteral("tok-abc"));
    EXPECT_TRUE(AccountManager::instance().isSignedIn());
}

TEST_F(AccountManagerTest, NewKeysWinOverLeftoverPlainEntries)
{
    // The third argument sends the value through the cipher. The plain leftovers name another
    // user, "1", and another token, "old", so reading either by mistake would show.
    KV::saveSysString(QStringLiteral("u_account_datav2"), QString::fromUtf8(kUserText), true);
    KV::saveSysString(QStringLiteral("u_actok2_10086"), QStringLiteral("new"), true);
    KV::saveSysString(QStringLiteral("u_account_data"), QStringLiteral(R"({"id":"1"})"));
    KV::saveSysString(QStringLiteral("u_actok_10086"), QStringLiteral("old"));
    AccountManager::instance().init();
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), QStringLiteral("10086"));
    EXPECT_EQ(AccountManager::instance().token(), QStringLiteral("new"));
}

TEST_F(AccountManagerTest, StoredUserWithoutTokenIsNotSignedIn)
{
    KV::saveSysString(QStringLiteral("u_account_datav2"), QString::fromUtf8(kUserText), true);
    auto user = AccountManager::instance().init();
    ASSERT_TRUE(user);
    // The user record alone is returned and held, but the login id stays empty, because it follows
    // the signed-in state and not the held user.
    EXPECT_FALSE(AccountManager::instance().isSignedIn());
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), QString());
}

TEST_F(AccountManagerTest, StoredUserRecordsThatGiveNoUser)
{
    // A JSON null, an object without an id, an array and text that does not parse. Each is stored
    // encrypted, so decryption succeeds and the content alone decides.
    const char *const texts[] = { "null", R"({"name":"no id"})", "[1,2]", "not json" };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // Drops what the round before left in the manager; the save below then overwrites the same
        // key.
        restart();
        KV::saveSysString(QStringLiteral("u_account_datav2"), QString::fromUtf8(text), true);
        EXPECT_FALSE(AccountManager::instance().init());
        EXPECT_FALSE(AccountManager::instance().isSignedIn());
    }
}

TEST_F(AccountManagerTest, UnreadableStoredTokenKeepsWhatWasRead)
{
    KV::saveSysString(QStringLiteral("u_account_datav2"), QString::fromUtf8(kUserText), true);
    // The token is read after the user, so the cipher's exception arrives when the user is already
    // held. It must not escape init(); the token simply stays empty.
    KV::saveSysString(QStringLiteral("u_actok2_10086"), QStringLiteral("garbage")); // not a cipher text
    auto user = AccountManager::instance().init();
    ASSERT_TRUE(user) << "the user read before the failure stays held";
    EXPECT_FALSE(AccountManager::instance().token());
}

TEST_F(AccountManagerTest, PreLoginHoldsValuesAndPrefixesUserKeys)
{
    auto user = parseJsonOrDiscarded(QByteArray(kUserText));
    // The result tells whether the manager is now signed in: false for a user without a token,
    // true below when both are given.
    EXPECT_FALSE(AccountManager::instance().onPreLogin(user, std::nullopt));
    EXPECT_TRUE(AccountManager::instance().user());
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), QString());

    EXPECT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("t")));
    // The user call adds the signed-in id to the key, so "week" is stored as "10086_week"; the
    // system call reads that full key.
    KV::saveUserInt(QStringLiteral("week"), 7);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("10086_week")), 7);
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u_account_datav2")))
        << "nothing is stored before sign-in ends";

    AccountManager::instance().notifyLogin();
    // A count of one also shows that the two onPreLogin() calls announced nothing.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(QStringLiteral("account.change"), true));
}

TEST_F(AccountManagerTest, NotifyLoginRefreshesAutomationAfterTheEvent)
{
    std::vector<QString> order;
    // The hook notes how many events had arrived when it ran: 1 means the event went out first, 0
    // would mean the refresh came too early.
    AccountManager::setLoginRefreshHook(
        [&order, this] { order.push_back(QStringLiteral("refresh after %1 event(s)").arg(events.size())); });
    AccountManager::instance().notifyLogin();
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("refresh after 1 event(s)") }));
}

TEST_F(AccountManagerTest, UpdateInfoReplacesStoresAndAnnounces)
{
    // A missing user and a user without an id are both refused, and neither sends an event.
    EXPECT_FALSE(awaitTask(AccountManager::instance().updateInfo(std::nullopt)));
    EXPECT_FALSE(awaitTask(AccountManager::instance().updateInfo(Json { { "name", "no id" } })));
    EXPECT_TRUE(events.empty());

    AccountManager::instance().onPreLogin(parseJsonOrDiscarded(QByteArray(kUserText)), QStringLiteral("t"));
    Json renamed = parseJsonOrDiscarded(QByteArray(kUserText));
    renamed["name"] = "大明";
    EXPECT_TRUE(awaitTask(AccountManager::instance().updateInfo(renamed)));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(QStringLiteral("account.refresh"), true));
    // The last argument decrypts on reading, so the comparison is with the record itself.
    const auto stored = KV::getSysString(QStringLiteral("u_account_datav2"), std::nullopt, true);
    ASSERT_TRUE(stored);
    EXPECT_EQ(parseJsonOrDiscarded(*stored)["name"], "大明");
}

TEST_F(AccountManagerTest, SaveTokenNeedsAHeldUser)
{
    // With no user held there is no id to complete the token key.
    EXPECT_FALSE(AccountManager::instance()._saveToken(QStringLiteral("t")));
    AccountManager::instance().onPreLogin(parseJsonOrDiscarded(QByteArray(kUserText)), QStringLiteral("t"));
    EXPECT_TRUE(AccountManager::instance()._saveToken(QStringLiteral("t")));
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_10086"), std::nullopt, true), QStringLiteral("t"));
    // An empty optional removes the entry and still counts as success.
    EXPECT_TRUE(AccountManager::instance()._saveToken(std::nullopt));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u_actok2_10086")));
}

} // namespace
