/*
 * Drives the user's switches from toggle to server and back. A change goes through UserSwitches,
 * shows at once in the providers and UserApiConfigs, and, for the switches that are sent, leaves
 * as the form field "v" of a request to /user/updateconfig. What comes back decides the rest: an
 * accepted value stays, a refused one is put back, and one that got no reply waits in
 * unsentConfigs() until the server answers. Tests therefore call settle() between the change and
 * the final checks, then compare local value, stored value and the server's record. The state
 * lives in process-wide singletons, so the fixtures reset it before and after a test.
 */
#include "core/settings/user_switches.h"

#include "account/account_manager.h"
#include "asset/credit/grace_period_providers.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/bill_display_settings.h"
#include "core/bill/bill_flag_state.h"
#include "core/calendarhub/calendar_hub_rules.h"
#include "core/config/user_api_configs.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/home_page/home_page_initer.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/weekly_entry_data.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/network/api_http_client.h"
#include "core/network/request_origin.h"
#include "core/statistics/stat_db_fixture.h"
#include "generated/l10n/s_base.h"
#include "support/api_fixture.h"

#include <QTemporaryDir>

namespace {

// User-visible messages are watched in two places: `shown` is filled by the sink set in SetUp,
// while `toasts` comes from the base fixture and gets what the request layer reports.
class UserSwitchesTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // A fatal failure here ends SetUp and GoogleTest skips the test body, so no test runs
        // against a settings file that could not be placed.
        ASSERT_TRUE(dir.isValid());
        // The path has to be set before init(), so that the store works on this test's own file
        // and starts without values from another test.
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        // The configuration refresh stores the user record enciphered.
        KV::setCipher([](const QString &p) { return p; }, [](const QString &c) { return c; });
        // Created before the English texts are loaded and released in TearDown, so the guard spans
        // the whole time the test's language is in force. English is fixed because a test compares
        // a literal message.
        texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en"));
        UserApiConfigs::resetForTest();
        HomeSwitchProviders::resetForTest();
        GracePeriodProviders::instance().resetForTest();
        AccountManager::resetForTest();
        // The sink captures this fixture, so TearDown must take it out before the object dies.
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
    }
    void TearDown() override
    {
        // Sends still running use the singletons reset below, so they have to finish first.
        settle();
        // The offline flag belongs to a singleton and would otherwise carry over from a test that
        // stopped the server.
        NetworkStatus::instance().setOffline(false);
        setToastSink(nullptr);
        AccountManager::resetForTest();
        GracePeriodProviders::instance().resetForTest();
        HomeSwitchProviders::resetForTest();
        UserApiConfigs::resetForTest();
        texts.reset();
        KV::clearHooksForTest();
        KV::resetForTest();
        signOutLocally();
        ApiFixture::TearDown();
    }
    // Signs in on both sides: signIn() supplies the user id, and AccountManager is then told of
    // the same user with the token already held. The returned id is the key under which tests look
    // up the server's copy in peer->userConfigs().
    QString signInEverywhere()
    {
        const QString uid = signIn();
        AccountManager::instance().onPreLogin(Json { { "id", toStd(uid) } }, heldToken());
        return uid;
    }
    // The server goes away from the address the client already holds, as an
    // outage after the start does.
    void serverDown()
    {
        // Called for its effect alone. It has to come before stop(), because the outage is meant
        // to hit a client that already exists.
        ApiHttpClient::shared();
        server.stop();
    }
    static void settle()
    {
        // Both counters must reach zero, as background tasks and pending switch sends are counted
        // apart. The result is dropped, so running into the limit does not fail here but shows in
        // the checks that follow.
        pumpUntil([&] { return FireAndForget::running() == 0 && UserSwitches::pending() == 0; }, 3000);
    }
    // The next settings refresh, its interval taken as passed.
    static void refreshSettings()
    {
        KV::removeUser(HomePageIniter::kRefreshTimeKey);
        awaitTask(HomePageIniter::refreshClientConfigs());
        settle();
    }
    // An empty optional is not equal to 0, so comparing the result with 0 also proves that a value
    // is stored under the key.
    static std::optional<qint64> stored(const QString &key) { return UserApiConfigs::getInt(key); }
    // Collects the JSON texts sent so far, such as {"moneycolor":0}. Callers compare the size
    // before and after a change, or take the last entry as the newest.
    QStringList sentValues() const
    {
        QStringList out;
        for (const PeerRequest &r : server.requestsTo("/user/updateconfig"))
            out << r.formField(QStringLiteral("v"));
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<TextStateGuard> texts;
    QStringList shown;
};

