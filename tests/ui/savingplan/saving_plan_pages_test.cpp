/*
 * Drives the saving-plan pages the way a user does, with keys, clicks and taps, and checks what
 * reaches the screen, the server and the local database. Each test opens a page by route, acts on
 * it, waits for the page to destroy itself after a successful save, then compares the last request
 * sent with the stored rows. The fixture gives each test English text, CNY as base currency, a
 * SavingPeer that answers the saving calls, and a list of the toasts shown. Server faults and
 * delays are set just before the press they should affect.
 */
#include "../chooser/account_sheet_pick.h"
#include "common/json/json.h"
#include "core/chooser/choose_asset_list.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/routes/route_names.h"
#include "core/savingplan/saving_plan_figures.h"
#include "core/savingplan/saving_plan_providers.h"
#include "core/savingplan/saving_plan_writes.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/saving_plan_dao.h"
#include "generated/l10n/s.h"
#include "peer/saving_peer.h"
#include "support/json_text.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/common/discard_guard.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/navigator/nav_host.h"
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/savingplan/submit/submit_saving_plan_custom_page.h"
#include "ui/savingplan/submit/submit_saving_plan_fixed_amount_page.h"
#include "ui/savingplan/submit/submit_saving_plan_increasing_page.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "utils/money/dv_money_formatter.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The editors and the deposit page opened by their route names in a phone
// window, over a fresh database and the saving-plan stand-in.
class SavingPlanPagesTest : public NavHost<PresenterFixture> {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp(), so the size is already in
    // place when NavHost's own SetUp() runs.
    SavingPlanPagesTest() { hostSize = QSize(480, 800); }

    void SetUp() override
    {
        // The base comes first: the SavingPeer below is built on the peer that the base fixture
        // holds.
        NavHost<PresenterFixture>::SetUp();
        // SetUp() runs before each test, so a test that loads another language, as the kind sheet
        // test does, does not pass it on to the next one.
        S::load(AppLocale::of("en", QStringLiteral("US")));
        DVMoneyFormatter::initFromNative();
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
        saving = std::make_unique<SavingPeer>(*peer);
        // The sink captures this and appends to shown, so it must not outlive the fixture.
        // TearDown() removes it before anything else.
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
    }
    void TearDown() override
    {
        // Toasts raised while the base shuts down must no longer reach shown. The SavingPeer is
        // released last, so it still exists while the base teardown runs.
        setToastSink(nullptr);
        NavHost<PresenterFixture>::TearDown();
        saving.reset();
    }

    // Pushes the route and waits until a visible page of type T is found; after a timeout the
    // result can be null, so callers assert it first. The QPointer turns null when Qt destroys the
    // page, which is how the tests detect closing with !page.
    template<typename T> QPointer<T> open(RouteName route, QVariantMap args)
    {
        NamedRoutes::push(route, args, home);
        waitFor([&] { return find<T>() != nullptr && find<T>()->isVisible(); });
        return find<T>();
    }
    // Finds an input by its object name and gives null when the page has none. Callers use the
    // result directly, so renaming an input in a page means changing the name here too.
    QLineEdit *field(QWidget *page, const char *name) const
    {
        return page->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Types into the focused field, then presses Return.
    QWidget *focused() const { return host->focusWidget(); }
    // Types into whichever widget has the focus instead of a named field, so a run of calls also
    // proves that Return moves on in the right order. Empty text just presses Return, which skips
    // a field. A failed ASSERT leaves this helper, not the calling test.
    void typeAndNext(const QString &text)
    {
        QWidget *focused = host->focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClicks(focused, text);
        QTest::keyClick(focused, Qt::Key_Return);
    }
    // Focuses the widget and presses Space, so the button is worked from the keyboard. The focus
    // stays on that button afterwards: a test that wants to go on typing has to focus its field
    // again.
    void pressSpace(QWidget *w)
    {
        ASSERT_TRUE(w);
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Space);
    }
    // Reads the local saving_plan table, not the server's list, so a plan found here has gone all
    // the way through the write. The value() call expects every row to decode.
    std::vector<SavingPlan> storedPlans()
    {
        std::vector<SavingPlan> out;
        for (const Json &row : rowsOf(QStringLiteral("saving_plan")))
            out.push_back(SavingPlan::fromJson(row).value());
        return out;
    }
    // Writes the account straight into the local table, with its id chosen by the test so that
    // later requests can be checked against it. Using an id twice replaces the earlier account.
    void account(qint64 id, double money, const char *currency = "CNY")
    {
        Asset a(uid);
        a.assetId = id;
        a.name = QStringLiteral("Acc%1").arg(id);
        a.icon = QString();
        a.money = money;
        a.currency = QString::fromLatin1(currency);
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));
    }
    // The plan's scheduled deposit of 100 on 5 March 2025.
    static SavingTransaction plannedDeposit(const SavingPlan &plan)
    {
        // No transid is set, since this deposit is planned and not yet recorded. The time is local
        // midnight, which the deposit page shows as 2025-03-05.
        SavingTransaction planned;
        planned.planid = plan.planid;
        planned.amount = 100;
        planned.time = QDateTime(QDate(2025, 3, 5), QTime(0, 0)).toSecsSinceEpoch();
        return planned;
    }
    // Reads the account afresh on each call, so a balance checked after a deposit is the stored
    // one and not a copy from before. The account must exist.
    Asset assetOf(qint64 id) { return awaitTask(AssetDao().findById(id)).value(); }
    // Saves through the same submit write the app uses instead of inserting a row. The plan goes
    // in without a planid, and the returned one carries the id that tests then use for edits,
    // deposits and totals.
    SavingPlan storedPlan(SavingsMode mode, const char *rule)
    {
        SavingPlan p;
        p.userid = uid;
        p.name = QStringLiteral("Trip");
        p.color = QStringLiteral("326beb");
        p.currency = QStringLiteral("CNY");
        p.mode = mode;
        p.rule = j(rule);
        return awaitTask(SavingPlanWrites::submit(uid, p)).value();
    }
    // Searches all widgets of the application, since a dialog need not be a child of the page
    // under test. Hidden dialogs are passed over, so null means that none is on screen.
    static DVDialogV2 *dialog()
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *d = dynamic_cast<DVDialogV2 *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    // Closes the dialog on top once it shows.
    bool confirmDialog()
    {
        // Returns false if no dialog shows in time or if it does not go away, so callers can
        // assert the whole exchange. It closes the dialog directly instead of pressing one of its
        // buttons.
        if (!waitFor([] { return dialog() != nullptr; }))
            return false;
        dialog()->close();
        return waitFor([] { return dialog() == nullptr; });
    }

    std::unique_ptr<SavingPeer> saving;
    // Toast texts in the order they came. Tests read the newest with value(size - 1), which gives
    // an empty string on an empty list where indexing would assert.
    QStringList shown;
};

