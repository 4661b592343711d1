/*
 * Drives the automation settings, the AI settings and the log pages through the app's named
 * routes, with a test peer as the server and a recorder as the native side. The shared fixture
 * puts these in place, collects toasts, and opens a page by pushing its route and waiting until it
 * is on top. The tests then tap widgets or await the page's tasks, and judge the result by user
 * keys, database rows, recorded native calls, toasts and the clipboard. The last test opens no
 * page and checks the detail page's static rules directly.
 */
#include "core/auto/shortcuts_config.h"
#include "core/core/auto/auto_test_support.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s.h"
#include "peer/api_peer.h"
#include "support/presenter_fixture.h"
#include "ui/auto/ai/shortcuts_ai_setting_page.h"
#include "ui/auto/shortcuts/auto_bill_log_detail_page.h"
#include "ui/auto/shortcuts/auto_bill_log_page.h"
#include "ui/auto/shortcuts/shortcuts_settings_page.h"
#include "ui/base/animations.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/nav_host.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a log row that is valid on its own: matched locally and with billId 0, which stands for
// no bill. Callers pass just what differs.
Json logRow(const QString &id, const QString &user, qint64 createTime, Json extra = Json::object())
{
    Json row { { "id", toStd(id) }, { "userId", toStd(user) }, { "bookId", -1 }, { "billId", 0 },
        { "createTime", createTime }, { "matchingMode", "local" } };
    // Keys in extra replace the defaults, so a row given matchingMode "ai" and billId 77 loses
    // "local" and 0.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// The automation pages in a phone-sized window, reached by the app's own
// route names, with the native side recorded.
class AutoPagesTest : public NavHost<PresenterFixture> {
protected:
    // Set in the constructor so that the size is known before any SetUp() runs.
    AutoPagesTest() { hostSize = QSize(480, 900); }
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        ServiceWiring::install();
        // The test keeps its own share of the recorder, so it can change the answers and read the
        // calls while the app side uses the same object.
        native = std::make_shared<RecordingNativeRunner>();
        // Comes after the service wiring, so the recorder is the runner in place when a test
        // starts.
        NativeRunner::setInstance(native);
        // The sink captures this fixture, so TearDown() has to clear it before the fixture is
        // destroyed; a later toast would otherwise write to a dead list.
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        Animations::setInstant(true);
    }
    void TearDown() override
    {
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        setToastSink({});
        NavHost<PresenterFixture>::TearDown();
        // Cleared after the base has torn down, so the recorder still takes whatever is called
        // while the pages close.
        NativeRunner::setInstance(nullptr);
    }
    // Pushes the route and waits until it is on top. A timeout gives null, and so does content of
    // another type, so callers must assert the result before using it.
    template<typename T> T *page(RouteName route, QVariantMap args = {})
    {
        NamedRoutes::push(route, std::move(args), home);
        if (!waitFor([&] { return topName() == route; }))
            return nullptr;
        // The page may be wrapped, so a descendant of the wanted type is looked for first; the
        // content itself is tried when there is none.
        return nav->top()->content()->findChild<T *>() ? nav->top()->content()->findChild<T *>()
                                                       : qobject_cast<T *>(nav->top()->content());
    }
    void shot(const QString &name)
    {
        // Without this variable the function does nothing, so no check may depend on the events it
        // pumps or the themes it sets.
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (dir.isEmpty())
            return;
        pumpEvents(50);
        host->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        ThemeState::instance().setThemeId(kThemeIdDark);
        pumpEvents(50);
        host->grab().save(dir + QLatin1Char('/') + name + QStringLiteral("_dark.png"));
        // Goes back to the light theme so that the rest of the test continues with the look it is
        // meant to have.
        ThemeState::instance().setThemeId(kThemeIdLight);
        pumpEvents(20);
    }
    // Each recorded push parsed back into JSON, in the order of the recorded calls. The tests use
    // both the count and the position, so pushes()[1] means the second one.
    QList<Json> pushes() const
    {
        QList<Json> out;
        for (const MethodCall &c : native->callsOf(QStringLiteral("updateShortcutData")))
            out << parseJsonOrDiscarded(c.arguments.toString());
        return out;
    }
    std::shared_ptr<RecordingNativeRunner> native;
    QStringList toasts;
};

} // namespace