TEST_F(UserSwitchesTest, EverySwitchStoresItsKeyAndSendsItsFieldWhileSignedIn)
{
    signInEverywhere();
    struct Case {
        UserSwitch id;
        const char *key;
        bool initially;
        bool sent;
    };
    // `initially` is the value of a user who has stored nothing yet. Each row flips its switch
    // once: "asseton2" starts true, so false is stored and {"asseton2":0} goes out. Only
    // "open_debt_loan" is expected to send nothing.
    const Case cases[] = {
        { UserSwitch::Asset, "asseton2", true, true },
        { UserSwitch::GracePeriod, "graceperiod", true, true },
        { UserSwitch::AssetRecord, "assetrecord", false, true },
        { UserSwitch::MultiCurrency, "mcurrency", false, true },
        { UserSwitch::Baoxiao, "baoxiaoon", false, true },
        { UserSwitch::BillImage, "billimageon", true, true },
        { UserSwitch::BillFlag, "billflag", true, true },
        { UserSwitch::BillTime, "billtimeon", false, true },
        { UserSwitch::StatShowMoM, "stat_show_mom", true, true },
        { UserSwitch::Tag, "tagon", false, true },
        { UserSwitch::Thousands, "thousands", false, true },
        { UserSwitch::ExpandSubList, "expandsublist", true, true },
        { UserSwitch::DebtLoan, "open_debt_loan", true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(UserSwitches::rule(c.id).key, key);
        EXPECT_EQ(UserSwitches::value(c.id), c.initially);
        // Requests pile up over the rows, so the count is taken just before the toggle to tell
        // this row's request from the earlier ones.
        const qsizetype before = sentValues().size();
        ASSERT_TRUE(UserSwitches::toggle(c.id));
        EXPECT_EQ(UserSwitches::value(c.id), !c.initially);
        // The old value is passed as the default, so a key that was not written would read back
        // unchanged and fail the check.
        EXPECT_EQ(UserApiConfigs::getBool(key, c.initially), !c.initially);
        EXPECT_TRUE(KV::containsUserKey(QStringLiteral("confu_") + key));
        settle();
        if (c.sent) {
            // Exactly one more: a lost request and a doubled one both fail. It is fatal because
            // last() below needs an entry.
            ASSERT_EQ(sentValues().size(), before + 1);
            // The value travels as a number, not as true or false: "tagon" starts false and is
            // sent as {"tagon":1}.
            EXPECT_EQ(sentValues().last(), QStringLiteral("{\"%1\":%2}").arg(key).arg(c.initially ? 0 : 1));
        } else {
            EXPECT_EQ(sentValues().size(), before) << "kept on this device";
        }
    }
    // Quick open is a plain per-user boolean of this device.
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::QuickOpen));
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("isQuickOpen")));
    EXPECT_FALSE(KV::containsUserKey(QStringLiteral("confu_isQuickOpen")));
    settle();
    // All texts are joined before the search, so the key is looked for in every request of the
    // test and not just the newest.
    EXPECT_FALSE(sentValues().join(u' ').contains(QStringLiteral("isQuickOpen")));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
}

// Goes through the rule table itself, so a switch added there is covered too. needsSignIn alone
// decides what is expected: refusal, unchanged value and one message, or a flipped value and no
// message.
TEST_F(UserSwitchesTest, SignedOutSomeSwitchesRefuseAndTheOthersStayOnTheDevice)
{
    for (const UserSwitchRule &r : UserSwitches::rules()) {
        SCOPED_TRACE(r.key.toStdString());
        const bool was = UserSwitches::value(r.id);
        // Cleared for each rule, so the comparison below sees the messages of this toggle only.
        shown.clear();
        const bool done = UserSwitches::toggle(r.id);
        EXPECT_EQ(done, !r.needsSignIn);
        EXPECT_EQ(UserSwitches::value(r.id), done ? !was : was);
        EXPECT_EQ(
            shown, r.needsSignIn ? QStringList { QStringLiteral("Please log in first") } : QStringList {});
    }
    settle();
    EXPECT_TRUE(sentValues().isEmpty());
    // Two outcomes of the loop by name: bill time started false and was flipped, bill image
    // started true and was refused.
    EXPECT_TRUE(UserApiConfigs::getBool(QStringLiteral("billtimeon")));
    EXPECT_TRUE(UserApiConfigs::isBillImageOpen()) << "the bill image switch needs a sign-in";
}

