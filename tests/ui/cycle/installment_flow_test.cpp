/*
 * Drives the instalment screens in a real host window, by keys and in one test by mouse, from the
 * plan list through the submit steps, detail page, prepayment, settings and deletion. A peer plays
 * the server, so each flow can be checked on the screen, in the requests that arrive and, in
 * places, in the local tables. The fixture seeds one book, one category and two accounts both
 * locally and on the peer before a page opens. Plans that a test wants at the start must reach the
 * peer before openTab(), which returns once the list has loaded. Input helpers assert inside void
 * functions, so callers wrap them in ASSERT_NO_FATAL_FAILURE to stop at the first failed step.
 */
#include "common/records/record_services.h"
#include "core/chooser/choose_asset_list.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/cycle/installment/installment_list_presenter_impl.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/routes/route_names.h"
#include "core/startup/service_wiring.h"
#include "cycle_flow_support.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "generated/l10n/s.h"
#include "peer/installment_peer.h"
#include "support/bill_rows.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/common/discard_guard.h"
#include "ui/cycle/installment/bill_rows_model.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/list/installment_list_model.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/installment/prepay/installment_prepay_submit_page.h"
#include "ui/cycle/installment/submit/installment_plan_bills_sheet.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_page_2.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace {

// Holds the seeded data and the input helpers the tests share. The window, navigator, server and
// peer come from the base classes, while `installments` adds the instalment requests on top of
// that peer.
class InstallmentFlowTest : public CycleFlowHost<PresenterFixture> {
protected:
    // These ids tie the seeded rows together: the category points to kBook, runningPlan() to
    // kCard, and the requests are checked against kCard and kBank.
    static constexpr qint64 kBook = 7;
    static constexpr qint64 kCard = 2;
    static constexpr qint64 kBank = 3;

    // Set in the constructor because GoogleTest runs it before SetUp(), where the base class does
    // its own set-up.
    InstallmentFlowTest() { hostSize = QSize(480, 860); }

    void SetUp() override
    {
        // The base goes first: `peer`, `uid` and `host`, used further down, come from it.
        UiHost<PresenterFixture>::SetUp();
        // The tests compare whole English sentences, such as the hints and the status line, so the
        // language is fixed here and not taken from the machine.
        S::load(AppLocale::of("en", QStringLiteral("US")));
        // Bill ids and texts as the app wires them.
        held = RecordServices::instance();
        // The services found before this call are already copied to `held`, so TearDown() can put
        // them back for the next test.
        ServiceWiring::install();
        installments = std::make_unique<InstallmentPeer>(*peer);
        // The book goes to the local table and to the peer under the same id, so both sides agree.
        // Its name is the row the category chooser is searched for.
        Book book(kBook, uid);
        book.name = QStringLiteral("Daily");
        awaitTask(BookDao().update(book));
        peer->putItem(uid, "books", book.toJson());
        Category phone(0);
        // The same id stands in the plan data of runningPlan() and is expected in the submitted
        // plan. The name becomes the first half of the card title "Digital-Phone".
        phone.id = 70;
        phone.bookId = kBook;
        phone.name = QStringLiteral("Digital");
        awaitTask(CategoryDao().saveNewList(uid, { phone }, 0, true));
        // The card starts at -500, so its debt after a plan of 1000 is easy to tell apart: -1500
        // with the plan counted, -500 without.
        putAccount(kCard, "Visa", Asset::typeCredit, -500);
        putAccount(kBank, "Bank", Asset::typeCommon, 5000);
        // The account chooser as a list, from the local accounts.
        KV::saveUserInt(ChooseAssetSheetV2::modeKey(), ChooseAssetSheetV2::kModeList);
        recordExpire(ChooseAssetLoader::refreshKey());
        // QApplication::focusWidget() is null without an active window, and the Esc test sends its
        // keys to that widget.
        QApplication::setActiveWindow(host.get());
    }
    void TearDown() override
    {
        // ThemeState is one shared instance, so a theme left over here would carry into the next
        // test.
        ThemeState::instance().setThemeId(kThemeIdLight);
        UiHost<PresenterFixture>::TearDown();
        // Only once the server has stopped: a late list request would reach freed operations.
        installments.reset();
        // Restored last, so the services wired in SetUp() stay in place while the base class takes
        // the window and the server down.
        RecordServices::instance() = held;
    }

