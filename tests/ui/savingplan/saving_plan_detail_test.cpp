#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/routes/route_names.h"
#include "core/savingplan/saving_detail_presenter_impl.h"
#include "core/savingplan/saving_plan_level.h"
#include "core/savingplan/saving_plan_providers.h"
#include "core/savingplan/saving_plan_writes.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/saving_plan_dao.h"
#include "generated/l10n/s.h"
#include "peer/saving_peer.h"
#include "support/json_text.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/common/sort/sort_drag_list.h"
#include "ui/navigator/nav_host.h"
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/details/deposit_level_confetti_widget.h"
#include "ui/savingplan/details/saving_entries_view.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/savingplan/sort/saving_plan_sort_page.h"
#include "ui/savingplan/submit/submit_saving_plan_custom_page.h"
#include "ui/savingplan/submit/submit_saving_plan_increasing_page.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/refreshindicator/pull_gesture.h"
#include "utils/money/dv_money_formatter.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The plan list, detail and ordering pages opened through the app's routes
// over a fresh database and the saving-plan stand-in.
class SavingPlanDetailTest : public NavHost<PresenterFixture> {
protected:
    // Set in the constructor, which runs before SetUp(). Column counts in the tests rest on this
    // width: at 480 the plan list has one column and the grid of a 52-week plan has three.
    SavingPlanDetailTest() { hostSize = QSize(480, 800); }

    void SetUp() override
    {
        // The base goes first, because the SavingPeer made below takes the base's peer.
        NavHost<PresenterFixture>::SetUp();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        DVMoneyFormatter::initFromNative();
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
        // The setting is global to the process, so the old value is kept here and put back in
        // TearDown(); otherwise it would carry over into tests that run later.
        wasInstant = Animations::instant();
        Animations::setInstant(true);
        saving = std::make_unique<SavingPeer>(*peer);
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it is removed before the fixture goes away; a toast
        // shown later would otherwise reach a dead object.
        setToastSink(nullptr);
        Animations::setInstant(wasInstant);
        NavHost<PresenterFixture>::TearDown();
        // Released after the base has torn down, so it is still alive while the base closes its
        // side.
        saving.reset();
    }

    // The visible widget named `name` anywhere (pages, sheets and dialogs).
    static QWidget *shownNamed(const QString &name)
    {
        // Goes through the widgets of the whole application, since sheets and dialogs need not be
        // children of the host. Hidden widgets of the same name are passed over, for instance on a
        // page that is covered by another.
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    QWidget *waitShown(const char *name)
    {
        QWidget *w = nullptr;
        // The lambda stores what it finds in w, so after a timeout w is null and callers can test
        // the result directly.
        waitFor([&] { return (w = shownNamed(QString::fromLatin1(name))) != nullptr; });
        return w;
    }
    static DVDialogV2 *dialog()
    {
        // allWidgets() has no stacking order, so the answer is definite only while a single dialog
        // is showing.
        for (QWidget *w : QApplication::allWidgets())
            if (auto *d = dynamic_cast<DVDialogV2 *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    // Answers the confirmation on top: its confirm or its cancel button.
    bool answer(bool confirm)
    {
        // False comes back in three cases: no dialog appears in time, the dialog lacks the wanted
        // button, or a dialog is still visible after the tap. Callers can therefore assert on the
        // one result.
        if (!waitFor([] { return dialog() != nullptr; }))
            return false;
        DVDialogV2 *d = dialog();
        QWidget *button = confirm ? static_cast<QWidget *>(d->confirmButton()) : d->cancelButton();
        if (!button)
            return false;
        tap(button);
        return waitFor([] { return dialog() == nullptr; });
    }
    void tapNamed(const char *name)
    {
        QWidget *w = waitShown(name);
        // A failed ASSERT in a helper leaves the helper, not the test that called it. The test
        // goes on and usually stops at its next own wait.
        ASSERT_TRUE(w) << name;
        tap(w);
    }
    // Stores a plan through the same write call the app uses and returns the plan that call hands
    // back. Tests take planid from the returned plan, as it is not set here. The rule is JSON text
    // whose keys depend on the mode, such as total, start and end for a custom plan.
    SavingPlan storedPlan(SavingsMode mode, const char *rule, const char *name = "Trip")
    {
        SavingPlan p;
        p.userid = uid;
        p.name = QString::fromLatin1(name);
        p.color = QStringLiteral("326beb");
        p.currency = QStringLiteral("CNY");
        p.mode = mode;
        p.rule = j(rule);
        return awaitTask(SavingPlanWrites::submit(uid, p)).value();
    }
    // Makes a deposit without opening a page. With outAssetId and inAssetId in billInfo, a bill
    // row is stored along with the deposit, as the test on deleting with bills checks.
    SavingTransaction deposit(
        const SavingPlan &plan, double amount, qint64 time, Json billInfo = Json::object())
    {
        SavingPlanWrites::Deposit d;
        d.planId = plan.planid;
        d.amount = amount;
        d.time = time;
        d.billInfo = std::move(billInfo);
        return awaitTask(SavingPlanWrites::deposit(uid, d)).value().transaction;
    }
    // Opens the detail page and waits for its first load. A timeout is not reported here: the
    // result is null if no page came up, so callers assert on it before using it.
    QPointer<SavingPlanDetailPage> openDetail(const SavingPlan &plan)
    {
        NamedRoutes::push(Routes::kSavingPlanDetail, { { "plan", QVariant::fromValue(plan) } }, home);
        waitFor([&] { return find<SavingPlanDetailPage>() && find<SavingPlanDetailPage>()->hasLoaded(); });
        return find<SavingPlanDetailPage>();
    }
    void tapEntry(SavingPlanDetailPage *page, int row)
    {
        SavingEntriesView *view = page->entriesView();
        // itemRect() is in the view's own coordinates, the ones mouseClick() takes, so the page's
        // scroll position needs no correction.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->itemRect(row).center().toPoint());
    }
    // Row of the record with this id in the page's present order, or -1 if there is none. Look it
    // up again after a reload or a change of sorting.
    static int rowOf(SavingPlanDetailPage *page, const QString &transId)
    {
        const auto &entries = page->entries();
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].transid == transId)
                return i;
        return -1;
    }
    QStringList storedOrder()
    {
        std::vector<Json> rows = rowsOf(QStringLiteral("saving_plan"));
        // A row without a sort value counts as 0. Rows with equal values have no defined order
        // between them, so a test that needs a known starting order reads it from the page
        // instead.
        std::sort(rows.begin(), rows.end(),
            [](const Json &a, const Json &b) { return a.value("sort", 0) < b.value("sort", 0); });
        QStringList out;
        for (const Json &r : rows)
            out << QString::fromStdString(r.value("planid", std::string()));
        return out;
    }
    // Puts an account straight into the asset table, in the base currency set in SetUp(). It gives
    // transfer bills a source and a target with known balances.
    void account(qint64 id, double money)
    {
        Asset a(uid);
        a.assetId = id;
        a.name = QStringLiteral("Acc%1").arg(id);
        a.icon = QString();
        a.money = money;
        a.currency = QStringLiteral("CNY");
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));
    }
    // Reads the row anew on each call, so a balance changed by a deposit shows up.
    Asset assetOf(qint64 id) { return awaitTask(AssetDao().findById(id)).value(); }
    // Counts all requests to the path since the server's record began, so tests compare with an
    // earlier count or know that the path was not used before.
    int requests(const char *path) const { return int(server.requestsTo(path).size()); }

    static qint64 day(int y, int m, int d)
    {
        return QDateTime(QDate(y, m, d), QTime(0, 0)).toSecsSinceEpoch();
    }

    std::unique_ptr<SavingPeer> saving;
    // Texts caught by the sink that SetUp() installs. The toasts list used in some tests is a
    // different one, inherited from the base.
    QStringList shown;
    bool wasInstant = true;
};