TEST_F(SavingPlanPagesTest, CreatesA52WeekPlanByKeys)
{
    auto page = open<SubmitSavingPlanIncreasingPage>(
        Routes::kSubmitSavingPlanIncreasing, { { "mode", "weekly52" } });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), S::saving_plan_52());
    EXPECT_EQ(page->initialText()->text(), QStringLiteral("100"));
    EXPECT_EQ(page->incrementText()->text(), QStringLiteral("1"));
    // Only the first field is focused by hand. From here each Return has to carry the focus on:
    // name, remark, initial amount, increment.
    field(page, "saving_plan_name_input")->setFocus();
    typeAndNext(QStringLiteral(" Car "));
    EXPECT_EQ(focused(), field(page, "saving_plan_remark_input")) << "name's Return moves on";
    typeAndNext(QStringLiteral("soon  "));
    EXPECT_EQ(focused(), field(page, "saving_plan_initial_input"));
    // The field holds 100. Two Backspaces leave 1, and typing 50 after it gives 150, so this also
    // shows that arriving by Return neither selects nor clears the text.
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    typeAndNext(QStringLiteral("50"));
    EXPECT_EQ(page->initialText()->text(), QStringLiteral("150"));
    EXPECT_TRUE(page->amountHint().contains(QStringLiteral("150.00"))) << page->amountHint().toStdString();
    // Removes the default 1 and types -1: a negative increment gets the same hint as an empty one.
    // The next two Backspaces take off both characters before a valid 1 goes back in.
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClicks(focused(), QStringLiteral("-1"));
    EXPECT_EQ(page->amountHint(), S::saving_plan_increment_amount_empty());
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClicks(focused(), QStringLiteral("1"));
    EXPECT_EQ(page->currency(), QStringLiteral("CNY"));

    pressSpace(page->saveButton());
    // Saving runs asynchronously. The page's destruction is the signal that it is done, so the
    // database is read only after this wait.
    ASSERT_TRUE(waitFor([&] { return !page; })) << "the page closes once the plan is stored";
    const std::vector<SavingPlan> plans = storedPlans();
    ASSERT_EQ(plans.size(), 1u);
    // The name is trimmed, from " Car " to "Car", while the remark below keeps its trailing
    // blanks.
    EXPECT_EQ(plans[0].name, QStringLiteral("Car"));
    EXPECT_EQ(plans[0].remark, QStringLiteral("soon  ")) << "trailing blanks kept as ordinary spaces";
    EXPECT_EQ(plans[0].mode, SavingsMode::weekly52);
    EXPECT_EQ(plans[0].color, QStringLiteral("326beb"));
    EXPECT_FALSE(plans[0].icon);
    EXPECT_EQ(plans[0].rule["initialAmount"], 150.0);
    EXPECT_EQ(plans[0].rule["increment"], 1.0);
    EXPECT_EQ(plans[0].rule["start"], QDate::currentDate().startOfDay().toSecsSinceEpoch());
    // Week n adds n - 1 increments to the initial amount: 150, 151, up to 201. That is 150 * 52 =
    // 7800 plus 0 + 1 + ... + 51 = 1326, so 9126 in all.
    EXPECT_DOUBLE_EQ(SavingPlanFigures::totalAmount(plans[0]), 150 * 52 + 1326);
    EXPECT_EQ(last("saving/submit").formField(QStringLiteral("did")), QString()) << "no id for a new plan";
}