    // Stores one account locally and on the peer. A negative `money` is debt, as on the credit
    // card.
    void putAccount(qint64 id, const char *name, int type, double money)
    {
        Asset a(uid);
        a.assetId = id;
        a.name = QString::fromUtf8(name);
        a.type = type;
        a.money = money;
        a.icon = QString();
        // Adding the id gives each account its own creation time: 1700000002 for the card and
        // 1700000003 for the bank.
        a.createtime = 1700000000 + id;
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));
        // The server has them too: a chooser that refreshes keeps them.
        peer->putItem(uid, "assets", a.toJson());
    }
    // The card as the account pages read it, its plans attached.
    double cardBalance()
    {
        // Read afresh from the table on each call, so it reflects what the flow has stored by
        // then.
        const std::optional<Asset> found = awaitTask(AssetDao().findById(kCard));
        // A missing card gives 0. The tests expect -1500 and -500, so a lost row cannot pass for a
        // correct balance.
        return found ? found->getMoneyWithInstalment() : 0;
    }

    // Types into a named line edit once it is visible. The ASSERT leaves only this helper, so the
    // caller has to check for a fatal failure itself.
    void type(const QString &field, const QString &text)
    {
        QLineEdit *edit = nullptr;
        ASSERT_TRUE(waitFor([&] { return (edit = find<QLineEdit>(field)) != nullptr && edit->isVisible(); }))
            << field.toStdString();
        // On focus by Tab a QLineEdit selects its content, so the keys replace the old text. That
        // happens only when the focus arrives: a field that already has it gets the text at its
        // cursor.
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }
    // Answers the confirmation that follows the delete dialog. It does not wait for the outcome,
    // so callers wait for the request or the page change.
    void typeConfirmCode()
    {
        ASSERT_TRUE(waitFor([&] { return find<QLabel>(QStringLiteral("confirm_code_prompt")) != nullptr; }));
        // The code is taken from the last four characters of the prompt, so the prompt has to end
        // with it. Reading it each time lets it differ from one prompt to the next.
        const QString code = find<QLabel>(QStringLiteral("confirm_code_prompt"))->text().right(4);
        auto *field = find<QLineEdit>(QStringLiteral("dv_input_v2_field"));
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Waits until the route on top has this name and shows a T, then returns that page. It uses
    // EXPECT because ASSERT needs a void function, so a timeout returns null and callers must
    // check.
    template<typename T> T *topPage(const char *route)
    {
        T *page = nullptr;
        EXPECT_TRUE(waitFor([&] {
            // Set anew on each poll, so a page that was on top earlier is not returned after
            // another has covered it.
            page = topName() == QLatin1String(route) ? qobject_cast<T *>(nav->top()->content()) : nullptr;
            return page != nullptr;
        })) << route;
        return page;
    }
    // Saves pictures of the window only when the environment variable names a directory; otherwise
    // it returns at once and leaves the theme alone. With `dark`, "installment_step1" gives
    // installment_step1_light.png and installment_step1_dark.png.
    void shot(const QString &name, bool dark = false)
    {
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QList<QString> themes { kThemeIdLight };
        if (dark)
            themes << kThemeIdDark;
        for (const QString &theme : themes) {
            ThemeState::instance().setThemeId(theme);
            // Colours are read at paint time; what the change posted runs first.
            QCoreApplication::processEvents();
            host->grab().save(
                dir + QLatin1Char('/') + name + (theme == kThemeIdDark ? "_dark" : "_light") + ".png");
        }
        // The dark picture comes last, so without this the rest of the test would run in the dark
        // theme.
        ThemeState::instance().setThemeId(kThemeIdLight);
        QCoreApplication::processEvents();
    }
    // Opens the tab page on its first tab and waits for the list to finish loading, so callers can
    // read the model straight away. Returns null if the page never appears.
    InstallmentListPage *openTab()
    {
        NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 0 } }, home);
        InstallmentListPage *list = nullptr;
        EXPECT_TRUE(waitFor([&] {
            return (list = find<InstallmentListPage>(QStringLiteral("installment_list_page")))
                && list->loaded();
        }));
        return list;
    }
    // A plan in mid-course as the server would send it, charged to the card and counted as debt
    // together with its interest.
    static Json runningPlan(const QString &userId, qint64 id)
    {
        // Three of twelve periods are done, and the amounts agree with that: 1200 / 12 = 100 of
        // principal a period leaves 9 x 100 = 900, and 120 / 12 = 10 of fee leaves 90. The pack id
        // follows from the plan id, so 31 gives 310.
        return Json { { "id", id }, { "userid", userId.toStdString() }, { "name", "Laptop" },
            { "assetid", kCard }, { "type", 1 }, { "starttime", 1704067200 }, { "createtime", 1704067200 },
            { "updatetime", 1704067200 }, { "totalcount", 12 }, { "count", 3 }, { "totalmoney", 1200.0 },
            { "totalfee", 120.0 }, { "money", 900.0 }, { "fee", 90.0 }, { "status", 1 },
            { "packid", id * 10 }, { "incount", 1 },
            { "data",
                Json { { "cateid", 70 }, { "lefttype", "first" }, { "feetype", "ave" }, { "feeincount", 1 },
                    { "asset", "Visa" } } } };
    }

    TextStateGuard texts;
    // A copy and not a reference, so wiring the app's services over the shared instance leaves it
    // unchanged.
    RecordServices held;
    std::unique_ptr<InstallmentPeer> installments;
};