// The plan list through its route: open a plan, cancel a deposit, reorder
// the plans and delete one.
TEST_F(SavingPlanDetailTest, HomeOpensAPlanCancelsADepositReordersAndDeletes)
{
    // The first week's planned amount is 100, and the deposit below is 100 at the plan's start. It
    // therefore fills the first planned entry and the page lists 52 entries, not 53.
    const SavingPlan weeks = storedPlan(SavingsMode::weekly52,
        R"({"initialAmount":100,"increment":1,"period":52,"start":1741132800})", "Car");
    const SavingPlan house
        = storedPlan(SavingsMode::custom, R"({"total":5000,"start":1741132800,"end":null})", "House");
    const SavingTransaction made = deposit(weeks, 100, 1741132800);
    auto homePage = QPointer<SavingPlanHomePage>(nullptr);
    NamedRoutes::push(Routes::kSavingPlanHome, {}, home);
    // The assignment inside the condition keeps the page for later use. Waiting for two rows, not
    // just for the page, makes sure the clicks below hit laid-out cards.
    ASSERT_TRUE(waitFor(
        [&] { return (homePage = find<SavingPlanHomePage>()) && homePage->model()->rowCount() == 2; }));

    // Open the 52-week plan from its card.
    const int carRow = homePage->model()->plans()[0].planid == weeks.planid ? 0 : 1;
    QListView *list = homePage->list();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(homePage->model()->index(carRow, 0)).center());
    QPointer<SavingPlanDetailPage> detail;
    ASSERT_TRUE(waitFor([&] { return (detail = find<SavingPlanDetailPage>()) && detail->hasLoaded(); }));
    EXPECT_EQ(detail->entries().size(), 52) << "the record covers its planned week";
    EXPECT_EQ(detail->headerLabel()->text(), S::saving_transaction_record() + " (1/52)");
    EXPECT_DOUBLE_EQ(detail->plan().savedAmount, 100);

    // Cancel the deposit: its sheet, then the question.
    tapEntry(detail, rowOf(detail, *made.transid));
    tapNamed("saving_record_cancel_button");
    ASSERT_TRUE(answer(true));
    // The header changes once the page has taken in the cancelled deposit, so this wait also
    // guards the checks on the peer, the table and the plan that follow.
    ASSERT_TRUE(waitFor([&] { return detail->headerLabel()->text().endsWith(" (0/52)"); }));
    EXPECT_FALSE(saving->hasDeposit(uid, *made.transid));
    EXPECT_TRUE(rowsOf(QStringLiteral("saving_transaction")).empty());
    EXPECT_DOUBLE_EQ(detail->plan().savedAmount, 0);
    nav->pop();
    // The next detail page is looked up by type, so this one must be gone first or find() could
    // return it again.
    ASSERT_TRUE(waitFor([&] { return !detail; }));

    // Reorder: the lower plan to the top by the keyboard, then Save.
    tapNamed("saving_plan_sort_button");
    QPointer<SavingPlanSortPage> sort;
    ASSERT_TRUE(waitFor([&] { return (sort = find<SavingPlanSortPage>()) && sort->plans().size() == 2; }));
    EXPECT_FALSE(sort->saveAction()->isVisible());
    // The order the page shows: the table's sort values may tie.
    const QStringList before { sort->plans()[0].planid, sort->plans()[1].planid };
    sort->list()->setFocus();
    sort->list()->setCurrentIndex(sort->list()->model()->index(1, 0));
    // Alt+Up moves the current row up one place. Row 1 was made current above, so the two plans
    // change places.
    QTest::keyClick(sort->list(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(sort->isChanged());
    tap(sort->saveAction());
    ASSERT_TRUE(waitFor([&] { return !sort; })) << "the page closes once the server took the order";
    const QStringList after = storedOrder();
    EXPECT_EQ(after, (QStringList { before[1], before[0] }));
    // The request carries the plan ids as a JSON array, top plan first. Checking it as well as the
    // table shows that both sides got the same order.
    EXPECT_EQ(parseJsonOrDiscarded(last("saving/reorder").formField(QStringLiteral("v"))),
        (Json { before[1].toStdString(), before[0].toStdString() }));
    // The list behind takes the new order a little later. The row of the house plan is worked out
    // after this wait, since the earlier row numbers no longer hold.
    ASSERT_TRUE(waitFor([&] { return homePage->model()->plans()[0].planid == after[0]; }));

    // Delete the house plan from its options.
    const int houseRow = homePage->model()->plans()[0].planid == house.planid ? 0 : 1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->visualRect(homePage->model()->index(houseRow, 0)).center());
    ASSERT_TRUE(waitFor([&] { return (detail = find<SavingPlanDetailPage>()) && detail->hasLoaded(); }));
    EXPECT_EQ(detail->headerLabel()->isVisible(), false) << "no records: the empty hint instead";
    EXPECT_TRUE(detail->emptyHint()->isVisible());
    tapNamed("saving_plan_option_button");
    tapNamed("saving_plan_option_delete");
    // This choice deletes without a further question, so no answer() follows. The choice that
    // takes the bills along does ask.
    tapNamed("saving_plan_delete_plain");
    ASSERT_TRUE(waitFor([&] { return !detail; }));
    EXPECT_EQ(rowsOf(QStringLiteral("saving_plan")).size(), 1u);
    EXPECT_TRUE(waitFor([&] { return homePage->model()->rowCount() == 1; }));
    EXPECT_EQ(homePage->model()->plans()[0].planid, weeks.planid);
}

