/*
 * Drives the account holder, the user settings and the book holder, and checks that the session
 * object and the code that reads through it agree after each change. Login, token and user changes
 * go in through AccountManager, settings through KV or UserApiConfigs, and books through
 * BookManager. The results are read back from SessionContext and from readers such as BillDao,
 * CurrencyHelper and ApiEnvironment. All of these are process-wide, so the fixture resets them
 * around each test and installs the wiring before any change is made.
 */
#include "core/session/session_context.h"

#include "../config/settings_store_fixture.h"
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api_environment.h"
#include "core/startup/session_wiring.h"
#include "currency/currency_helper.h"
#include "database/bill_dao.h"

#include <functional>

namespace {

// Teardown starts by removing the wiring, so the resets that follow run without it. BookManager is
// reset only there, which is enough to keep a book switched in one test out of the next.
class SessionContextTest : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        AccountManager::resetForTest();
        UserApiConfigs::resetForTest();
        SessionWiring::install();
    }
    void TearDown() override
    {
        SessionWiring::removeForTest();
        AccountManager::resetForTest();
        BookManager::resetForTest();
        UserApiConfigs::resetForTest();
        SettingsStoreFixture::TearDown();
    }
    static SessionContext &session() { return SessionContext::instance(); }
    static AccountManager &account() { return AccountManager::instance(); }
};

TEST_F(SessionContextTest, EveryChangeOfTheAccountHolderReachesItsReaders)
{
    struct Step {
        const char *what;
        std::function<void()> change;
        bool signedIn;
        const char *userId;
    };
    // The steps build on each other and their order matters. "token back" sets only a token, yet
    // expects u42, because dropping the token left the user record in place. Being signed in takes
    // both halves: a user without a token and a token without a user each count as signed out,
    // with an empty id.
    const Step steps[] = {
        { "signed in",
            [] {
                account().onPreLogin(Json { { "id", "u42" } }, QStringLiteral("tok"));
            },
            true, "u42" },
        { "token dropped", [] { account()._setToken(std::nullopt); }, false, "" },
        { "token back", [] { account()._setToken(QStringLiteral("tok2")); }, true, "u42" },
        { "user without token",
            [] {
                // The id is a JSON number here and a string in the first step; readers must see
                // the text "7" for it.
                account().onPreLogin(Json { { "id", 7 } }, std::nullopt);
            },
            false, "" },
        { "another user",
            [] {
                account().onPreLogin(Json { { "id", 7 } }, QStringLiteral("t7"));
            },
            true, "7" },
        { "user record dropped", [] { account()._setUser(std::nullopt); }, false, "" },
        { "holder reset", [] { AccountManager::resetForTest(); }, false, "" },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // An empty id also selects the expected settings key below: "k" stays bare when signed out
        // and becomes "u42_k" for u42.
        const QString id = QString::fromLatin1(s.userId);
        EXPECT_EQ(session().signedIn(), s.signedIn);
        EXPECT_EQ(session().loginUserId(), id);
        EXPECT_EQ(account().getLoginUserId(), id) << "the holder and the session disagree";
        // The readers that used to have their own source each.
        EXPECT_EQ(KV::_getUserKey(QStringLiteral("k")), id.isEmpty() ? QStringLiteral("k") : id + "_k");
        EXPECT_EQ(BillDao::loginUserId(), id);
        EXPECT_EQ(ApiEnvironment::current().signedIn(), s.signedIn);
        EXPECT_EQ(ApiEnvironment::current().heldToken(), account().token().value_or(QString()));
    }
}