TEST_F(UserSwitchesTest, ARefusedSendPutsTheEarlierValueBack)
{
    signInEverywhere();
    SwitchProvider &tags = HomeSwitchProviders::instance().billTagSwitchProvider;
    // Queued before the toggle and good for one request only, so the later toggles need their own
    // fault or are accepted.
    peer->failNext("/user/updateconfig", ApiFault::EmptyMessage, 1, 500);
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Tag));
    // This has to be read before settle(), since afterwards the refusal has already undone the
    // change.
    EXPECT_TRUE(tags.value()) << "shown at once";
    settle();
    EXPECT_FALSE(tags.value());
    EXPECT_FALSE(UserApiConfigs::isTagEnabled());
    // Putting back writes the earlier value 0 and does not remove the key.
    EXPECT_EQ(stored(QStringLiteral("tagon")), 0);
    EXPECT_FALSE(toasts.isEmpty()) << "the request layer tells the user";

    // A cached switch goes back in its cache too, and its listeners hear it.
    int refreshes = 0;
    const auto listener = eventBus().addListener(
        QStringLiteral("bill.main_refresh_ui"), [&](const QVariant &) { ++refreshes; });
    peer->failNext("/user/updateconfig", ApiFault::EmptyMessage, 1, 500);
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Thousands));
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    settle();
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled());
    // One event for the change and one for putting it back. With a single one, listeners would go
    // on showing the refused value.
    EXPECT_EQ(refreshes, 2);
    // The listener holds a reference to the local counter, so it must go before the test returns.
    eventBus().removeListener(QStringLiteral("bill.main_refresh_ui"), listener);

    // An accepted one stays.
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Tag));
    settle();
    EXPECT_TRUE(tags.value());
    EXPECT_EQ(stored(QStringLiteral("tagon")), 1);
}

TEST_F(UserSwitchesTest, WithNoServerASwitchKeepsItsValueAndGoesOutOnceTheServerAnswersAgain)
{
    const QString uid = signInEverywhere();
    SwitchProvider &time = HomeSwitchProviders::instance().billTimeSwitchProvider;
    SwitchProvider &tags = HomeSwitchProviders::instance().billTagSwitchProvider;
    serverDown();
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::BillTime));
    // With the server stopped the send ends without a reply, so settle() returns even though the
    // entry is still waiting.
    settle();
    EXPECT_TRUE(time.value()) << "no reply is no refusal";
    EXPECT_EQ(stored(QStringLiteral("billtimeon")), 1);
    // The waiting entry is held as key and value in the form it is sent, which lets several
    // switches wait in one object.
    EXPECT_EQ(UserSwitches::unsentConfigs(), (Json { { "billtimeon", 1 } }));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();

    // The next configuration refresh keeps the value over the server's older
    // copy and sends it.
    ASSERT_TRUE(server.restart());
    awaitTask(HomePageIniter::refreshClientConfigs());
    settle();
    EXPECT_TRUE(time.value());
    EXPECT_EQ(stored(QStringLiteral("billtimeon")), 1);
    // A missing key reads as null here, so equality with 1 shows that the value really arrived.
    EXPECT_EQ(peer->userConfigs(uid).value("billtimeon", Json()), Json(1));
    EXPECT_TRUE(UserSwitches::unsentConfigs().empty());

    // Any reply after an outage sends what waits too: here the next switch's.
    serverDown();
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Thousands));
    settle();
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    // The outage must have been noticed before the server returns; otherwise the next toggle would
    // not be the first reply after an outage, which is the case under test.
    ASSERT_TRUE(NetworkStatus::instance().offline());
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Tag));
    settle();
    EXPECT_TRUE(tags.value());
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    // Only "tagon" was toggled after the restart, so "thousands" can have arrived only from the
    // waiting entries.
    EXPECT_EQ(peer->userConfigs(uid).value("thousands", Json()), Json(1));
    EXPECT_EQ(peer->userConfigs(uid).value("tagon", Json()), Json(1));
    EXPECT_TRUE(UserSwitches::unsentConfigs().empty());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
}