// Both looks of the detail page's top card carry the plan's mode and its
// progress bar as their parts, the bar filled by the share saved.
TEST_F(SavingPlanDetailTest, TheTopCardHoldsTheModeAndTheProgressBar)
{
    const SavingPlan plan
        = storedPlan(SavingsMode::custom, R"({"total":4000,"start":1741132800,"end":null})");
    // The plan handed to the route below was returned before this deposit was made, so the quarter
    // on the bar has to come from what the page loads itself.
    deposit(plan, 1000, 1741132800);
    struct Case {
        bool v2;
        const char *mode;
        const char *bar;
        QString modeText;
    } cases[] = { { true, "saving_plan_mode", "saving_plan_progress", S::saving_plan_custom() },
        { false, "saving_plan_mode_label", "saving_plan_progress_bar", S::saving_plan_custom_simple() } };
    for (const Case &c : cases) {
        NamedRoutes::push(Routes::kSavingPlanDetail,
            { { "plan", QVariant::fromValue(plan) }, { "useV2Style", c.v2 } }, home);
        QPointer<SavingPlanDetailPage> page;
        ASSERT_TRUE(waitFor([&] { return (page = find<SavingPlanDetailPage>()) && page->hasLoaded(); }));
        QWidget *card = waitShown("saving_plan_detail_card");
        ASSERT_TRUE(card) << c.v2;
        auto *mode = card->findChild<QWidget *>(QString::fromLatin1(c.mode));
        auto *bar = card->findChild<QWidget *>(QString::fromLatin1(c.bar));
        ASSERT_TRUE(mode && bar) << c.v2;
        EXPECT_EQ(mode->accessibleName(), c.modeText);
        EXPECT_TRUE(mode->isVisible() && bar->isVisible());
        EXPECT_LE(mode->geometry().right(), card->width()) << "inside the card";
        EXPECT_GT(bar->width(), card->width() / 2) << "the bar spans the card";
        // A quarter saved: the plan colour fills the bar's first quarter only.
        const QImage shot = bar->grab().toImage();
        const int y = shot.height() / 2;
        const QColor rest = shot.pixelColor(shot.width() - 4, y);
        EXPECT_NE(shot.pixelColor(shot.width() / 8, y), rest) << c.v2;
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, y), rest) << c.v2;
        nav->pop();
        // Both looks name their card alike, so the first page must be destroyed before the next
        // round or waitShown() might return the old card.
        ASSERT_TRUE(waitFor([&] { return !page; }));
    }
}

// The last plan deleted leaves the list at once, before the server's list
// comes back; pulling the list down asks the server again.
TEST_F(SavingPlanDetailTest, TheLastPlanDeletedLeavesAtOnceAndAPullRefreshes)
{
    storedPlan(SavingsMode::custom, R"({"total":5000,"start":1741132800,"end":null})", "House");
    QPointer<SavingPlanHomePage> homePage;
    NamedRoutes::push(Routes::kSavingPlanHome, {}, home);
    ASSERT_TRUE(waitFor(
        [&] { return (homePage = find<SavingPlanHomePage>()) && homePage->model()->rowCount() == 1; }));
    // The list's opening refresh must be over before the requests are counted; one arriving late
    // would otherwise pass for the request of the pull.
    ASSERT_TRUE(waitFor([&] { return homePage->hasLoaded() && !homePage->isRefreshing(); }));
    const int asked = requests("/saving/list");
    pullDown(homePage->list(), 200);
    ASSERT_TRUE(waitFor([&] { return requests("/saving/list") > asked; }));
    ASSERT_TRUE(waitFor([&] { return homePage && !homePage->isRefreshing(); }));

    QListView *list = homePage->list();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(homePage->model()->index(0, 0)).center());
    QPointer<SavingPlanDetailPage> detail;
    ASSERT_TRUE(waitFor([&] { return (detail = find<SavingPlanDetailPage>()) && detail->hasLoaded(); }));
    // The list the empty table asks for answers only long after the wait
    // below gives up.
    server.setFault("/saving/list", PeerFault::Delay, 1, StandInServer::kMaxDelayMs);
    tapNamed("saving_plan_option_button");
    tapNamed("saving_plan_option_delete");
    tapNamed("saving_plan_delete_plain");
    ASSERT_TRUE(waitFor([&] { return !detail; }));
    ASSERT_TRUE(waitFor([&] { return homePage->model()->rowCount() == 0; }));
    EXPECT_TRUE(homePage->emptyHint()->isVisible());
    server.clearFaults();
}