TEST_F(SavingPlanPagesTest, CreatesAFlexiblePlanByKeys)
{
    auto page = open<SubmitSavingPlanCustomPage>(Routes::kSubmitSavingPlanCustom, { { "mode", "custom" } });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->endRow().value->text(), S::common_not_required());
    field(page, "saving_plan_name_input")->setFocus();
    typeAndNext(QStringLiteral("House"));
    // Leaves the remark empty; Return still moves on to the target.
    typeAndNext(QString());
    EXPECT_EQ(focused(), field(page, "saving_plan_target_input"));
    // Saving without a target shows a toast and keeps the page open. The press also took the focus
    // to the button, which is why the target field is focused again below.
    pressSpace(page->saveButton());
    EXPECT_EQ(shown.value(shown.size() - 1), S::saving_plan_custom_amount_error());
    field(page, "saving_plan_target_input")->setFocus();
    QTest::keyClicks(focused(), QStringLiteral("5000"));

    // An end on the start day is refused; a later one is taken, and clearing it sends none.
    page->setEndDate(page->startDate().date());
    pressSpace(page->saveButton());
    EXPECT_EQ(shown.value(shown.size() - 1), S::saving_plan_custom_end_date_error());
    // Covers both refusals so far, the missing target and the end date: each is caught in the page
    // before a request goes out.
    EXPECT_EQ(saving->calls("submit"), 0);
    page->setEndDate(page->startDate().date().addDays(30));
    EXPECT_EQ(page->endRow().value->text(),
        page->startDate().date().addDays(30).toString(QStringLiteral("yyyy-MM-dd")));
    // The clear control may be absent, so the pointer is tested before its visibility. It has to
    // show once an end date is set.
    ASSERT_TRUE(page->endRow().clear && page->endRow().clear->isVisibleTo(page));
    QTest::mouseClick(page->endRow().clear, Qt::LeftButton);
    EXPECT_FALSE(page->endDate());
    EXPECT_EQ(page->endRow().value->text(), S::common_not_required());

    pressSpace(page->saveButton());
    ASSERT_TRUE(waitFor([&] { return !page; }));
    const std::vector<SavingPlan> plans = storedPlans();
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].mode, SavingsMode::custom);
    EXPECT_EQ(plans[0].rule["total"], 5000.0);
    // An open end is kept as a null in the rule, both in the stored row here and in the rule field
    // of the request below.
    EXPECT_TRUE(plans[0].rule["end"].is_null());
    EXPECT_EQ(
        parseJsonOrDiscarded(last("saving/submit").formField(QStringLiteral("rule")))["end"], Json(nullptr));
}

TEST_F(SavingPlanPagesTest, FixedEditorStartsPlainAndSavesOncePerPress)
{
    auto page = open<SubmitSavingPlanFixedAmountPage>(
        Routes::kSubmitSavingPlanFixedAmount, { { "mode", "fixedAmount" } });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->perPeriodText()->text(), QStringLiteral("100"));
    EXPECT_EQ(page->frequencyRow().value->text(), S::saving_plan_fixed_amount_monthly());
    EXPECT_EQ(page->periodRow().value->text(), S::common_not_set());
    // With no period set there is no total to work out, so the hint stays empty.
    EXPECT_EQ(page->amountHint(), QString());
    page->nameText()->setText(QStringLiteral("Fund"));
    pressSpace(page->saveButton());
    EXPECT_EQ(shown.value(shown.size() - 1), S::saving_plan_submit_no_fixed_period());
    // 1025 periods is over the limit. The entry is dropped with a toast and the row stays unset;
    // it is not cut down to the largest allowed value.
    page->enterPeriod(QStringLiteral("1025"));
    EXPECT_EQ(shown.value(shown.size() - 1), S::saving_plan_submit_too_large_period());
    EXPECT_EQ(page->periodRow().value->text(), S::common_not_set());
    page->enterPeriod(QStringLiteral("10"));
    page->setFrequency(QStringLiteral("week"));
    EXPECT_EQ(page->periodRow().value->text(), QStringLiteral("10"));
    EXPECT_EQ(page->frequencyRow().value->text(), S::saving_plan_fixed_amount_weekly());

    // A success without a plan keeps the page with a message; a second
    // press while the first runs sends nothing more.
    peer->failNext("/saving/submit", ApiFault::NoData);
    // The 400 ms delay keeps the first request running while the second press happens. Without it
    // the first could finish early and the second press would count as a new save.
    server.setFault("/saving/submit", PeerFault::Delay, 1, 400);
    pressSpace(page->saveButton());
    // Checked straight after the press, without waiting: the saving state must be set at once,
    // since it is what holds back the second press.
    EXPECT_TRUE(page->isSaving());
    pressSpace(page->saveButton());
    // The page is tested first because the QPointer would be null if the page had closed, which is
    // exactly what must not happen after this reply.
    ASSERT_TRUE(waitFor([&] { return page && !page->isSaving(); }));
    EXPECT_EQ(saving->calls("submit"), 1);
    EXPECT_EQ(shown.value(shown.size() - 1), S::common_error_failed());
    EXPECT_TRUE(storedPlans().empty());
    // The failure was set for one request, so the third press succeeds. It also shows that a
    // failed save leaves the page able to save again with its values kept.
    pressSpace(page->saveButton());
    ASSERT_TRUE(waitFor([&] { return !page; }));
    ASSERT_EQ(storedPlans().size(), 1u);
    EXPECT_EQ(storedPlans()[0].rule["frequency"], "week");
    EXPECT_EQ(storedPlans()[0].rule["period"], 10);
}