// The switches changed outside the settings list take the same road: offline
// the change stays, the next configuration refresh does not undo it with the
// server's older copy, and the server gets it once it answers.
TEST_F(UserSwitchesTest, SwitchesChangedOnTheirOwnPagesWaitOfflineAndOutliveTheNextRefresh)
{
    const QString uid = signInEverywhere();
    auto &p = HomeSwitchProviders::instance();
    struct Case {
        const char *key;
        Json before; // the server's copy, on this device too
        std::function<void()> change;
        std::function<bool()> changed;
        Json after; // what the server ends with
    };
    // `after` follows the form in which the change is written: switchOff() is given false for
    // "graceperiod" and 0 for "assetrecord", and the server is expected to hold just that.
    const Case cases[] = {
        { "billshowicon", Json(0), [] { BillDisplaySwitches::toggleBillShowIcon(); },
            [&p] { return p.billShowIconSwitchProvider.value(); }, Json(1) },
        { "billfullcategory", Json(0), [] { BillDisplaySwitches::toggleBillFullCategory(); },
            [&p] { return p.billFullCategorySwitchProvider.value(); }, Json(1) },
        { "billremarkfirst", Json(0), [] { BillDisplaySwitches::toggleBillRemarkFirst(); },
            [&p] { return p.billRemarkFirstSwitchProvider.value(); }, Json(1) },
        { "billflag", Json(1), [] { BillFlagState::storeSwitchOff(); },
            [] { return !UserApiConfigs::isBillFlagOpen(); }, Json(false) },
        { "graceperiod", Json(1), [] { UserSwitches::switchOff(UserSwitch::GracePeriod, Json(false)); },
            [] {
                return !GracePeriodProviders::instance().switchOn()
                    && !UserApiConfigs::isGracePeriodEnabled();
            },
            Json(false) },
        { "assetrecord", Json(1), [] { UserSwitches::switchOff(UserSwitch::AssetRecord, Json(0)); },
            [&p] { return !p.balanceSheetSwitchProvider.value() && !UserApiConfigs::isAssetRecordOpened(); },
            Json(0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Json seed = Json::object();
        seed[c.key] = c.before;
        // Brings both sides to `before`: the send sets the server's copy and the refresh carries
        // it to this device. Without this, "assetrecord", which is off by default, would count as
        // changed before anything happened.
        UserSwitches::sendConfigs(seed);
        settle();
        // A row refreshes twice, so the interval has to be taken as passed each time.
        refreshSettings();
        ASSERT_EQ(peer->userConfigs(uid).value(c.key, Json()), c.before);
        ASSERT_FALSE(c.changed());

        serverDown();
        // Changed while the server still holds `before`. That older copy is what the refresh
        // further down could wrongly bring back.
        c.change();
        settle();
        EXPECT_TRUE(c.changed());
        EXPECT_TRUE(UserSwitches::unsentConfigs().contains(c.key));

        ASSERT_TRUE(server.restart());
        refreshSettings();
        EXPECT_TRUE(c.changed()) << "the refresh brought the server's older copy back";
        EXPECT_EQ(peer->userConfigs(uid).value(c.key, Json()), c.after);
        EXPECT_TRUE(UserSwitches::unsentConfigs().empty());
    }
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
}

// Entries sent together wait together: the week start writes two keys.
TEST_F(UserSwitchesTest, EntriesSentTogetherWaitTogetherAndAreRefusedTogether)
{
    const QString uid = signInEverywhere();
    serverDown();
    const Json week = CalendarHubRules::weekStartConfigs(1);
    // The caller stores the entries itself and hands sendConfigs() a callback for undoing them,
    // which is to run on a refusal only.
    UserApiConfigs::saveConfigsNow(week);
    bool restored = false;
    UserSwitches::sendConfigs(week, [&] { restored = true; });
    settle();
    // The whole object is compared, so one key waiting without the other fails.
    EXPECT_EQ(UserSwitches::unsentConfigs(), week);
    ASSERT_TRUE(server.restart());
    refreshSettings();
    for (auto it = week.begin(); it != week.end(); ++it)
        EXPECT_EQ(peer->userConfigs(uid).value(it.key(), Json()), it.value()) << it.key();
    // Neither the outage nor the late delivery counts as a refusal.
    EXPECT_FALSE(restored);

    // Now the server is up and refuses: the callback runs, and nothing is left waiting to be tried
    // again.
    peer->failNext("/user/updateconfig", ApiFault::EmptyMessage, 1, 500);
    UserSwitches::sendConfigs(CalendarHubRules::weekStartConfigs(7), [&] { restored = true; });
    settle();
    EXPECT_TRUE(restored);
    EXPECT_TRUE(UserSwitches::unsentConfigs().empty());
}

TEST_F(UserSwitchesTest, AWaitingSwitchRefusedOnceTheServerIsBackIsPutBack)
{
    const QString uid = signInEverywhere();
    SwitchProvider &tags = HomeSwitchProviders::instance().billTagSwitchProvider;
    serverDown();
    ASSERT_TRUE(UserSwitches::toggle(UserSwitch::Tag));
    settle();
    ASSERT_TRUE(tags.value());
    ASSERT_TRUE(server.restart());
    peer->failNext("/user/updateconfig", ApiFault::EmptyMessage, 1, 500);
    // Sent directly and not through a refresh, so the queued refusal meets the waiting entry.
    awaitTask(UserSwitches::sendUnsent());
    settle();
    EXPECT_FALSE(tags.value());
    // The value from before the toggle has to survive the wait, since it is needed only when the
    // refusal arrives.
    EXPECT_EQ(stored(QStringLiteral("tagon")), 0);
    EXPECT_TRUE(UserSwitches::unsentConfigs().empty());
    EXPECT_FALSE(peer->userConfigs(uid).contains("tagon"));
}

TEST_F(UserSwitchesTest, MoneyColourAlreadyChosenDoesNothing)
{
    signInEverywhere();
    QList<QVariant> events;
    const auto listener = eventBus().addListener(
        QStringLiteral("money_color_switch"), [&](const QVariant &v) { events << v; });
    // The return value tells whether anything changed. Choosing the current colour must have no
    // effect at all: no event, no request and no stored key.
    EXPECT_FALSE(UserSwitches::setMoneyColor(true)) << "red for spending is the default";
    settle();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(sentValues().isEmpty());
    EXPECT_FALSE(KV::containsUserKey(QStringLiteral("confu_moneycolor")));

    EXPECT_TRUE(UserSwitches::setMoneyColor(false));
    EXPECT_FALSE(UserApiConfigs::getMoneyColorFlag());
    settle();
    // The event carries the new flag itself, and the request carries the same value as 0.
    EXPECT_EQ(events, QList<QVariant> { false });
    EXPECT_EQ(sentValues(), QStringList { QStringLiteral("{\"moneycolor\":0}") });
    eventBus().removeListener(QStringLiteral("money_color_switch"), listener);
}

// The weekly card loads its figures: a scratch database under it.
class WeeklyEntrySwitchTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        HomeTimeProvider::resetForTest();
        WeeklyEntryStatNotifier::resetForTest();
        // The card's setting belongs to a book, so a current book has to be chosen before a test
        // asks for its id.
        BookManager::instance().switchBook(book(), false);
        AccountManager::instance().onPreLogin(Json { { "id", toStd(uid) } }, heldToken());
    }
    void TearDown() override
    {
        // Same order as in the other fixture: sends finish before the state they use is reset.
        pumpUntil([&] { return FireAndForget::running() == 0 && UserSwitches::pending() == 0; }, 3000);
        WeeklyEntryStatNotifier::resetForTest();
        HomeTimeProvider::resetForTest();
        AccountManager::resetForTest();
        StatDbFixture::TearDown();
    }
};