// Follows a single plan from the empty list to its full prepayment. Each part needs the state the
// one before it left, so the order of the blocks matters.
TEST_F(InstallmentFlowTest, TwelvePeriodPlanByKeysThroughTheStepsThenPlanBillsAndPrepayment)
{
    InstallmentListPage *list = openTab();
    ASSERT_TRUE(list);
    EXPECT_TRUE(waitFor([&] { return installments->calls("list") == 1; }))
        << "an empty table asks the server";
    EXPECT_EQ(list->model()->planCount(), 0);
    EXPECT_FALSE(list->sortItem());
    auto *tab = find<RepeatTaskTabPage>(QStringLiteral("repeat_task_tab_page"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->currentTab(), 0);

    // Step 1: a blank name and a missing account keep the step.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_add")));
    // One page hosts all three steps, so this pointer serves until the plan is saved.
    auto *page = topPage<InstallmentSubmitPage>("InstallmentSubmitPage");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->step(), 0);
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("installment_name"), QStringLiteral("   ")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_step_0_next")));
    // press() has already run what the key posted, so a step that wrongly moved on would show here
    // without a wait.
    EXPECT_EQ(page->step(), 0);
    auto *name = find<QLineEdit>(QStringLiteral("installment_name"));
    // The field still holds the three blanks. Selecting them lets the typed name replace them, and
    // the plan is later expected to be named exactly "Phone".
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Phone"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_step_0_next")));
    EXPECT_EQ(page->step(), 0) << "no account yet";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_account_row")));
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(QStringLiteral("Visa")));
    // The chooser must be gone before the next key, which is meant for the form beneath it.
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kInstallmentSubmit; }));
    shot(QStringLiteral("installment_step1"), true);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_step_0_next")));
    ASSERT_TRUE(waitFor([&] { return page->step() == 1; }));
    EXPECT_EQ(page->plan().name, QStringLiteral("Phone"));
    EXPECT_EQ(page->plan().assetid, kCard);

    // Step 2: the remark starts with the name; a category is required.
    ASSERT_TRUE(waitFor([&] { return find<QLineEdit>(QStringLiteral("installment_remark")) != nullptr; }));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("installment_remark"))->text(), QStringLiteral("Phone"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_step_1_next")));
    EXPECT_EQ(page->step(), 1);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_category_row")));
    // Two lists follow each other, first the books and then the categories. chooseInTopList()
    // waits for a matching row, so the second call also waits for the second list.
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(QStringLiteral("Daily")));
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(QStringLiteral("Digital")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kInstallmentSubmit; }));
    shot(QStringLiteral("installment_step2"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_step_1_next")));
    ASSERT_TRUE(waitFor([&] { return page->step() == 2; }));
    EXPECT_EQ(page->plan().data->cateid, 70);
    EXPECT_EQ(page->plan().data->remark, QStringLiteral("Phone"));

    // Step 3: the plan preview first wants a start date and amounts.
    auto *amounts = qobject_cast<InstallmentSubmitPage2 *>(page->stepPage());
    ASSERT_TRUE(amounts);
    EXPECT_FALSE(amounts->saveButton()->isVisible()) << "no Save before a preview";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_plan_button")));
    EXPECT_EQ(topName(), Routes::kInstallmentSubmit) << "no start date";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_start_row")));
    // Confirmed without moving the picker, so the plan starts on the date it opens with. With that
    // date no period counts as executed further down.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("date_picker_sheet_confirm")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kInstallmentSubmit; }));
    // The executed periods explain themselves, by keys too.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_executed_row"), Qt::Key_Return));
    ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("installment_executed_dialog")));
    ASSERT_TRUE(waitFor([&] { return !dialogNamed(QStringLiteral("installment_executed_dialog")); }));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("installment_principal"), QStringLiteral("1000")));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("installment_periods"), QStringLiteral("12")));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("installment_fee"), QStringLiteral("120")));
    // 1000 / 12 is 83.33 when rounded to cents. Eleven such periods make 916.63, and the first
    // takes the remaining 83.37, so the twelve add up to 1000 exactly.
    EXPECT_EQ(amounts->moneyHint()->text(),
        "Principal Deducted in First Installment 83.37 , and then principal deducted in each subsequent "
        "period "
        "83.33");
    // 120 / 12 divides evenly, so the interest needs no special first period.
    EXPECT_EQ(amounts->feeHint()->text(), "Interest Deducted Each Period 10.00");
    EXPECT_EQ(amounts->executedCount(), 0);
    shot(QStringLiteral("installment_step3"), true);

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_plan_button")));
    InstallmentPlanBillsSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (sheet = find<InstallmentPlanBillsSheet>(QStringLiteral("installment_plan_bills_sheet")))
            != nullptr;
    }));
    // One row for each of the twelve periods.
    EXPECT_EQ(sheet->model()->rowCount(), 12);
    EXPECT_FALSE(sheet->maxTips());
    // Principal and interest together: 1000 + 120.
    EXPECT_EQ(sheet->totalText(2), QStringLiteral("1120.00"));
    shot(QStringLiteral("installment_plan_bills"));
    // Esc closes the sheet.
    sheet->listView()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->listView(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor(
        [&] { return !find<InstallmentPlanBillsSheet>(QStringLiteral("installment_plan_bills_sheet")); }));
    ASSERT_TRUE(waitFor([&] { return amounts->saveButton()->isVisible(); })) << "Save after the preview";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_save")));
    ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("installment_save_dialog")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kRepeatTaskTab; }));
    // Exactly one request, so a confirmation that submitted twice would fail here.
    ASSERT_EQ(installments->received("submit").size(), 1);
    const Json sent = installments->received("submit").front();
    EXPECT_EQ(sent["totalcount"], 12);
    // The request carries the totals as typed, not the rounded amounts a period that the hints
    // show.
    EXPECT_EQ(sent["totalmoney"], 1000.0);
    EXPECT_EQ(sent["totalfee"], 120.0);
    EXPECT_EQ(sent["assetid"], kCard);
    EXPECT_EQ(sent["incount"], 1);
    // "first" matches the hint above: the 0.04 left over from rounding falls on the first period.
    EXPECT_EQ(sent["data"]["lefttype"], "first");
    EXPECT_EQ(sent["data"]["cateid"], 70);

    // The list shows the saved plan, and the card counts it as debt.
    ASSERT_TRUE(waitFor([&] { return list->model()->planCount() == 1; }));
    // The category name, then "Phone", which is both the plan's name and its remark here.
    EXPECT_EQ(list->model()->cardAt(0).title, QStringLiteral("Digital-Phone"));
    EXPECT_EQ(list->model()->cardAt(0).periods, QStringLiteral("0/12"));
    shot(QStringLiteral("installment_tab_page"), true);
    // -500 of the card's own less the principal of 1000. The interest of 120 is not part of it, or
    // the balance would be -1620.
    EXPECT_DOUBLE_EQ(cardBalance(), -1500);

    // The detail page and its plan bills.
    list->listView()->setFocus(Qt::TabFocusReason);
    list->listView()->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list->listView(), Qt::Key_Return);
    auto *detail = topPage<InstallmentDetailPage>("InstallmentDetailPage");
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitFor([&] { return detail->loaded(); }));
    EXPECT_EQ(detail->statusText(), "Installment completed 0  periods, remaining 12  periods");
    EXPECT_EQ(detail->cellText(3), QStringLiteral("1000.00"));
    // The principal of the cell checked above plus the interest of 120.
    EXPECT_EQ(detail->cellText(5), QStringLiteral("1120.00"));
    shot(QStringLiteral("installment_detail"), true);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_plan_row")));
    // Looked up again, because the sheet opened from the submit page is gone and the old pointer
    // with it.
    ASSERT_TRUE(waitFor([&] {
        return (sheet = find<InstallmentPlanBillsSheet>(QStringLiteral("installment_plan_bills_sheet")))
            != nullptr;
    }));
    EXPECT_EQ(sheet->model()->rowCount(), 12);
    // Closed through the navigator this time; closing by Esc was shown on the submit page.
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kInstallmentDetail; }));

    // Prepayment: the rest from the bank account.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_detail_options")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_option_sheet_1")));
    auto *prepay = topPage<InstallmentPrePaySubmitPage>("InstallmentPrePaySubmitPage");
    ASSERT_TRUE(prepay);
    ASSERT_TRUE(waitFor([&] { return prepay->accountLoaded(); }));
    // Account and amount are left out one after the other, so each refusal has a single cause.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("prepay_next")));
    EXPECT_EQ(topName(), Routes::kInstallmentPrePaySubmit) << "no repayment account";
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("prepay_from_row")));
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(QStringLiteral("Bank")));
    ASSERT_TRUE(waitFor([&] { return prepay->form().fromAccount.has_value(); }));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kInstallmentPrePaySubmit; }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("prepay_next")));
    EXPECT_EQ(topName(), Routes::kInstallmentPrePaySubmit) << "an empty amount is refused";
    // No period has been executed, so 1000 is the whole principal and this payment ends the plan.
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("prepay_amount"), QStringLiteral("1000")));
    shot(QStringLiteral("installment_prepay"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("prepay_next")));
    auto *preview = topPage<InstallmentPrePayPreviewPage>("InstallmentPrePayPreviewPage");
    ASSERT_TRUE(preview);
    // The same number of bills is expected on the detail page once the prepayment is saved.
    EXPECT_EQ(preview->model()->rowCount(), 2);
    shot(QStringLiteral("installment_prepay_preview"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("prepay_save")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kInstallmentDetail; }));
    ASSERT_EQ(installments->received("prepay").size(), 1);
    const Json request = installments->received("prepay").front();
    EXPECT_EQ(request["money"], 1000.0);
    EXPECT_EQ(request["fromid"], kBank);
    // putAccount() sets no currency on either account, and the request is expected to leave this
    // field out.
    EXPECT_FALSE(request.contains("transferCurrency"));

    // The detail page holds the ended plan and its two bills.
    ASSERT_TRUE(waitFor([&] { return detail->plan().status == Installment::statusCompleted; }));
    EXPECT_TRUE(detail->statusText().startsWith(S::installment_status_prepaid_prefix()));
    EXPECT_TRUE(detail->periodsText().isEmpty());
    ASSERT_TRUE(waitFor([&] { return detail->model()->list().bills().size() == 2; }));
    shot(QStringLiteral("installment_detail_prepaid"));
    // The plan's rest no longer counts into the card's debt.
    EXPECT_DOUBLE_EQ(cardBalance(), -500);
    nav->pop();
    // The ended plan stays in the list and only its status changes. The test asks for no refresh,
    // so the list has to follow by itself.
    ASSERT_TRUE(waitFor([&] {
        return list->model()->planCount() == 1
            && list->model()->cardAt(0).status == InstallmentCard::Status::Done;
    }));
}