TEST_F(SavingPlanPagesTest, EditingKeepsTheIdAndLocksTheCurrency)
{
    const SavingPlan plan = storedPlan(
        SavingsMode::fixedAmount12, R"({"amount":250,"start":1741132800,"period":12,"frequency":"month"})");
    // Passing a plan in place of a mode puts the editor into edit mode, and it takes its title and
    // field values from that plan.
    auto page = open<SubmitSavingPlanFixedAmountPage>(
        Routes::kSubmitSavingPlanFixedAmount, { { "plan", QVariant::fromValue(plan) } });
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isEdit());
    EXPECT_EQ(page->title(), S::saving_plan_12m());
    EXPECT_EQ(page->perPeriodText()->text(), QStringLiteral("250"));
    EXPECT_EQ(page->periodRow().value->text(), QStringLiteral("12"));
    EXPECT_FALSE(page->periodRow().arrow->isVisibleTo(page)) << "presets take no period";
    EXPECT_EQ(page->currencyRow().value->text(), QStringLiteral("CNY"));
    EXPECT_FALSE(page->currencyRow().arrow->isVisibleTo(page)) << "an existing plan keeps its currency";
    // 1741132800 is midnight UTC on 5 March 2025. The editor must hand back the plan's own start,
    // not today's date.
    EXPECT_EQ(page->startDate().toSecsSinceEpoch(), 1741132800);
    page->perPeriodText()->setText(QStringLiteral("300"));
    // The provider's state is a counter, so it is read before the save and compared afterwards.
    // One step up means the plan's detail has been told once to reload.
    const int detail = refreshSavingDetailProvider(plan.planid).state();
    pressSpace(page->saveButton());
    ASSERT_TRUE(waitFor([&] { return !page; }));
    // The plan's id goes out in the did field, which makes this an update. A new plan sends that
    // field empty.
    EXPECT_EQ(last("saving/submit").formField(QStringLiteral("did")), plan.planid);
    EXPECT_EQ(storedPlans().at(0).rule["amount"], 300.0);
    EXPECT_EQ(refreshSavingDetailProvider(plan.planid).state(), detail + 1);
}

TEST_F(SavingPlanPagesTest, DepositsAPlannedAmountWithATransferBill)
{
    const SavingPlan plan = storedPlan(
        SavingsMode::weekly52, R"({"initialAmount":100,"increment":1,"period":52,"start":1741132800})");
    account(1, 500);
    account(2, 20);
    // A USD account beside the CNY plan, there to be refused as the receiving side further down.
    account(3, 70, "USD");
    const SavingTransaction planned = plannedDeposit(plan);
    auto page = open<SavingPlanDepositPage>(Routes::kSavingPlanDeposit,
        { { "plan", QVariant::fromValue(plan) }, { "transaction", QVariant::fromValue(planned) } });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->amountText()->text(), QStringLiteral("100"));
    EXPECT_EQ(page->timeValue()->text(), QStringLiteral("2025-03-05"));
    // The page takes the focus to the amount by itself, possibly a little after it shows, hence
    // the wait.
    EXPECT_TRUE(waitFor([&] { return focused() == page->amountField(); }));

    DepositBillInfoWidget *bill = page->billPanel();
    QTest::mouseClick(
        bill->findChild<QWidget *>(QStringLiteral("saving_plan_add_bill_button")), Qt::LeftButton);
    // Closing the guide leaves the bill switched on and stores kGuideKey, so the guide does not
    // come up the next time. Other tests set that key beforehand to skip it.
    ASSERT_TRUE(confirmDialog()) << "the guide shows on the first switch-on";
    EXPECT_TRUE(bill->addBill());
    EXPECT_TRUE(KV::getUserBool(DepositBillInfoWidget::kGuideKey));

    // Saving without accounts is refused; a credit account in another currency is not taken.
    page->save();
    EXPECT_TRUE(waitFor([&] { return shown.contains(S::saving_plan_deposit_asset_empty()); }));
    // The task is kept and not awaited yet, because it waits on the dialog: the dialog has to be
    // closed first, and only then can the result, false, be collected.
    auto refused = bill->chooseIn(assetOf(3));
    ASSERT_TRUE(confirmDialog());
    EXPECT_FALSE(awaitTask(std::move(refused)));
    EXPECT_FALSE(bill->info().inAsset);
    ASSERT_TRUE(awaitTask(bill->chooseIn(assetOf(1))));
    // Account 1 is already the receiving side. Choosing it as the paying side takes it over and
    // empties the receiving side, so a new inAsset has to be chosen before saving.
    bill->chooseOut(assetOf(1));
    EXPECT_FALSE(bill->info().inAsset) << "one account cannot be both sides";
    EXPECT_EQ(shown.value(shown.size() - 1), S::repeattask_account_error_same());
    ASSERT_TRUE(awaitTask(bill->chooseIn(assetOf(2))));

    // Two presses while the first runs make one deposit.
    server.setFault("/saving/deposit", PeerFault::Delay, 1, 300);
    // One press comes from the keyboard and one from a direct save() call, so the guard against
    // double saving has to sit in save() itself and not just in the button.
    pressSpace(page->saveAction());
    page->save();
    ASSERT_TRUE(waitFor([&] { return !page; }));
    EXPECT_EQ(saving->calls("deposit"), 1);
    const PeerRequest sent = last("saving/deposit");
    EXPECT_EQ(sent.formField(QStringLiteral("amount")), QStringLiteral("100.0"));
    // The planned time goes out unchanged to the second, though the page shows only the date.
    EXPECT_EQ(sent.formField(QStringLiteral("time")), QString::number(planned.time));
    const Json info = parseJsonOrDiscarded(sent.formField(QStringLiteral("billInfo")));
    EXPECT_EQ(info["outAssetId"], 1);
    EXPECT_EQ(info["inAssetId"], 2);
    EXPECT_FALSE(info.contains("currency"));
    EXPECT_DOUBLE_EQ(awaitTask(SavingPlanDao().getSavedAmount(uid, plan.planid)), 100);
    // The transfer moves the 100 between the accounts: 500 - 100 = 400 on the paying side and 20 +
    // 100 = 120 on the receiving side. Both sides share a single bill row.
    EXPECT_DOUBLE_EQ(assetOf(1).money, 400);
    EXPECT_DOUBLE_EQ(assetOf(2).money, 120);
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill")).size(), 1u);
}