TEST_F(SessionContextTest, SwitchesAndBaseCurrencyFollowTheUserInScope)
{
    // Stored through the system-level calls with the user prefix written out, before anyone is
    // signed in. The login of u1 must then pick these values up without any further save.
    KV::saveSysString(QStringLiteral("u1_confu_basecur"), QStringLiteral("USD"));
    KV::saveSysInt(QStringLiteral("u1_confu_tagon"), 1);
    KV::saveSysInt(QStringLiteral("u1_confu_mcurrency"), 1);
    KV::saveSysInt(QStringLiteral("u1_confu_thousands"), 1);

    account().onPreLogin(Json { { "id", "u1" } }, QStringLiteral("tok"));
    EXPECT_EQ(session().baseCurrency(), QStringLiteral("USD"));
    EXPECT_TRUE(session().tagEnabled());
    EXPECT_TRUE(session().multiCurrency());
    EXPECT_TRUE(session().thousandsEnabled());
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QStringLiteral("$"));
    EXPECT_TRUE(BillDao::tagEnabled());

    // Signed out, the bare keys apply, and nothing is stored under them.
    account()._setToken(std::nullopt);
    // With no value stored under the bare key the currency falls back to CNY, and the sign for it
    // is empty rather than a symbol.
    EXPECT_EQ(session().baseCurrency(), QStringLiteral("CNY"));
    EXPECT_FALSE(session().tagEnabled());
    EXPECT_FALSE(session().multiCurrency());
    EXPECT_FALSE(session().thousandsEnabled());
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QString());
}

TEST_F(SessionContextTest, ASavedSettingReachesTheSessionAtOnce)
{
    account().onPreLogin(Json { { "id", "u1" } }, QStringLiteral("tok"));
    int currency = 0;
    int switches = 0;
    // Context object for both connections. It is declared after the counters the lambdas capture
    // by reference, so it is destroyed first and the connections end before the counters do.
    QObject counting;
    QObject::connect(&session(), &SessionContext::baseCurrencyChanged, &counting, [&] { ++currency; });
    QObject::connect(&session(), &SessionContext::switchesChanged, &counting, [&] { ++switches; });

    UserApiConfigs::updateBaseCurrency(QStringLiteral("HKD"));
    EXPECT_EQ(session().baseCurrency(), QStringLiteral("HKD"));
    EXPECT_EQ(currency, 1);

    // The tag switch of the bill queries is the user setting "confu_tagon".
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    EXPECT_TRUE(BillDao::tagEnabled());
    EXPECT_EQ(switches, 1);
    // Saves two settings in one call: the tag switch goes back to off while multi-currency turns
    // on. The base currency is not among them, so the sign must still be that of HKD.
    UserApiConfigs::saveConfigsNow(Json { { "tagon", 0 }, { "mcurrency", 1 } });
    EXPECT_FALSE(BillDao::tagEnabled());
    EXPECT_TRUE(CurrencyHelper::isMultiCurrencyOpen());
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QStringLiteral("HK$"));
}

TEST_F(SessionContextTest, TheCurrentBookIsTheHoldersOwn)
{
    account().onPreLogin(Json { { "id", "u1" } }, QStringLiteral("tok"));
    int changed = 0;
    QObject counting;
    QObject::connect(&session(), &SessionContext::currentBookChanged, &counting, [&] { ++changed; });
    // Filled from inside the event listener, so it records what the session answers during the
    // switch and not after it. Were the event sent before the session was updated, the first entry
    // would not be 5.
    QList<qint64> seenAtSwitch;
    const QString event = QStringLiteral("book.switch");
    const auto listener
        = eventBus().addListener(event, [&](const QVariant &) { seenAtSwitch << session().currentBookId(); });
    Book five;
    five.bookId = 5;
    ASSERT_TRUE(BookManager::instance().switchBook(five, false));
    EXPECT_EQ(session().currentBookId(), 5);
    Book six;
    six.bookId = 6;
    ASSERT_TRUE(BookManager::instance().switchBook(six, false));
    EXPECT_EQ(session().currentBookId(), 6);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(seenAtSwitch, (QList<qint64> { 5, 6 })) << "listeners of the switch see the new book";
    // The listener captures locals of this test by reference, so it has to be gone before they
    // are.
    eventBus().removeListener(event, listener);
    BookManager::resetForTest();
    EXPECT_EQ(session().currentBookId(), -1);
}

} // namespace