// The server refuses the cancellation, and the deposit must survive on the peer, in the table and
// on the page. A second try is then broken off at the question.
TEST_F(SavingPlanDetailTest, AFailedCancellationLeavesTheDeposit)
{
    const SavingPlan plan
        = storedPlan(SavingsMode::custom, R"({"total":1000,"start":1741132800,"end":null})");
    const SavingTransaction made = deposit(plan, 40, 1741132800);
    auto page = openDetail(plan);
    ASSERT_TRUE(page);
    // A custom plan has no planned weeks, so the list holds just the one record and its header
    // shows no count.
    ASSERT_EQ(page->entries().size(), 1);
    EXPECT_EQ(page->entriesView()->look(), SavingEntriesView::Look::List);
    EXPECT_EQ(page->headerLabel()->text(), S::saving_transaction_record())
        << "a flexible plan counts nothing";
    // Armed after the page has loaded and just before the tap, so that the next cancel request is
    // the one refused.
    peer->failNext("/saving/canceldeposit", ApiFault::EmptyMessage);
    tapEntry(page, 0);
    tapNamed("saving_record_cancel_button");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(waitFor([&] { return requests("/saving/canceldeposit") == 1 && !toasts.isEmpty(); }));
    // Gives a wrong late removal time to happen, so that the checks below do not pass merely by
    // coming too early.
    pumpEvents(100);
    EXPECT_TRUE(saving->hasDeposit(uid, *made.transid));
    EXPECT_EQ(rowsOf(QStringLiteral("saving_transaction")).size(), 1u);
    EXPECT_EQ(page->entries().size(), 1);

    // Saying no to the question sends nothing.
    tapEntry(page, 0);
    tapNamed("saving_record_cancel_button");
    ASSERT_TRUE(answer(false));
    pumpEvents(50);
    // The one request is the refused one from the first try; the second try added none.
    EXPECT_EQ(requests("/saving/canceldeposit"), 1);
}

// Runs the same delete three times: declined at the question, refused by the server, then
// accepted. The first two must leave the plan in place, and the third removes the plan, its
// deposit and the bill.
TEST_F(SavingPlanDetailTest, DeletingWithBillsAsksFirstAndAFailureKeepsThePage)
{
    const SavingPlan plan
        = storedPlan(SavingsMode::custom, R"({"total":1000,"start":1741132800,"end":null})");
    account(1, 500);
    account(2, 20);
    // The ids name the two accounts made above, which turns the deposit into a transfer with a
    // bill of its own.
    deposit(plan, 40, 1741132800, Json { { "outAssetId", 1 }, { "inAssetId", 2 } });
    ASSERT_EQ(rowsOf(QStringLiteral("user_bill")).size(), 1u);
    auto page = openDetail(plan);
    ASSERT_TRUE(page);
    auto withBills = [&] {
        tapNamed("saving_plan_option_button");
        tapNamed("saving_plan_option_delete");
        tapNamed("saving_plan_delete_with_bills");
    };
    withBills();
    ASSERT_TRUE(answer(false));
    pumpEvents(50);
    EXPECT_EQ(requests("/saving/delete"), 0) << "no means nothing is sent";

    // Covers one delete request only, so the third try further down goes through without the fault
    // being cleared.
    peer->failNext("/saving/delete", ApiFault::EmptyMessage);
    withBills();
    ASSERT_TRUE(answer(true));
    // The request is counted when it arrives, before the page has dealt with the answer. Waiting
    // for isDeleting() to fall as well makes sure the failure has been handled.
    ASSERT_TRUE(waitFor([&] { return requests("/saving/delete") == 1 && !page->isDeleting(); }));
    pumpEvents(50);
    EXPECT_TRUE(page) << "a refused delete keeps the page";
    EXPECT_EQ(rowsOf(QStringLiteral("saving_plan")).size(), 1u);

    // The provider's state is a counter that a delete raises to tell the plan list to reload. It
    // is read just before the delete that succeeds, so the comparison at the end covers that one
    // alone.
    const int homeCounter = refreshSavingHomeProvider().state();
    withBills();
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(waitFor([&] { return !page; }));
    EXPECT_TRUE(rowsOf(QStringLiteral("saving_plan")).empty());
    EXPECT_TRUE(rowsOf(QStringLiteral("saving_transaction")).empty());
    EXPECT_TRUE(rowsOf(QStringLiteral("user_bill")).empty()) << "the deposit's bill goes with the plan";
    EXPECT_EQ(last("saving/delete").formField(QStringLiteral("deleteBills")), QStringLiteral("1"));
    EXPECT_GT(refreshSavingHomeProvider().state(), homeCounter);
}