// The transfer bill's accounts as a person chooses them: each row opens the
// account sheet, and what is picked there goes to the server.
TEST_F(SavingPlanPagesTest, TheDepositBillsAccountsAreChosenInTheirSheets)
{
    const SavingPlan plan = storedPlan(
        SavingsMode::weekly52, R"({"initialAmount":100,"increment":1,"period":52,"start":1741132800})");
    account(1, 500);
    account(2, 20);
    // Marks the guide as seen, so that no dialog covers the panel when the bill is switched on.
    // This and the list mode below must be stored before the panel and the sheet are used.
    KV::saveUserBool(DepositBillInfoWidget::kGuideKey, true);
    KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
    // The accounts were fetched a moment ago: the sheet lists the stored ones.
    recordExpire(ChooseAssetLoader::refreshKey());
    const SavingTransaction planned = plannedDeposit(plan);
    auto page = open<SavingPlanDepositPage>(Routes::kSavingPlanDeposit,
        { { "plan", QVariant::fromValue(plan) }, { "transaction", QVariant::fromValue(planned) } });
    ASSERT_TRUE(page);
    DepositBillInfoWidget *bill = page->billPanel();
    // Uses EXPECT because ASSERT cannot be used in a lambda that returns a value. A missing row is
    // reported by name and comes back as null.
    const auto row = [&](const char *name) {
        QWidget *w = bill->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    tap(row("saving_plan_add_bill_button"));
    // addBill() stands first on purpose: row() records a test failure when the row is missing, and
    // the order keeps it from being called while the bill is still off.
    ASSERT_TRUE(waitFor([&] { return bill->addBill() && row("deposit_bill_in_row"); }));

    tap(row("deposit_bill_in_row"));
    // An ASSERT inside the helper would just leave the helper. The wrapper stops this test as
    // well, so it does not go on with no account picked.
    ASSERT_NO_FATAL_FAILURE(pickAccountInSheet(nav, 2));
    // The choice arrives after the sheet is done, so the panel is polled before the next row is
    // tapped.
    ASSERT_TRUE(waitFor([&] { return bill->info().inAsset.has_value(); }));
    tap(row("deposit_bill_out_row"));
    ASSERT_NO_FATAL_FAILURE(pickAccountInSheet(nav, 1));
    ASSERT_TRUE(waitFor([&] { return bill->info().outAsset.has_value(); }));

    pressSpace(page->saveAction());
    ASSERT_TRUE(waitFor([&] { return !page; }));
    const Json info = parseJsonOrDiscarded(last("saving/deposit").formField(QStringLiteral("billInfo")));
    EXPECT_EQ(info["outAssetId"], 1);
    EXPECT_EQ(info["inAssetId"], 2);
    EXPECT_DOUBLE_EQ(assetOf(1).money, 400);
    EXPECT_DOUBLE_EQ(assetOf(2).money, 120);
}

TEST_F(SavingPlanPagesTest, PlainDepositStartsEmptyAndRefusesZero)
{
    const SavingPlan plan
        = storedPlan(SavingsMode::custom, R"({"total":1000,"start":1741132800,"end":null})");
    SavingTransaction recorded;
    // Unlike plannedDeposit(), this one has a transid, so it is already recorded. Its amount of 40
    // must not appear in the field.
    recorded.transid = QStringLiteral("t9");
    recorded.amount = 40;
    recorded.time = 1741132800;
    auto page = open<SavingPlanDepositPage>(Routes::kSavingPlanDeposit,
        { { "plan", QVariant::fromValue(plan) }, { "transaction", QVariant::fromValue(recorded) } });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->amountText()->text(), QString()) << "a recorded deposit is not a starting point";
    // The text is not empty but its value is zero, so the check has to look at the amount and not
    // just at whether something was typed.
    QTest::keyClicks(page->amountField(), QStringLiteral("0.00"));
    page->save();
    EXPECT_EQ(shown.value(shown.size() - 1), S::saving_plan_deposit_money_empty());
    // Empties the field first, since the keys would otherwise be added behind the refused 0.00.
    page->amountText()->setText(QString());
    QTest::keyClicks(page->amountField(), QStringLiteral("12.5"));
    page->remarkText()->setText(QStringLiteral("   "));
    page->save();
    ASSERT_TRUE(waitFor([&] { return !page; }));
    const PeerRequest sent = last("saving/deposit");
    EXPECT_FALSE(fieldNames(sent).contains(QStringLiteral("remark"))) << "a blank remark is none";
    // With the bill switched off, billInfo is still sent, as an empty object, and no bill row is
    // stored.
    EXPECT_EQ(sent.formField(QStringLiteral("billInfo")), QStringLiteral("{}"));
    EXPECT_TRUE(rowsOf(QStringLiteral("user_bill")).empty());
    EXPECT_DOUBLE_EQ(awaitTask(SavingPlanDao().getSavedAmount(uid, plan.planid)), 12.5);
}