// Esc on the new plan closes an untouched form at once; with a name typed
// it asks first, and Cancel keeps the name.
TEST_F(InstallmentFlowTest, EscOnATypedPlanAsksBeforeDiscarding)
{
    ASSERT_TRUE(openTab());
    // Both rounds start from the same open tab, so each has to remove its submit page before the
    // next begins.
    for (const bool typed : { false, true }) {
        SCOPED_TRACE(typed ? "typed" : "untouched");
        ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_add")));
        // A QPointer turns null when the page is destroyed, which is how the test sees that it has
        // really closed. A plain pointer would be left dangling.
        QPointer<InstallmentSubmitPage> page = topPage<InstallmentSubmitPage>("InstallmentSubmitPage");
        ASSERT_TRUE(page);
        // Input sent before the guard is watching would not put it to the test.
        ASSERT_TRUE(waitFor([&] { return DiscardGuard::of(page) && DiscardGuard::of(page)->watching(); }));
        if (typed) {
            ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("installment_name"), QStringLiteral("Phone")));
        }
        // Sent to whatever has the focus, as a real key press would be, and not to the page
        // directly.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (!typed) {
            ASSERT_TRUE(waitFor([&] { return !page; }));
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("discard_input_confirm"); }));
        // Esc on the question counts as Cancel: the form comes back with its text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("InstallmentSubmitPage"); }));
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("installment_name"))->text(), QStringLiteral("Phone"));
        // Popping through the navigator removes the page without asking again, although the name
        // is still typed in.
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return !page; }));
    }
}