// Follows one page through sorting, opening planned entries and the level alert. With an increment
// of 0 each week plans 10, which gives the deposit page the same amount for any row and makes the
// plan's weeks add up to 520.
TEST_F(SavingPlanDetailTest, SortsPlannedCellsOpenTheDepositPageAndTheAlertComesOnce)
{
    const SavingPlan plan = storedPlan(
        SavingsMode::weekly52, R"({"initialAmount":10,"increment":0,"period":52,"start":1741132800})");
    auto page = openDetail(plan);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->entries().size(), 52);
    EXPECT_EQ(page->headerLabel()->text(), S::saving_transaction_record() + " (0/52)");
    EXPECT_EQ(page->entriesView()->columns(), 3) << "a phone window";
    // Taken while the order is ascending, so this is the earliest entry's time; the sort checks
    // and the deposits below are measured against it.
    const qint64 first = page->entries().front().time;
    tap(page->sortButton());
    EXPECT_TRUE(page->sortDescending());
    EXPECT_GT(page->entries().front().time, first);
    refreshSavingDetailProvider(plan.planid).increment();
    const int loads = page->loads();
    ASSERT_TRUE(waitFor([&] { return page->loads() > loads; }));
    EXPECT_GT(page->entries().front().time, first) << "a reload keeps the order";
    tap(page->sortButton());
    EXPECT_EQ(page->entries().front().time, first);

    // A planned cell opens the deposit page with its date and amount, the
    // amount taking the keys at once, the second time as the first.
    QApplication::setActiveWindow(host.get());
    QPointer<SavingPlanDepositPage> depositPage;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The round doubles as the row: the first pass opens week one, the second opens week two.
        tapEntry(page, round);
        ASSERT_TRUE(waitFor([&] { return (depositPage = find<SavingPlanDepositPage>()) != nullptr; }));
        EXPECT_EQ(depositPage->amountText()->text(), QStringLiteral("10"));
        EXPECT_TRUE(waitFor([&] {
            QWidget *f = QApplication::focusWidget();
            // The focus may sit on the field itself or on a widget inside it; either way the keys
            // reach the amount.
            return f && (f == depositPage->amountField() || depositPage->amountField()->isAncestorOf(f));
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : "none");
        nav->pop();
        ASSERT_TRUE(waitFor([&] { return !depositPage; }));
    }

    // A deposit that reaches level 2 shows its alert; a second one at the same level does not.
    deposit(plan, 130, first);
    QPointer<DepositLevelConfettiWidget> alert;
    ASSERT_TRUE(waitFor([&] {
        return (alert = qobject_cast<DepositLevelConfettiWidget *>(shownNamed("saving_plan_level_alert")))
            != nullptr;
    }));
    // A level's messages are single strings with title and body joined by two semicolons, so the
    // two labels are joined the same way to find the message that was picked.
    EXPECT_TRUE(SavingPlanLevel::messagesOf(2).contains(alert->title() + ";;" + alert->body()));
    // The flag is stored per plan and level; it records that this level's alert has been shown.
    EXPECT_TRUE(KV::getUserBool(SavingPlanLevel::alertKey(plan.planid, 2)));
    ASSERT_TRUE(answer(true));
    const int before = page->loads();
    deposit(plan, 10, first + 604800);
    ASSERT_TRUE(waitFor([&] { return page->loads() > before; }));
    // A deposit's load ends after the alert it brings, pause and all.
    EXPECT_EQ(shownNamed("saving_plan_level_alert"), nullptr);
    // The 130 differs from the 10 planned for the first week, so it becomes an entry of its own
    // and 52 grows to 53. The second deposit is 10 in the second week and fills its planned entry.
    // That makes two records among 53 entries.
    EXPECT_EQ(page->headerLabel()->text(), S::saving_transaction_record() + " (2/53)")
        << "the first deposit's other amount stands beside its planned week";
}

// A refused order must stay on screen for another try while the stored order stays as it was. The
// same page then saves that order without any further move.
TEST_F(SavingPlanDetailTest, AFailedReorderLeavesTheOrder)
{
    storedPlan(SavingsMode::custom, R"({"total":100,"start":1741132800,"end":null})", "A");
    storedPlan(SavingsMode::custom, R"({"total":200,"start":1741132800,"end":null})", "B");
    storedPlan(SavingsMode::custom, R"({"total":300,"start":1741132800,"end":null})", "C");
    const QStringList before = storedOrder();
    NamedRoutes::push(Routes::kSavingPlanSort, {}, home);
    QPointer<SavingPlanSortPage> sort;
    ASSERT_TRUE(waitFor([&] { return (sort = find<SavingPlanSortPage>()) && sort->plans().size() == 3; }));
    sort->moveRow(1, 1);
    EXPECT_FALSE(sort->isChanged()) << "a row dropped where it started changes nothing";
    // Takes the bottom row to the top; the other two each slip down one place.
    sort->moveRow(2, 0);
    ASSERT_TRUE(sort->isChanged());
    const QString top = sort->plans()[0].planid;

    peer->failNext("/saving/reorder", ApiFault::EmptyMessage);
    // Calls save() directly rather than tapping, so the test can wait for the task itself and
    // knows the refusal has been handled by the next line.
    awaitTask(sort->save());
    ASSERT_TRUE(sort) << "a refused order keeps the page";
    EXPECT_TRUE(sort->isChanged());
    EXPECT_FALSE(sort->isSaving());
    EXPECT_TRUE(sort->saveAction()->isVisible()) << "Save is offered again";
    EXPECT_EQ(sort->plans()[0].planid, top) << "the user's order stays on screen";
    EXPECT_EQ(storedOrder(), before) << "nothing local changes";
    EXPECT_FALSE(toasts.isEmpty()) << "the failure says so";

    // The fault applied to one request, so this second save is accepted and the page closes.
    tap(sort->saveAction());
    ASSERT_TRUE(waitFor([&] { return !sort; }));
    EXPECT_EQ(storedOrder().value(0), top);
}

// The edit entry opens the increasing editor for a 52-week plan, and the detail page below it
// shows the new name after the save. A random plan gets a message and no editor.
TEST_F(SavingPlanDetailTest, EditOpensTheMatchingEditorAndTheDetailFollows)
{
    const SavingPlan plan = storedPlan(
        SavingsMode::weekly52, R"({"initialAmount":10,"increment":1,"period":52,"start":1741132800})");
    auto page = openDetail(plan);
    ASSERT_TRUE(page);
    tapNamed("saving_plan_option_button");
    tapNamed("saving_plan_option_edit");
    QPointer<SubmitSavingPlanIncreasingPage> editor;
    ASSERT_TRUE(
        waitFor([&] { return (editor = find<SubmitSavingPlanIncreasingPage>()) && editor->isVisible(); }));
    EXPECT_TRUE(editor->isEdit());
    editor->nameText()->setText(QStringLiteral("Bike"));
    editor->startSave();
    // The editor closes itself after a save that worked, so its end stands for success.
    ASSERT_TRUE(waitFor([&] { return !editor; }));
    EXPECT_TRUE(waitFor([&] { return page->plan().name == QStringLiteral("Bike"); }))
        << "the page reads the edited plan again";
    nav->pop();
    ASSERT_TRUE(waitFor([&] { return !page; }));

    // A plan of a kind no editor makes cannot be edited.
    SavingPlan random = plan;
    random.planid = QStringLiteral("sp-random");
    random.mode = SavingsMode::random;
    random.rule = Json { { "min", 1 }, { "max", 5 } };
    awaitTask(SavingPlanDao().insertOrReplace(random.toDbJson()));
    auto other = openDetail(random);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->entriesView()->look(), SavingEntriesView::Look::List);
    other->openEditor();
    // With an empty list, value(-1) gives an empty string, so a missing toast fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(shown.value(shown.size() - 1), S::not_support());
    // The editor from the first half has been destroyed by now, so any hit here would be a new
    // one.
    EXPECT_EQ(find<SubmitSavingPlanIncreasingPage>(), nullptr);
}