TEST_F(SavingPlanPagesTest, HomeListsTheServersPlansAndStartsANewOne)
{
    Json serverPlan = Json { { "planid", "sp900" }, { "userid", uid.toStdString() }, { "name", "Bike" },
        { "createtime", 1741132800 }, { "mode", "fixedAmount12" }, { "currency", "CNY" },
        { "rule",
            Json {
                { "amount", 50.0 }, { "start", 1741132800 }, { "period", 12 }, { "frequency", "month" } } } };
    // The plan and its deposit exist on the server alone. The local database starts empty, so
    // anything the list shows must have been fetched.
    saving->putPlan(uid, serverPlan);
    saving->putDeposit(uid,
        Json { { "transid", "t1" }, { "planid", "sp900" }, { "userid", uid.toStdString() },
            { "amount", 50.0 }, { "time", 1741132800 } });
    // From here on home is the page. It hides the fixture's member of the same name, which open()
    // still uses to push routes.
    auto home = open<SavingPlanHomePage>(Routes::kSavingPlanHome, {});
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitFor([&] { return home->model()->rowCount() == 1; }))
        << "an empty local list asks the server";
    EXPECT_TRUE(home->hasLoaded());
    // The 50 comes from the deposit t1, so the fetch has to bring the deposits as well as the
    // plans.
    EXPECT_DOUBLE_EQ(home->model()->plans()[0].savedAmount, 50);
    EXPECT_FALSE(home->emptyHint()->isVisible());
    EXPECT_EQ(rowsOf(QStringLiteral("saving_transaction")).size(), 1u);

    // A failed refresh leaves the list and gives the button back.
    peer->failNext("/saving/list", ApiFault::EmptyMessage);
    // The task is held instead of awaited so that the spinner can be checked while the fetch is
    // still running.
    auto refresh = home->onRefresh();
    EXPECT_TRUE(home->refreshButton()->refreshing()) << "the spinner runs while the fetch does";
    awaitTask(std::move(refresh));
    EXPECT_FALSE(home->isRefreshing());
    EXPECT_FALSE(home->refreshButton()->refreshing()) << "a failed refresh stops the spinner too";
    EXPECT_EQ(home->model()->rowCount(), 1);

    // With no server the page says so itself, naming the address, and
    // offers Try again; the cached list stays.
    ApiHttpClient::shared();
    server.stop();
    // Both lists are emptied so that the check below covers just the refresh made without a
    // server.
    shown.clear();
    toasts.clear();
    awaitTask(home->onRefresh());
    ServerUnreachableNotice *notice = home->loadNotice();
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().contains(QUrl(server.baseUrl()).host())) << notice->text().toStdString();
    EXPECT_TRUE(shown.isEmpty() && toasts.isEmpty()) << "no toast besides the notice";
    EXPECT_EQ(home->model()->rowCount(), 1);
    ASSERT_TRUE(server.restart());
    QWidget *retry = notice->findChild<QWidget *>(QStringLiteral("server_load_retry"));
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    // Try again has to do both: fetch successfully from the restarted server and take the notice
    // away.
    EXPECT_TRUE(waitFor([&] { return !notice->isVisible() && !home->isRefreshing(); }));

    home->startAddPlan();
    QWidget *kind = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QStringLiteral("saving_plan_kind_weekly52") && w->isVisible())
                kind = w;
        return kind != nullptr;
    }));
    QTest::mouseClick(kind, Qt::LeftButton, {}, kind->rect().center());
    ASSERT_TRUE(waitFor([&] { return find<SubmitSavingPlanIncreasingPage>() != nullptr; }));
    QPointer<SubmitSavingPlanIncreasingPage> editor = find<SubmitSavingPlanIncreasingPage>();
    EXPECT_EQ(editor->mode(), SavingsMode::weekly52);
    editor->nameText()->setText(QStringLiteral("Holiday"));
    editor->startSave();
    ASSERT_TRUE(waitFor([&] { return !editor; }));
    // The fetched Bike plan plus the new Holiday plan make two rows. The test asks for no refresh,
    // so the list has to react to the save by itself.
    EXPECT_TRUE(waitFor([&] { return home->model()->rowCount() == 2; })) << "the list follows a new plan";
}