TEST_F(AutoPagesTest, SettingsStoreEachOptionAndPushTheCurrentValues)
{
    auto *settings = page<ShortcutsSettingsPage>(Routes::kAutoRecordSettings);
    ASSERT_TRUE(settings);
    // Builds the rows at once, so the taps below can find them by name.
    settings->rebuildNow();
    const CustomConfig &c = settings->customConfig();
    // Nothing is stored yet, so these are the defaults: going to the add page is off, the other
    // four are on.
    EXPECT_EQ(c.gotoAddPage, 0);
    EXPECT_EQ(c.enableBillImage, 1);
    EXPECT_EQ(c.enableRemark, 1);
    EXPECT_EQ(c.enableAssetMatching, 1);
    EXPECT_EQ(c.enableNotify, 1);
    shot(QStringLiteral("auto_settings"));
    // A row tap flips and stores the option, then pushes the whole record.
    tap(find<QWidget>(QStringLiteral("auto_enable_remark")));
    // The push follows the tap asynchronously, so it has to be awaited before the stored key and
    // the pushed record are compared. Both must show the flip from 1 to 0.
    ASSERT_TRUE(waitFor([&] { return pushes().size() == 1; }));
    EXPECT_EQ(KV::getUserInt(CustomConfig::kRemarkKey), 0);
    EXPECT_EQ(pushes()[0]["customConfig"]["enableRemark"], 0);

    // Asking for the value it has stores and pushes nothing.
    settings->updateCustomConfigGotoAddPage(false);
    // Gives an unwanted push time to arrive; checking the count at once would pass even if one
    // were on its way.
    pumpEvents(30);
    EXPECT_EQ(pushes().size(), 1);
    EXPECT_FALSE(KV::containsUserKey(CustomConfig::kGotoAddKey));

    // The AI switch, after its privacy dialog: later pushes carry it, though
    // the page's record was read before.
    tap(find<QWidget>(QStringLiteral("auto_ai_matching")));
    ASSERT_TRUE(waitFor([&] { return find<DVDialogV2>() != nullptr; }));
    // Accepting the privacy dialog is what lets the switch go on; the tap on the row has so far
    // just brought up the dialog.
    find<DVDialogV2>()->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return settings->aiMatching(); }));
    ASSERT_TRUE(waitFor([&] { return toasts.contains(S::dovane_auto_ai_matching_switch_on()); }));
    EXPECT_EQ(KV::getUserInt(CustomConfig::kAiKey), 1);
    settings->toggleEnableNotification();
    // The count goes from 1 to 2 with the notification toggle, and the second record has
    // enableNotify 0. The AI switch before it therefore made no push of its own; its value travels
    // with this one.
    ASSERT_TRUE(waitFor([&] { return pushes().size() == 2; }));
    EXPECT_EQ(pushes()[1]["customConfig"]["enableAiMatching"], 1);
    EXPECT_EQ(pushes()[1]["customConfig"]["enableNotify"], 0);
    EXPECT_EQ(pushes()[1]["userId"], toStd(uid));
}

// With AI matching on, the month's quota from the server shows under the
// switch and leads to the AI settings with that limit.
TEST_F(AutoPagesTest, QuotaCardShowsTheMonthsUsage)
{
    // Registered before the page opens, so the quota is there when the page asks for it.
    peer->addOperation("autorecord/status", [](const PeerRequest &, const QString &) {
        return apiOk(Json { { "usage",
            Json { { "monthlyLimit", 100 }, { "usedMonth", 30 }, { "remainingMonthly", 70 },
                { "monthResetTime", "2026-01-01" }, { "minuteLimit", 10 } } } });
    });
    // The switch is stored as on before the page is created, so the page starts with AI matching
    // on and no dialog is needed.
    KV::saveUserInt(CustomConfig::kAiKey, 1);
    auto *settings = page<ShortcutsSettingsPage>(Routes::kAutoRecordSettings);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(waitFor([&] { return settings->usage().has_value(); }));
    EXPECT_EQ(settings->usage()->usedMonth, 30);
    // The quota arrives after the page was built, so the rows are rebuilt to bring in the card.
    settings->rebuildNow();
    auto *card = find<QWidget>(QStringLiteral("auto_ai_quota_card"));
    ASSERT_TRUE(card);
    // The card reads as used over limit, 30/100, taken from usedMonth and monthlyLimit.
    EXPECT_TRUE(card->accessibleName().contains(QStringLiteral("30/100")));
    shot(QStringLiteral("auto_settings_ai_on"));
    tap(card);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kShortcutsAiSetting; }));
    // 100 is the server's limit handed on with the route; opened without usage, that page would
    // show 2000.
    EXPECT_EQ(qobject_cast<ShortcutsAiSettingPage *>(nav->top()->content())->monthlyLimit(), 100);

    // Switching off needs no dialog and hides the card.
    NamedRoutes::push(Routes::kAutoRecordSettings, {}, home);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kAutoRecordSettings; }));
    auto *again = qobject_cast<ShortcutsSettingsPage *>(nav->top()->content());
    ASSERT_TRUE(again);
    // Awaiting the task directly also shows that no dialog is in the way, since nothing here would
    // confirm one.
    awaitTask(again->toggleAiMatching(false));
    EXPECT_FALSE(again->usage().has_value());
    EXPECT_EQ(KV::getUserInt(CustomConfig::kAiKey), 0);
    EXPECT_TRUE(toasts.contains(S::dovane_auto_ai_matching_switch_off()));
}