// Seven plans fill neither two nor three columns evenly, so the last row is a partial one at both
// widths: 3 + 3 + 1 and 2 + 2 + 2 + 1.
TEST_F(SavingPlanDetailTest, HomeLaysSevenPlansInRowsByWindowClass)
{
    for (int i = 0; i < 7; ++i)
        storedPlan(SavingsMode::custom, R"({"total":100,"start":1741132800,"end":null})",
            QStringLiteral("P%1").arg(i).toLatin1().constData());
    NamedRoutes::push(Routes::kSavingPlanHome, { { "isV2", false } }, home);
    QPointer<SavingPlanHomePage> page;
    ASSERT_TRUE(
        waitFor([&] { return (page = find<SavingPlanHomePage>()) && page->model()->rowCount() == 7; }));
    struct Case {
        int width;
        int columns;
    };
    for (const Case c : { Case { 1400, 3 }, Case { 800, 2 }, Case { 480, 1 } }) {
        SCOPED_TRACE(c.width);
        host->resize(c.width, 800);
        // The navigator is sized by hand along with the host, so that both have the new width
        // before the columns are checked.
        nav->setGeometry(0, 0, c.width, 800);
        pumpEvents(100);
        ASSERT_EQ(page->columns(), c.columns);
        // Each row holds `columns` plans side by side; the last row the rest.
        QListView *list = page->list();
        const auto rect = [&](int i) { return list->visualRect(page->model()->index(i, 0)); };
        for (int i = 0; i < 7; ++i) {
            // i - i % columns is the first plan of the row. With three columns, plan 5 gives 5 - 2
            // = 3, so it must share its top with plan 3.
            EXPECT_EQ(rect(i).top(), rect(i - i % c.columns).top()) << "plan " << i;
            if (i % c.columns != 0) {
                EXPECT_GT(rect(i).left(), rect(i - 1).left()) << "plan " << i;
            }
        }
        // The plan whose index equals the column count is the first one of the second row: plan 3
        // at three columns, plan 1 at one.
        EXPECT_GT(rect(c.columns % 7).top(), rect(0).top()) << "the row wraps after " << c.columns;
    }
}

// Works the grid by keyboard alone, from Tab to Return. The grid sits in the page's scroll area,
// so a move in the grid must also bring the page along.
TEST_F(SavingPlanDetailTest, KeysMoveThroughTheGridAndOpenAnEntry)
{
    const SavingPlan plan = storedPlan(
        SavingsMode::weekly52, R"({"initialAmount":10,"increment":1,"period":52,"start":1741132800})");
    auto page = openDetail(plan);
    ASSERT_TRUE(page);
    SavingEntriesView *view = page->entriesView();
    // Tab reaches the sort button, then the grid.
    page->sortButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->sortButton(), Qt::Key_Tab);
    ASSERT_TRUE(view->hasFocus());
    EXPECT_EQ(view->currentRow(), 0);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    // Right goes from 0 to 1, and Down adds one full row. With three columns that ends at row 4.
    EXPECT_EQ(view->currentRow(), 1 + view->columns());
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("saving_plan_detail_scroll"));
    ASSERT_TRUE(scroll);
    // The scroll range follows the grid's layout, which a loaded machine may
    // deliver a few events later; a person presses End on the laid-out page.
    ASSERT_TRUE(waitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    QTest::keyClick(view, Qt::Key_End);
    // The last of the 52 entries, counted from 0.
    EXPECT_EQ(view->currentRow(), 51);
    EXPECT_TRUE(waitFor([&] { return scroll->verticalScrollBar()->value() > 0; }))
        << "the current cell is scrolled into view";
    const int atEnd = scroll->verticalScrollBar()->value();
    QTest::keyClick(view, Qt::Key_Home);
    // Compared with the position at the end rather than with 0, because Home need only bring the
    // first cell into view, not the top of the page.
    EXPECT_TRUE(waitFor([&] { return scroll->verticalScrollBar()->value() < atEnd; })) << "Home goes back up";
    const int top = scroll->verticalScrollBar()->value();
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_TRUE(waitFor([&] { return scroll->verticalScrollBar()->value() > top; }))
        << "PageDown goes on to the page";
    QTest::keyClick(view, Qt::Key_Return);
    QPointer<SavingPlanDepositPage> deposit;
    ASSERT_TRUE(waitFor([&] { return (deposit = find<SavingPlanDepositPage>()) != nullptr; }));
    // PageDown scrolled the page but left the current cell where Home had put it. The plan adds 1
    // per week, so the amount of 10 belongs to the first row and no other.
    EXPECT_EQ(deposit->amountText()->text(), QStringLiteral("10")) << "the first week's planned amount";
}

// Closing the sheet with a changed order throws the change away: nothing is sent, and the table
// keeps its order.
TEST_F(SavingPlanDetailTest, TheSheetFormClosesWithoutSaving)
{
    storedPlan(SavingsMode::custom, R"({"total":100,"start":1741132800,"end":null})", "A");
    storedPlan(SavingsMode::custom, R"({"total":200,"start":1741132800,"end":null})", "B");
    const QStringList before = storedOrder();
    NamedRoutes::push(Routes::kSavingPlanSort, { { "inSheet", true } }, home);
    QPointer<SavingPlanSortPage> sort;
    ASSERT_TRUE(waitFor([&] { return (sort = find<SavingPlanSortPage>()) && sort->plans().size() == 2; }));
    sort->moveRow(1, 0);
    // Makes sure there is a change to lose; without one the checks at the end would hold for any
    // way of closing.
    ASSERT_TRUE(sort->isChanged());
    QWidget *close = sort->findChild<QWidget *>(QStringLiteral("dv_app_bar_close_button"));
    ASSERT_TRUE(close) << "in a sheet the page leads with a close button";
    tap(close);
    ASSERT_TRUE(waitFor([&] { return !sort; }));
    EXPECT_TRUE(server.requestsTo("/saving/reorder").isEmpty());
    EXPECT_EQ(storedOrder(), before);
}