// The new-plan sheet speaks the user's language and shows its example
// amounts as every other amount: the base currency's sign with several
// currencies on, none without, and the thousands separator as switched.
TEST_F(SavingPlanPagesTest, TheKindSheetFollowsTheLanguageAndTheUsersAmountFormat)
{
    // One round of the sheet: the language and amount settings to apply, and the title and example
    // total they should produce.
    struct Case {
        const char *language;
        const char *country;
        bool multiCurrency;
        bool thousands;
        QString title;
        QString total;
    };
    // The example total is 1 + 2 + ... + 52 = 52 * 53 / 2 = 1378. The yuan sign comes from the CNY
    // base currency set in SetUp().
    const Case cases[] = {
        { "en", "US", true, true, QStringLiteral("Choose a saving method"), QStringLiteral("¥1,378.00") },
        { "zh", "HK", true, false, QStringLiteral("選擇存錢方式"), QStringLiteral("¥1378.00") },
        { "zh", "CN", false, true, QStringLiteral("选择存钱方式"), QStringLiteral("1,378.00") },
    };
    auto home = open<SavingPlanHomePage>(Routes::kSavingPlanHome, {});
    ASSERT_TRUE(home);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language + std::string("_") + c.country);
        // Language and settings change while the home page stays open, so the sheet has to read
        // them each time it is opened.
        S::load(AppLocale::of(c.language, QString::fromLatin1(c.country)));
        SessionContext::instance().setMultiCurrency(c.multiCurrency);
        SessionContext::instance().setThousandsEnabled(c.thousands);
        home->startAddPlan();
        QLabel *title = nullptr;
        QWidget *weekly = nullptr;
        ASSERT_TRUE(waitFor([&] {
            title = find<QLabel>(QStringLiteral("saving_plan_kind_sheet_title"));
            weekly = find<QWidget>(QStringLiteral("saving_plan_kind_weekly52"));
            return title && weekly && weekly->isVisible();
        }));
        EXPECT_EQ(title->text(), c.title);
        // The kind's explanation is read from its accessible description, which must end with the
        // example total in the chosen format.
        const QString intro = weekly->accessibleDescription();
        EXPECT_TRUE(intro.endsWith(c.total)) << intro.toStdString();
        EXPECT_FALSE(intro.contains(QLatin1Char('$'))) << intro.toStdString();
        nav->pop();
        // Waits until the sheet is really gone. Otherwise the next round could find the old title,
        // still in the previous language.
        ASSERT_TRUE(waitFor([&] { return !find<QLabel>(QStringLiteral("saving_plan_kind_sheet_title")); }));
    }
}

// Esc or the app bar's "<" on an editor with something typed asks first;
// an untouched editor closes at once.
TEST_F(SavingPlanPagesTest, AnEditorAsksBeforeDiscardingWhatWasTyped)
{
    for (const bool byEsc : { true, false }) {
        SCOPED_TRACE(byEsc ? "Esc" : "back button");
        // Closes the page in the way this round tests. Esc goes to the focused widget, as a real
        // key press would, and to the page itself if nothing has the focus.
        const auto close = [&](QWidget *page) {
            if (byEsc) {
                QTest::keyClick(
                    QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
                return;
            }
            QWidget *back = page->findChild<QWidget *>(QStringLiteral("dv_app_bar_back_button"));
            ASSERT_TRUE(back);
            QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        };
        auto page
            = open<SubmitSavingPlanCustomPage>(Routes::kSubmitSavingPlanCustom, { { "mode", "custom" } });
        ASSERT_TRUE(page);
        // The guard may start watching later than the page becomes visible, so both halves of the
        // test wait for it before they type or close.
        ASSERT_TRUE(waitFor([&] { return DiscardGuard::of(page) && DiscardGuard::of(page)->watching(); }));
        ASSERT_NO_FATAL_FAILURE(close(page));
        ASSERT_TRUE(waitFor([&] { return !page; })) << "nothing typed: no question";
        EXPECT_FALSE(dialog());

        page = open<SubmitSavingPlanCustomPage>(Routes::kSubmitSavingPlanCustom, { { "mode", "custom" } });
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] { return DiscardGuard::of(page) && DiscardGuard::of(page)->watching(); }));
        field(page, "saving_plan_name_input")->setFocus();
        QTest::keyClicks(focused(), QStringLiteral("Car"));
        ASSERT_NO_FATAL_FAILURE(close(page));
        ASSERT_TRUE(waitFor([] { return dialog() != nullptr; }));
        EXPECT_EQ(dialog()->findChild<QLabel *>(QStringLiteral("dialog_v2_message"))->text(),
            S::common_discard_input());
        // Cancel keeps the page and its text; Esc on the question is Cancel.
        QTest::keyClick(dialog(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([] { return dialog() == nullptr; }));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->nameText()->text(), QStringLiteral("Car"));
        // Asked again, Discard closes it.
        ASSERT_NO_FATAL_FAILURE(close(page));
        ASSERT_TRUE(waitFor([] { return dialog() != nullptr; }));
        QWidget *discard = dialog()->findChild<QWidget *>(QStringLiteral("confirm_delete_button"));
        ASSERT_TRUE(discard);
        QTest::mouseClick(discard, Qt::LeftButton, {}, discard->rect().center());
        ASSERT_TRUE(waitFor([&] { return !page; }));
        // Discarding must leave nothing behind in the database, whichever way the page was closed.
        EXPECT_TRUE(storedPlans().empty());
    }
}