// "Add Shortcut": the set-up address goes to the native side; only an
// installation it reports done is stored, a platform error shows as a failure.
TEST_F(AutoPagesTest, AddShortcutStoresOnlyAnInstallationThatHappened)
{
    peer->addOperation("autorecord/shortcutsv2", [](const PeerRequest &, const QString &) {
        return apiOk(Json { { "url", "https://set.up/auto" } });
    });
    // Grants the notification permission and gives an empty answer to everything else, so the
    // guide gets as far as the installation call.
    native->answer = [](const QString &method, const QVariant &) {
        return method == QLatin1String("requestNotificationAuthorization") ? QVariant(1) : QVariant();
    };
    // Makes the installation call itself fail with a platform error, after the preparation has
    // succeeded.
    native->platformErrors = { QStringLiteral("addDovaneAutoToShortcuts") };
    auto *settings = page<ShortcutsSettingsPage>(Routes::kAutoRecordSettings);
    ASSERT_TRUE(settings);
    awaitTask(settings->addShortcuts());
    // The call was made and carried the server's address unchanged, so the missing key below is
    // due to the reported error and not to a guide that stopped early.
    ASSERT_EQ(native->callsOf(QStringLiteral("addDovaneAutoToShortcuts")).size(), 1);
    EXPECT_EQ(native->callsOf(QStringLiteral("addDovaneAutoToShortcuts"))[0].arguments.toString(),
        QStringLiteral("https://set.up/auto"));
    EXPECT_FALSE(KV::containsUserKey(CustomConfig::kShortcutAddedKey));
    ASSERT_TRUE(waitFor([&] { return find<DVDialogV2>() != nullptr; })) << "the failure is shown";
    find<DVDialogV2>()->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return find<DVDialogV2>() == nullptr; }));
    // The guide has to be free again after the dialog closes, or the second attempt below would be
    // refused.
    EXPECT_FALSE(settings->isGuideBusy());

    // With the error gone the installation call returns an empty value, and that already counts as
    // done: it is the platform error, not the answer, that marks a failure.
    native->platformErrors.clear();
    awaitTask(settings->addShortcuts());
    // The key holds the moment of the installation, kStart / 1000, and not a plain flag. No test
    // time has passed since the start, so the value can be compared exactly.
    EXPECT_EQ(KV::getUserInt(CustomConfig::kShortcutAddedKey), kStart / 1000);
}

// "Add Shortcut" on this computer, with the app's own desktop platform
// layer: the guide goes through to the installation and shows why it cannot
// be done here, and no installation is stored.
TEST_F(AutoPagesTest, AddShortcutOnTheDesktopSaysItCannotBeDoneHere)
{
    NativeRunner::setInstance(nullptr); // the desktop layer, as the app runs it
    peer->addOperation("autorecord/shortcutsv2", [](const PeerRequest &, const QString &) {
        return apiOk(Json { { "url", "https://set.up/auto" } });
    });
    auto *settings = page<ShortcutsSettingsPage>(Routes::kAutoRecordSettings);
    ASSERT_TRUE(settings);
    auto *add = find(QStringLiteral("shortcuts_guide_add"));
    ASSERT_TRUE(add);
    tap(add);
    ASSERT_TRUE(waitFor([&] { return find<DVDialogV2>() != nullptr; }));
    // Collects the text of every label in the dialog, so the check does not depend on which label
    // carries the reason.
    QStringList shown;
    for (const QLabel *label : find<DVDialogV2>()->findChildren<QLabel *>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(S::dovane_auto_how_add_unavailable())) << shown.join(u'|').toStdString();
    EXPECT_FALSE(KV::containsUserKey(CustomConfig::kShortcutAddedKey));
    // Reaching the installation step must not leave a granted permission behind on a platform
    // where none was given.
    EXPECT_FALSE(KV::getUserBool(CustomConfig::kNotificationPermissionKey));
    find<DVDialogV2>()->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return find<DVDialogV2>() == nullptr; }));
    EXPECT_FALSE(settings->isGuideBusy());
}