// Two plans made by keys in their editors, then a deposit with a transfer
// bill reached through the 52-week plan's detail page.
TEST_F(SavingPlanDetailTest, CreatesPlansByKeysAndDepositsWithATransferBillFromTheDetailPage)
{
    account(1, 500);
    account(2, 20);
    NamedRoutes::push(Routes::kSavingPlanHome, {}, home);
    QPointer<SavingPlanHomePage> homePage;
    ASSERT_TRUE(waitFor([&] { return (homePage = find<SavingPlanHomePage>()) && homePage->hasLoaded(); }));
    // Opens the add sheet and picks a kind of plan by its widget name.
    auto choose = [&](const char *kind) {
        tapNamed("saving_plan_add_button");
        tapNamed(kind);
    };
    // Types into a field as a user would. The keys go in at the cursor and do not replace text
    // already there, so it suits fields that start empty. Return finishes the entry.
    auto typeInto = [&](QWidget *page, const char *field, const QString &text) {
        auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(field));
        ASSERT_TRUE(edit) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    auto pressSave = [&](QWidget *button) {
        ASSERT_TRUE(button);
        // A focused button is pressed by Space, so the save runs without the mouse.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
    };

    choose("saving_plan_kind_weekly52");
    QPointer<SubmitSavingPlanIncreasingPage> weekly;
    ASSERT_TRUE(
        waitFor([&] { return (weekly = find<SubmitSavingPlanIncreasingPage>()) && weekly->isVisible(); }));
    typeInto(weekly, "saving_plan_name_input", QStringLiteral("Car"));
    pressSave(weekly->saveButton());
    // An editor that is gone has saved. The second one is opened only then, so its sheet and
    // fields cannot be mixed up with the first.
    ASSERT_TRUE(waitFor([&] { return !weekly; }));

    choose("saving_plan_kind_custom");
    QPointer<SubmitSavingPlanCustomPage> custom;
    ASSERT_TRUE(
        waitFor([&] { return (custom = find<SubmitSavingPlanCustomPage>()) && custom->isVisible(); }));
    typeInto(custom, "saving_plan_name_input", QStringLiteral("House"));
    typeInto(custom, "saving_plan_target_input", QStringLiteral("5000"));
    pressSave(custom->saveButton());
    ASSERT_TRUE(waitFor([&] { return !custom; }));
    ASSERT_TRUE(waitFor([&] { return homePage->model()->rowCount() == 2; }));

    // These plans were made in the editors, so their ids are not known here; the mode tells them
    // apart, as only one of them is a 52-week plan.
    int carRow = -1;
    for (int i = 0; i < 2; ++i)
        if (homePage->model()->plans()[i].mode == SavingsMode::weekly52)
            carRow = i;
    ASSERT_GE(carRow, 0);
    const SavingPlan car = homePage->model()->plans()[carRow];
    QListView *list = homePage->list();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(homePage->model()->index(carRow, 0)).center());
    QPointer<SavingPlanDetailPage> detail;
    ASSERT_TRUE(waitFor([&] { return (detail = find<SavingPlanDetailPage>()) && detail->hasLoaded(); }));
    ASSERT_EQ(detail->entries().size(), 52);

    // The first planned week, with a transfer from account 1 to account 2.
    tapEntry(detail, 0);
    QPointer<SavingPlanDepositPage> page;
    ASSERT_TRUE(waitFor([&] { return (page = find<SavingPlanDepositPage>()) && page->isVisible(); }));
    // No amount was typed into the editor, so this 100 comes from the value the editor starts
    // with.
    EXPECT_EQ(page->amountText()->text(), QStringLiteral("100"));
    KV::saveUserBool(DepositBillInfoWidget::kGuideKey, true);
    page->billPanel()->switchAddBill();
    page->billPanel()->chooseOut(assetOf(1));
    // Choosing the target account is a task with a result, unlike choosing the source. It must
    // have finished before Save is tapped.
    ASSERT_TRUE(awaitTask(page->billPanel()->chooseIn(assetOf(2))));
    tap(page->saveAction());
    ASSERT_TRUE(waitFor([&] { return !page; }));

    ASSERT_TRUE(waitFor([&] { return detail->headerLabel()->text().endsWith(" (1/52)"); }));
    EXPECT_DOUBLE_EQ(detail->plan().savedAmount, 100);
    EXPECT_DOUBLE_EQ(awaitTask(SavingPlanDao().getSavedAmount(uid, car.planid)), 100);
    // The transfer moves the deposited 100 from one account to the other: 500 - 100 = 400 and 20 +
    // 100 = 120.
    EXPECT_DOUBLE_EQ(assetOf(1).money, 400);
    EXPECT_DOUBLE_EQ(assetOf(2).money, 120);
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill")).size(), 1u);

    // The second deposit opens with its amount focused: typing reaches it,
    // also once the navigator has handed the focus back to its top route
    // (as it does when the previous page's focus goes with it).
    tapEntry(detail, 1);
    ASSERT_TRUE(waitFor([&] { return (page = find<SavingPlanDepositPage>()) && page->isVisible(); }));
    nav->top()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] {
        QWidget *f = QApplication::focusWidget();
        // The field itself must have the focus here, because the keys below are sent to whatever
        // widget holds it.
        return f == page->amountField();
    })) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "no focus");
    // End puts the cursor behind the planned amount already in the field, so the 5 is added as its
    // last digit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    EXPECT_TRUE(page->amountText()->text().endsWith(QLatin1Char('5')))
        << page->amountText()->text().toStdString();
}