// A key press goes straight to the button even when something covers it. A click sent to the
// window arrives only if the button is on top, so this is tried in both layouts.
TEST_F(InstallmentFlowTest, TheAddPillTakesAMouseClickWideAndNarrow)
{
    for (const QSize size : { QSize(1400, 800), QSize(500, 900) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // Resized before the tab opens, so the page is built at this size.
        resizeHost(size);
        ASSERT_TRUE(openTab());
        ASSERT_NO_FATAL_FAILURE(clickThroughWindow(QStringLiteral("installment_add")));
        ASSERT_TRUE(topPage<InstallmentSubmitPage>("InstallmentSubmitPage"));
        // Removes the submit page and the tab page together, so the next size starts from the
        // root.
        nav->popUntilNamed(QStringLiteral("/"));
        ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("/"); }));
    }
}

// A plan the server sent without a pack has made no bills: its records are
// empty rather than the ordinary bills, which carry no pack either.
TEST_F(InstallmentFlowTest, APlanWithoutAPackListsNoRecords)
{
    // This ordinary bill is what a wrong lookup would find. Without it an empty result would prove
    // nothing.
    awaitTask(
        BillDao().insertOrReplace(billAt(401, uid, kBook, Bill::Spend, 12, 1704067200, Bill::StatusSynced)));
    Json plan = runningPlan(uid, 32);
    // The key is removed, not set to 0, so the reply has no pack field at all.
    plan.erase("packid");
    installments->putPlan(uid, plan);
    InstallmentListPage *list = openTab();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->model()->planCount() == 1; }));
    auto *cards = list->findChild<QListView *>(QStringLiteral("installment_list"));
    ASSERT_NE(cards, nullptr);
    cards->setFocus(Qt::TabFocusReason);
    cards->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(cards, Qt::Key_Return);
    InstallmentDetailPage *detail = nullptr;
    // Waiting for loaded() matters because the list is empty before loading too, and the check
    // below would then pass for the wrong reason.
    ASSERT_TRUE(waitFor([&] {
        return (detail = topPage<InstallmentDetailPage>("InstallmentDetailPage")) && detail->loaded();
    }));
    EXPECT_EQ(detail->model()->list().bills().size(), 0);
}