TEST_F(WeeklyEntrySwitchTest, StoredForTheBookAndSentAsOneOrMinusOne)
{
    const qint64 bookId = BookManager::instance().getCurrentBookId();
    // A type other than 1 is used on purpose: switching off stores -1, and switching on again
    // stores 1, not the earlier 12.
    weeklyEntryParamProvider().refreshType(12);
    EXPECT_TRUE(UserSwitches::weeklyEntryOn()) << "any type but -1 shows the card";
    UserSwitches::toggleWeeklyEntry();
    EXPECT_FALSE(UserSwitches::weeklyEntryOn());
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(bookId), -1);
    // The first request must have arrived before the second toggle, so that the first and last
    // entries checked below are in a known order.
    ASSERT_TRUE(pumpUntil([this] { return server.requestsTo("/user/updateconfig").size() == 1; }));
    UserSwitches::toggleWeeklyEntry();
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(bookId), 1);
    ASSERT_TRUE(pumpUntil([this] { return server.requestsTo("/user/updateconfig").size() == 2; }));
    EXPECT_EQ(server.requestsTo("/user/updateconfig")[0].formField(QStringLiteral("v")),
        QStringLiteral("{\"weeklyentry\":-1}"));
    EXPECT_EQ(
        last("user/updateconfig").formField(QStringLiteral("v")), QStringLiteral("{\"weeklyentry\":1}"));
    // The setting is kept for the book, so no per-user copy may appear beside it.
    EXPECT_FALSE(KV::containsUserKey(QStringLiteral("confu_weeklyentry")));
}

} // namespace