// With DOVANE_SHOT_DIR set, saves pictures of the plan list at one, two
// and three columns, the detail page in its grid and list styles, the level
// alert and the ordering page.
TEST_F(SavingPlanDetailTest, Pictures)
{
    const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
    // Skips before anything is stored, so an ordinary run spends no time here.
    if (dir.isEmpty())
        GTEST_SKIP() << "DOVANE_SHOT_DIR not set";
    // Lets pending layout and painting finish, then saves the host's picture. The folder has to
    // exist, since saving an image does not create it. A failed save is reported but does not stop
    // the remaining pictures.
    auto save = [&](const QString &name) {
        pumpEvents(80);
        EXPECT_TRUE(host->grab().save(QDir(dir).filePath(name)));
    };
    auto resize = [&](int w, int h) {
        host->resize(w, h);
        nav->setGeometry(0, 0, w, h);
        pumpEvents(100);
    };
    const SavingPlan weeks = storedPlan(SavingsMode::weekly52,
        R"({"initialAmount":10,"increment":1,"period":52,"start":1741132800})", "New car");
    // Nine weekly deposits of 10, 11 and so on up to 18, each at the planned amount and time of
    // its week, so that they show as filled cells. One week is 604800 seconds.
    for (int i = 0; i < 9; ++i)
        deposit(weeks, 10 + i, 1741132800 + qint64(i) * 604800);
    SavingPlan fund
        = storedPlan(SavingsMode::custom, R"({"total":8000,"start":1741132800,"end":1772668800})", "House");
    // Two records twenty days apart, 1550.5 of 8000 together, one of them with a fraction so that
    // the list shows decimals.
    deposit(fund, 1200, 1741132800);
    deposit(fund, 350.5, 1741132800 + 86400 * 20);
    storedPlan(SavingsMode::fixedAmount12,
        R"({"amount":300,"start":1741132800,"period":12,"frequency":"month"})", "Holiday");
    const SavingPlan done
        = storedPlan(SavingsMode::custom, R"({"total":500,"start":1741132800,"end":null})", "Phone");
    // The full target in one deposit, so the plan list also shows a finished plan.
    deposit(done, 500, 1741132800);

    NamedRoutes::push(Routes::kSavingPlanHome, { { "isV2", false } }, home);
    ASSERT_TRUE(
        waitFor([&] { return find<SavingPlanHomePage>() && find<SavingPlanHomePage>()->hasLoaded(); }));
    save(QStringLiteral("home_1_column.png"));
    resize(800, 800);
    EXPECT_EQ(find<SavingPlanHomePage>()->columns(), 2);
    save(QStringLiteral("home_2_columns.png"));
    resize(1400, 800);
    EXPECT_EQ(find<SavingPlanHomePage>()->columns(), 3);
    save(QStringLiteral("home_3_columns.png"));
    ThemeState::instance().setThemeId(kThemeIdDark);
    save(QStringLiteral("home_3_columns_dark.png"));
    // The theme is shared by the whole process, so the light one is restored before the next
    // picture.
    ThemeState::instance().setThemeId(kThemeIdLight);
    nav->pop();
    // Gives the popped page time to go, since the next page of the same type is found by its type.
    pumpEvents(200);

    // The window is still 1400 wide from the last list picture; this gives the desktop view before
    // the size goes back to 480.
    auto page = openDetail(weeks);
    ASSERT_TRUE(page);
    save(QStringLiteral("detail_grid_desktop.png"));
    nav->pop();
    pumpEvents(200);
    resize(480, 800);
    page = openDetail(weeks);
    save(QStringLiteral("detail_grid_phone.png"));
    nav->pop();
    pumpEvents(200);
    page = openDetail(fund);
    save(QStringLiteral("detail_list.png"));
    ThemeState::instance().setThemeId(kThemeIdDark);
    save(QStringLiteral("detail_list_dark.png"));
    ThemeState::instance().setThemeId(kThemeIdLight);
    // Calls the tap handler directly, as only the sheet it opens matters for the picture.
    page->handleTransactionTap(page->entries().value(0));
    ASSERT_TRUE(waitShown("saving_record_cancel_button"));
    save(QStringLiteral("detail_record_sheet.png"));
    // Closes the record sheet only; the detail page stays and shows the alert next.
    nav->pop();
    pumpEvents(200);

    // Animations have to run here, so that the burst can be caught while it plays. They are made
    // instant again before the alert is answered.
    Animations::setInstant(false);
    page->showDepositLevelAlert(S::saving_plan_level_4_b());
    auto *burst = qobject_cast<DepositLevelConfettiWidget *>(waitShown("saving_plan_level_alert"));
    ASSERT_TRUE(burst);
    // The picture shows the burst under way, its particles out.
    ASSERT_TRUE(waitFor([&] { return burst->isPlaying() && burst->particleCount() > 0; }));
    // Grabs at once instead of calling save(), which pumps events first and would let the burst
    // move on from the state just waited for.
    EXPECT_TRUE(host->grab().save(QDir(dir).filePath(QStringLiteral("level_alert.png"))));
    Animations::setInstant(true);
    // Answers the alert through its dialog button; the pop after it then closes the detail page
    // itself.
    ASSERT_TRUE(answer(true));
    nav->pop();
    pumpEvents(200);

    NamedRoutes::push(Routes::kSavingPlanSort, {}, home);
    ASSERT_TRUE(
        waitFor([&] { return find<SavingPlanSortPage>() && find<SavingPlanSortPage>()->hasLoaded(); }));
    save(QStringLiteral("sort_page.png"));
    nav->pop();
    pumpEvents(200);

    // The narrow window's newer look: its header card and two columns of cells.
    NamedRoutes::push(
        Routes::kSavingPlanDetail, { { "plan", QVariant::fromValue(weeks) }, { "useV2Style", true } }, home);
    ASSERT_TRUE(
        waitFor([&] { return find<SavingPlanDetailPage>() && find<SavingPlanDetailPage>()->hasLoaded(); }));
    save(QStringLiteral("detail_v2.png"));
}

} // namespace