// The preparation before an installation: a native side that gives no
// answer ends it with the busy mark cleared, so the next one runs again.
TEST_F(AutoPagesTest, PreparationClearsItsBusyMarkWhateverHappens)
{
    auto *settings = page<ShortcutsSettingsPage>(Routes::kAutoRecordSettings);
    ASSERT_TRUE(settings);
    // No answer is set on the recorder, so the permission request comes back empty. The
    // preparation then reports false, but the request was still made once.
    EXPECT_FALSE(awaitTask(settings->beforeAddShortcutCallback()));
    EXPECT_FALSE(settings->isBusy());
    EXPECT_EQ(native->callsOf(QStringLiteral("requestNotificationAuthorization")).size(), 1);

    // Answer 2 lets the preparation go on but is not stored as a permission, so the next call has
    // to ask again.
    native->answer = [](const QString &method, const QVariant &) {
        return method == QLatin1String("requestNotificationAuthorization") ? QVariant(2) : QVariant();
    };
    EXPECT_TRUE(awaitTask(settings->beforeAddShortcutCallback()));
    EXPECT_FALSE(settings->isBusy());
    EXPECT_FALSE(KV::getUserBool(CustomConfig::kNotificationPermissionKey));
    // Answer 1 is the one that is stored. With the key set, the fourth call succeeds without
    // asking, which is why the count stays at 3.
    native->answer = [](const QString &, const QVariant &) { return QVariant(1); };
    EXPECT_TRUE(awaitTask(settings->beforeAddShortcutCallback()));
    EXPECT_TRUE(KV::getUserBool(CustomConfig::kNotificationPermissionKey));
    EXPECT_EQ(native->callsOf(QStringLiteral("requestNotificationAuthorization")).size(), 3);
    EXPECT_TRUE(awaitTask(settings->beforeAddShortcutCallback()));
    EXPECT_EQ(native->callsOf(QStringLiteral("requestNotificationAuthorization")).size(), 3)
        << "allowed already";
}