// With DOVANE_SHOT_DIR set, saves pictures of each editor and of the deposit
// page with its bill panel open.
TEST_F(SavingPlanPagesTest, Pictures)
{
    const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
    // Without a target folder the test is reported as skipped, so an ordinary run writes no files.
    if (dir.isEmpty())
        GTEST_SKIP() << "DOVANE_SHOT_DIR not set";
    // Pages land at once, so no picture catches one sliding in.
    const bool wasInstant = Animations::instant();
    // The setting is shared by the whole process, so the earlier value is remembered above and put
    // back at the end.
    Animations::setInstant(true);
    auto save = [&](const QString &name) {
        // Lets pending layout and paint events run before the window is grabbed, so the picture
        // shows the page's latest state.
        pumpEvents(50);
        EXPECT_TRUE(host->grab().save(QDir(dir).filePath(name)));
    };
    // The same page class serves several modes, so routes repeat here; the mode also becomes part
    // of the picture's file name.
    const std::pair<RouteName, const char *> editors[]
        = { { Routes::kSubmitSavingPlanFixedAmount, "fixedAmount" },
              { Routes::kSubmitSavingPlanFixedAmount, "fixedAmount36" },
              { Routes::kSubmitSavingPlanIncreasing, "weekly52" },
              { Routes::kSubmitSavingPlanIncreasing, "reverseWeekly52" },
              { Routes::kSubmitSavingPlanCustom, "custom" } };
    for (const auto &[route, mode] : editors) {
        NamedRoutes::push(route, { { "mode", mode } }, home);
        pumpEvents(50);
        // At most one of these two lookups matches the open editor. The values fill rows that
        // would otherwise show as not set in the picture.
        if (auto *fixed = find<SubmitSavingPlanFixedAmountPage>())
            fixed->enterPeriod(QStringLiteral("10"));
        if (auto *custom = find<SubmitSavingPlanCustomPage>())
            custom->setEndDate(QDate::currentDate().addYears(1));
        save(QStringLiteral("editor_%1.png").arg(QString::fromLatin1(mode)));
        nav->pop();
        // Gives the popped page time to go. The lookups above go by type, and neighbouring entries
        // share a type, so a page left over could be found in place of the new one.
        pumpEvents(300);
    }
    account(1, 500);
    account(2, 20);
    const SavingPlan plan = storedPlan(
        SavingsMode::weekly52, R"({"initialAmount":100,"increment":1,"period":52,"start":1741132800})");
    SavingTransaction planned;
    planned.planid = plan.planid;
    // The third deposit of the plan: 100 on 5 March, 101 on 12 March and 102 on 19 March.
    planned.amount = 102;
    planned.time = QDateTime(QDate(2025, 3, 19), QTime(0, 0)).toSecsSinceEpoch();
    NamedRoutes::push(Routes::kSavingPlanDeposit,
        { { "plan", QVariant::fromValue(plan) }, { "transaction", QVariant::fromValue(planned) } }, home);
    pumpEvents(50);
    auto *page = find<SavingPlanDepositPage>();
    ASSERT_TRUE(page);
    save(QStringLiteral("deposit_plain.png"));
    // The guide dialog would otherwise open on the switch below and cover the bill panel in the
    // picture.
    KV::saveUserBool(DepositBillInfoWidget::kGuideKey, true);
    page->billPanel()->switchAddBill();
    page->billPanel()->chooseOut(assetOf(1));
    awaitTask(page->billPanel()->chooseIn(assetOf(2)));
    save(QStringLiteral("deposit_with_bill.png"));
    nav->pop();
    pumpEvents(300);

    // With the weekly plan stored above, the home page now lists three plans, each of a different
    // mode.
    storedPlan(SavingsMode::custom, R"({"total":8000,"start":1741132800,"end":null})");
    storedPlan(
        SavingsMode::fixedAmount12, R"({"amount":300,"start":1741132800,"period":12,"frequency":"month"})");
    NamedRoutes::push(Routes::kSavingPlanHome, {}, home);
    ASSERT_TRUE(
        waitFor([&] { return find<SavingPlanHomePage>() && find<SavingPlanHomePage>()->hasLoaded(); }));
    save(QStringLiteral("home_phone.png"));
    // Resizes the same open page to a desktop width, the navigator along with its host, so the
    // second picture shows how the layout adapts without a reload.
    host->resize(1400, 800);
    nav->setGeometry(0, 0, 1400, 800);
    pumpEvents(100);
    save(QStringLiteral("home_desktop.png"));
    Animations::setInstant(wasInstant);
}

} // namespace