// Makes the next refresh, settings change and deletion fail in turn. Each time the old state must
// survive, and for the last two a second, accepted attempt must then change it.
TEST_F(InstallmentFlowTest, RefreshFailureKeepsRowsThenSettingsAndDeleteFollowOnlyAcceptedReplies)
{
    installments->putPlan(uid, runningPlan(uid, 31));
    InstallmentListPage *list = openTab();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->model()->planCount() == 1; }));
    EXPECT_EQ(list->model()->cardAt(0).periods, QStringLiteral("3/12"));
    EXPECT_FALSE(list->model()->cardAt(0).nextLine.isEmpty());

    // A failed refresh keeps the rows and stops the spinner.
    auto *tab = find<RepeatTaskTabPage>(QStringLiteral("repeat_task_tab_page"));
    peer->failNext("/installment/list", ApiFault::EmptyMessage);
    const int before = installments->calls("list");
    tab->refreshCurrent();
    // Counted at the server, where a request answered with a fault still shows up.
    ASSERT_TRUE(
        waitFor([&] { return server.requestsTo("/installment/list").size() == qsizetype(before + 1); }));
    ASSERT_TRUE(waitFor([&] { return !tab->refreshButton()->refreshing(); }));
    EXPECT_EQ(list->model()->planCount(), 1);
    // The local table keeps its row as well, so the plan is not merely left on the screen.
    EXPECT_EQ(rowsOf(InstallmentDao::kTable).size(), 1u);

    list->openDetail(list->model()->planAt(0));
    auto *detail = topPage<InstallmentDetailPage>("InstallmentDetailPage");
    ASSERT_TRUE(detail);
    // 12 periods less the 3 completed leaves 9.
    EXPECT_EQ(detail->statusText(), "Installment completed 3  periods, remaining 9  periods");
    EXPECT_EQ(detail->periodsText(), QStringLiteral("3/12"));

    // Settings: a refused reply changes nothing; an accepted one the two fields.
    peer->failNext("/installment/config", ApiFault::EmptyMessage);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_detail_options")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_option_sheet_0")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_settings_incount")));
    // Once the plan no longer counts as debt, the switch for its interest is hidden.
    EXPECT_FALSE(find(QStringLiteral("installment_settings_feeincount"))->isVisible());
    ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("installment_settings_dialog")));
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/installment/config").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !detail->savingSettings(); })) << "the refused reply is handled";
    EXPECT_EQ(Installment::fromJson(rowsOf(InstallmentDao::kTable).at(0)).inCount, 1);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_detail_options")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_option_sheet_0")));
    // The switch is not pressed this time, yet the request is expected to carry incount 0: the
    // dialog opens with the choice made in the refused attempt.
    ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("installment_settings_dialog")));
    // Two requests were sent by now, but received() holds only the accepted one.
    ASSERT_TRUE(waitFor([&] { return installments->received("config").size() == 1; }));
    EXPECT_EQ(installments->received("config").back(), (Json { { "incount", 0 }, { "feeincount", 1 } }))
        << "the hidden interest flag goes unchanged";
    ASSERT_TRUE(
        waitFor([&] { return Installment::fromJson(rowsOf(InstallmentDao::kTable).at(0)).inCount == 0; }));
    // The list lies under the detail page and still has to pick up the new setting.
    ASSERT_TRUE(waitFor([&] { return list->model()->cardAt(0).debtNote == S::installment_incount_not(); }));

    // Delete: asked, then the code; a refused reply keeps the row and the page.
    peer->failNext("/installment/delete", ApiFault::EmptyMessage);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_detail_options")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_option_sheet_2")));
    ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("installment_delete_dialog")));
    EXPECT_EQ(server.requestsTo("/installment/delete").size(), 0u) << "nothing before the code";
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/installment/delete").size() == 1; }));
    // After the refusal the detail page must be on top again, since the second attempt starts from
    // its options.
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kInstallmentDetail; }));
    EXPECT_EQ(rowsOf(InstallmentDao::kTable).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_detail_options")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("installment_option_sheet_2")));
    ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("installment_delete_dialog")));
    ASSERT_NO_FATAL_FAILURE(typeConfirmCode());
    // Only the accepted deletion leaves the detail page for the list.
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kRepeatTaskTab; }));
    // The plan has to be gone from the local table, from the peer and from the list model.
    EXPECT_TRUE(rowsOf(InstallmentDao::kTable).empty());
    EXPECT_TRUE(installments->plans(uid).empty());
    ASSERT_TRUE(waitFor([&] { return list->model()->planCount() == 0; }));
}
} // namespace