// Newest first; one row the native side wrote badly is left out alone.
TEST_F(AutoPagesTest, LogListAndDetail)
{
    putRow(QStringLiteral("ocr_auto_bill_log4"),
        logRow(QStringLiteral("a"), uid, 1700000300000,
            Json { { "matchingMode", "ai" }, { "finalAmount", 23.5 }, { "finalCategoryName", "餐饮" },
                { "billId", 77 }, { "requestId", "req-1" },
                { "recognitionData",
                    R"({"amount":23.5,"category_name":"餐饮","firstAsset_name":"现金","remark":"午饭 面馆"})" },
                { "finalFirstAssetName", "现金" }, { "finalRemark", "午饭" },
                { "times",
                    R"({"total":1830,"analyze":1200,"analyze_ai":1100,"analyze_other":100,"validate":12})" } }));
    putRow(QStringLiteral("ocr_auto_bill_log4"),
        logRow(QStringLiteral("b"), uid, 1700000200000,
            Json { { "errorMessage", "AI 请求超时，已使用本地匹配" }, { "finalAmount", 8 } }));
    putRow(QStringLiteral("ocr_auto_bill_log4"), logRow(QStringLiteral("c"), uid, 1700000100000));
    // Its time lies between those of b and c, so if it were wrongly kept it would show up as the
    // third of four entries.
    putRow(QStringLiteral("ocr_auto_bill_log4"), logRow(QStringLiteral("bad"), uid, 1700000150000));
    // Puts text into a column that should hold a number. logRow() always writes a number there, so
    // the damage has to be done in SQL afterwards.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE ocr_auto_bill_log4 SET bookId = 'x' WHERE id = 'bad'"));
    }));
    // Belongs to another user and has the latest time of all, so without the filter by user it
    // would be first in the list.
    putRow(QStringLiteral("ocr_auto_bill_log4"),
        logRow(QStringLiteral("other"), QStringLiteral("x"), 1700000900000));
    // The bill that log a points to through billId 77. Its time, 1700000300, is in seconds, while
    // the log's createTime is the same moment in milliseconds.
    Bill bill = Bill::newInstance(uid, 0, QStringLiteral("午饭"), 1700000300, 23.5);
    bill.id = 77;
    bill.setAsset(AccountRef { 701, QStringLiteral("现金"), std::nullopt });
    putRow(QStringLiteral("user_bill"), bill.toDbJson());

    auto *list = page<AutoBillLogPage>(Routes::kAutoBillLog);
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    // Of the five rows written, the damaged one and the other user's drop out, which leaves a, b
    // and c.
    ASSERT_EQ(list->entries().size(), 3u);
    EXPECT_EQ(list->entries()[0].log.id, QStringLiteral("a"));
    EXPECT_EQ(list->entries()[1].log.id, QStringLiteral("b"));
    // The badge is derived from b's error message, which reports an AI timeout although the bill
    // was matched locally.
    EXPECT_EQ(list->entries()[1].badge(), QStringLiteral("AI超时"));
    shot(QStringLiteral("auto_log_list"));

    // "View Bill" of a log without a bill says so; Enter on a card opens its detail.
    list->showBill(2);
    // Index 2 is log c with billId 0. Comparing the whole list also shows that nothing before this
    // raised a toast.
    EXPECT_EQ(toasts, QStringList { S::no_bill_data() });
    auto *view = find<QListView>(QStringLiteral("auto_bill_log_list"));
    ASSERT_TRUE(view);
    view->setFocus();
    // Enter acts on the current row, so the view needs both the focus and a current index before
    // the key is sent.
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kAutoBillLogDetail; }));
    auto *detail = qobject_cast<AutoBillLogDetailPage *>(nav->top()->content());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitFor([&] { return !detail->isLoading(); }));
    ASSERT_TRUE(detail->matchResult().has_value());
    // Amount, category and account agree in full and give 0.9. The recognised remark has 5
    // characters and the final one 2, so 3 of 5 differ and the remark is 0.4 alike: 0.9 + 0.1 *
    // 0.4 = 0.94, or 94. The tolerance covers rounding.
    EXPECT_NEAR(detail->matchResult()->overallScore, (0.9 + 0.1 * (1 - 3.0 / 5)) * 100, 1e-9);
    EXPECT_TRUE(detail->summary().startsWith(QStringLiteral("=== 日志详情 ===\n账单 ID: 77\n日志 ID: a\n")));
    EXPECT_TRUE(detail->summary().contains(QStringLiteral("资产匹配: ✓")));
    shot(QStringLiteral("auto_log_detail"));
}

// Two quick taps on the bar copy the account and category lists; slow
// ones do not.
TEST_F(AutoPagesTest, QuickBarTapsCopyTheDebugData)
{
    putRow(QStringLiteral("user_asset"),
        Json { { "id", 701 }, { "userid", toStd(uid) }, { "name", "现金" }, { "icon", "" }, { "money", 1 },
            { "incount", 1 }, { "type", 1 }, { "stype", 12 }, { "createtime", 1 }, { "status", 0 },
            { "sort", 0 } });
    auto *settings = page<ShortcutsSettingsPage>(Routes::kAutoRecordSettings);
    ASSERT_TRUE(settings);
    // The clipboard is shared with whatever ran before, so it is emptied first; the checks below
    // depend on it starting empty.
    QGuiApplication::clipboard()->clear();
    settings->copyDebugData();
    // 250 ms is too slow for a pair, but the second tap counts as the first of the next one. The
    // third comes 150 ms after it and so completes a pair.
    advanceMs(250);
    settings->copyDebugData();
    pumpEvents(50);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    advanceMs(150);
    settings->copyDebugData();
    ASSERT_TRUE(waitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    const Json dump = parseJsonOrDiscarded(QGuiApplication::clipboard()->text());
    ASSERT_TRUE(dump.is_object());
    // The dump keeps just the name and id of each account; the money and the other columns of the
    // stored row must not appear.
    EXPECT_EQ(dump["asset"], (Json::array({ Json { { "name", "现金" }, { "id", 701 } } })));
    EXPECT_TRUE(dump["category"].is_array());
}

// One switch per account, debt and loan accounts left out; a switch off
// writes skip_ai 1, on again 0.
TEST_F(AutoPagesTest, AiSettingsKeepAccountsOutOfMatching)
{
    // Account 701 is an ordinary one and 709 is of type 5, a loan account. Both are stored so that
    // the list of one below proves the second was left out.
    for (const auto &[id, name, type] : { std::tuple { 701, "现金", 1 }, std::tuple { 709, "借出", 5 } })
        putRow(QStringLiteral("user_asset"),
            Json { { "id", id }, { "userid", toStd(uid) }, { "name", name }, { "icon", "" }, { "money", 1 },
                { "incount", 1 }, { "type", type }, { "stype", type == 5 ? 51 : 12 }, { "createtime", 1 },
                { "status", 0 }, { "sort", 0 } });
    auto *ai = page<ShortcutsAiSettingPage>(Routes::kShortcutsAiSetting);
    ASSERT_TRUE(ai);
    // The page was opened without usage, so it falls back to its default limit of 2000.
    EXPECT_EQ(ai->monthlyLimit(), 2000);
    ASSERT_TRUE(waitFor([&] { return !ai->isLoading(); }));
    ASSERT_EQ(ai->accounts().accounts.size(), 1u);
    EXPECT_EQ(ai->accounts().configs.value(701).skipAi, 0);
    // The accounts arrive after the page was built, so the rows are rebuilt before one is tapped.
    ai->rebuildNow();
    tap(find<QWidget>(QStringLiteral("auto_ai_asset_701")));
    // Reads the stored value straight from the table. -1 means there is no row, so the final check
    // for 0 proves that switching on again keeps the row and does not delete it.
    auto skip = [this] {
        const auto rows = rowsOf(QStringLiteral("asset_ai_config3"), QStringLiteral("assetid=?"), { 701 });
        return rows.empty() ? -1 : int(rows.front()["skip_ai"].get<qint64>());
    };
    // The tap starts the write without a task to await, so the stored value is polled; the toggle
    // after it is awaited and can be checked at once.
    ASSERT_TRUE(waitFor([&] { return skip() == 1; }));
    awaitTask(ai->toggleAsset(701));
    EXPECT_EQ(skip(), 0);

    // The same route with usage in its arguments: the limit of 100 must win over the default of
    // 2000.
    NamedRoutes::push(Routes::kShortcutsAiSetting,
        { { QStringLiteral("usage"),
            QVariantMap { { QStringLiteral("monthlyLimit"), 100 }, { QStringLiteral("usedMonth"), 30 },
                { QStringLiteral("remainingMonthly"), 70 } } } },
        home);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<ShortcutsAiSettingPage *>(nav->top()->content()); }));
    EXPECT_EQ(qobject_cast<ShortcutsAiSettingPage *>(nav->top()->content())->monthlyLimit(), 100);
}

TEST(AutoLogDetailRules, StagesAndTypes)
{
    // The argument is a JSON string that contains JSON text, not an object, so stageRows() has to
    // parse it itself. The known stage is kept and the unknown key "zzz" is dropped without
    // spoiling the rest.
    const auto only = AutoBillLogDetailPage::stageRows(Json(R"({"analyze_ai":12,"zzz":1})"));
    ASSERT_TRUE(only.has_value());
    ASSERT_EQ(only->size(), 1u);
    EXPECT_EQ(only->at(0).label, QStringLiteral("AI 调用"));
    EXPECT_TRUE(only->at(0).indented);
    EXPECT_EQ(only->at(0).ms, 12);
    // Text that cannot be parsed gives no value at all, which a caller can tell apart from an
    // empty list of stages.
    EXPECT_FALSE(AutoBillLogDetailPage::stageRows(Json("not json")).has_value());
    // A type with a known label shows it; 5 has none here and falls back to its number, so an
    // unfamiliar type still reads as something.
    EXPECT_EQ(AutoBillLogDetailPage::typeLabel(4), QStringLiteral("报销"));
    EXPECT_EQ(AutoBillLogDetailPage::typeLabel(5), QStringLiteral("5"));
}
