#include "budget_ui_fixture.h"
#include "core/budget/home_budget_loader.h"
#include "core/functions.h"
#include "core/home_page/home_budget_refresh_provider.h"
#include "core/routes/route_names.h"
#include "ui/budget/budget_category_list.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/budget/full_budget_widget.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/navigator/route.h"
#include "ui/widget/datepicker/date_picker_title_widget.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/switch_button.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// Gives each test the same small book: the date is 20 March 2024, Food has one expense of 30 on 3
// March, and Travel has nothing. The amounts expected below follow from this.
class BudgetManagePageTest : public UiHost<BudgetDbFixture> {
protected:
    void SetUp() override
    {
        // The base has to be set up first, because the categories and the bill below are written
        // into the database it provides.
        UiHost<BudgetDbFixture>::SetUp();
        setNow(2024, 3, 20);
        category(100, "Food", 0);
        category(200, "Travel", 0);
        save({ bill(1, Bill::Spend, 30, at(2024, 3, 3), 100) });
        setToastSink([this](const ToastRequest &r) { shownToasts << r.text; });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it is taken out before the base is torn down. A toast
        // raised during or after the teardown would otherwise append to a list that is going away.
        setToastSink({});
        UiHost<BudgetDbFixture>::TearDown();
    }

    // March with a whole-book 500 and food 200, fresh so no server load runs.
    BudgetManagePage *openMarch()
    {
        // The third argument is the category: 100 ties this budget to Food, while the whole-book
        // budget below has none.
        UserBudget food = budgetOf(2, 2, 100, 200, march);
        store(march, { budgetOf(1, 1, std::nullopt, 500, march), food });
        // The key is made from the period and the book, so only March of this book counts as
        // fresh. Another period still goes to the server, which the April test relies on.
        recordExpire(HomeBudgetLoader::homeBudgetRefreshKey(march, book()));
        auto *page = new BudgetManagePage(march);
        nav->pushPage(page, Routes::kBudgetManage);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // function returns the page. After a timeout the page is still handed back and the
        // caller's own checks run.
        EXPECT_TRUE(waitFor([&] { return page->loaded() && !page->loading(); }));
        return page;
    }

    const DateFilter march = DateFilter::create(2024, 3);
    QStringList shownToasts;
};

TEST_F(BudgetManagePageTest, ShowsThePeriodAndSavesAnEditedWholeLimit)
{
    BudgetManagePage *page = openMarch();
    ASSERT_EQ(page->set().budgets.size(), 2);
    EXPECT_EQ(page->fullCard()->summaryText(), QStringLiteral("Total:500.00 | Expenses:30.00"));
    EXPECT_EQ(page->categoryList()->model()->rowCount(), 1);
    // The 30 comes from the bill saved in SetUp. The whole-book budget has no row in this list,
    // hence one row for two budgets.
    EXPECT_DOUBLE_EQ(page->categoryList()->model()->rowAt(0).budget.used, 30);
    EXPECT_FALSE(page->saveButton()->isVisibleTo(page));
    EXPECT_EQ(budgets->listCalls(), 0);

    // Below the category sum is refused; above it the bar to save appears.
    QTest::mouseClick(page->fullCard(), Qt::LeftButton);
    // Food's 200 is the only category budget, so 100 falls below the sum and leaves the page
    // unedited, while the 800 entered next is accepted.
    answerDialog(QStringLiteral("100"));
    EXPECT_TRUE(waitFor([&] {
        return shownToasts.contains(
            QStringLiteral("Total budget cannot be less than the sum of category budgets"));
    }));
    EXPECT_FALSE(page->edited());
    QTest::mouseClick(page->fullCard(), Qt::LeftButton);
    answerDialog(QStringLiteral("800"));
    ASSERT_TRUE(waitFor([&] { return page->edited() && page->set().getFullBudget()->money == 800; }));
    EXPECT_DOUBLE_EQ(page->set().getFullBudget()->money, 800);
    // The two buttons trade places: unsaved edits bring up Save and hide refresh.
    EXPECT_TRUE(page->saveButton()->isVisibleTo(page));
    EXPECT_FALSE(page->refreshButton()->isVisibleTo(page));

    // Read before the click, because the save raises this counter by one and the check below
    // compares against the old value.
    const qint64 stamp = homeBudgetRefreshProvider().value();
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Both conditions are needed. Just after the click the save may not have begun, and then only
    // the edited flag, still set, keeps the wait from ending too early.
    ASSERT_TRUE(waitFor([&] { return !page->saving() && !page->edited(); }));
    const Json sent = budgets->stored(uid, 1, QStringLiteral("2024,3"));
    // The whole set is sent, Food included, although only the whole-book amount changed.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["money"], 800);
    EXPECT_EQ(homeBudgetRefreshProvider().value(), stamp + 1);
    EXPECT_FALSE(page->saveButton()->isVisibleTo(page));
}

// A refresh the server does not answer says so above the kept budgets,
// naming the address, without a toast; Try again loads once it is back.
TEST_F(BudgetManagePageTest, ARefreshWithoutTheServerSaysSoInThePageAndTryAgainLoads)
{
    BudgetManagePage *page = openMarch();
    ServerUnreachableNotice *notice = page->loadNotice();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisible());
    ApiHttpClient::shared();
    server.stop();
    // Both lists are emptied so that the check below sees only what the refresh itself raises.
    shownToasts.clear();
    toasts.clear();
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return notice->isVisible() && !page->loading(); }));
    EXPECT_TRUE(notice->text().contains(QUrl(server.baseUrl()).host())) << notice->text().toStdString();
    EXPECT_TRUE(shownToasts.isEmpty() && toasts.isEmpty()) << toasts.join(u'|').toStdString();
    EXPECT_EQ(page->set().budgets.size(), 2) << "the budgets shown stay";

    ASSERT_TRUE(server.restart());
    // Counted after the restart and just before the tap, so a higher number can only come from the
    // retry.
    const int calls = budgets->listCalls();
    QWidget *retry = notice->findChild<QWidget *>(QStringLiteral("server_load_retry"));
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    EXPECT_TRUE(waitFor([&] { return budgets->listCalls() > calls && !notice->isVisible(); }));
}

// Leaving the page while the save is on its way: the server's limits are
// stored and the budget card told, so a later save does not send the old ones.
TEST_F(BudgetManagePageTest, ASaveLeftBehindStillReachesTheLocalTable)
{
    // A QPointer turns null when the page is destroyed, which is how the test later knows that the
    // page is really gone and not merely hidden.
    QPointer<BudgetManagePage> page = openMarch();
    QTest::mouseClick(page->fullCard(), Qt::LeftButton);
    answerDialog(QStringLiteral("800"));
    ASSERT_TRUE(waitFor([&] { return page->edited() && page->set().getFullBudget()->money == 800; }));
    const qint64 stamp = homeBudgetRefreshProvider().value();
    // The delayed answer keeps the save open while the page is being closed.
    server.setFault("/budget/submitv2", PeerFault::Delay, 1, 300);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // The request must have reached the server before the page is popped, otherwise the test would
    // cover a save that never left.
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/budget/submitv2").isEmpty(); }));
    nav->popUntilNamed(QStringLiteral("/"));
    ASSERT_TRUE(waitFor([&] { return !page; }));
    // The counter is the sign that the answer was handled after the page had gone. The table is
    // read only then, since an earlier read could still find the old 500.
    ASSERT_TRUE(waitFor([&] { return homeBudgetRefreshProvider().value() == stamp + 1; }));
    const std::vector<Json> whole = rowsOf(QStringLiteral("user_budget"), QStringLiteral("flag = ?"), { 1 });
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0]["money"], 800);
}

TEST_F(BudgetManagePageTest, CategoryLimitsTipOnceAndRowsSlideToDelete)
{
    BudgetManagePage *page = openMarch();
    Category travel;
    travel.id = 200;
    travel.name = QStringLiteral("Travel");
    travel.bookId = 1;

    // 0 for a new category is refused.
    awaitTask(page->_applyCategoryLimit(std::nullopt, travel, 0, QStringLiteral("0")));
    EXPECT_TRUE(shownToasts.contains(QStringLiteral("Budget amount must be greater than 0")));
    EXPECT_EQ(page->set().budgets.size(), 2);

    // Over the whole limit: the tip first, the budget only through "Got it".
    awaitTask(page->_applyCategoryLimit(std::nullopt, travel, 0, QStringLiteral("400")));
    // Food's 200 and the new 400 make 600, which is over the whole-book limit of 500, so the tip
    // comes up.
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("budget_over_full_tip")) != nullptr; }))
        << shownToasts.join('|').toStdString() << " n " << page->set().budgets.size();
    EXPECT_EQ(page->set().budgets.size(), 2);
    Route *top = nav->top();
    ASSERT_TRUE(top);
    nav->pop();
    EXPECT_EQ(page->set().budgets.size(), 2); // dismissed: nothing added

    // The tip shows once per page: the next input over the limit goes in at once
    // and lifts the whole-book limit to the category sum.
    awaitTask(page->_applyCategoryLimit(std::nullopt, travel, 0, QStringLiteral("400")));
    ASSERT_EQ(page->set().budgets.size(), 3);
    // 200 + 400 = 600 replaces the former limit of 500.
    EXPECT_DOUBLE_EQ(page->set().getFullBudget()->money, 600);
    EXPECT_TRUE(page->edited());

    // Drag the food row to the left, then tap Delete.
    BudgetCategoryListView *list = page->categoryList();
    // An item's rectangle stays empty until the view has laid it out, and a drag aimed at an empty
    // rectangle would miss the row.
    ASSERT_TRUE(waitFor([&] {
        return list->model()->rowCount() == 2 && !list->visualRect(list->model()->index(0)).isEmpty();
    }));
    const QRect row = list->visualRect(list->model()->index(0));
    QWidget *vp = list->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, row.center());
    QTest::mouseMove(vp, row.center() - QPoint(80, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, row.center() - QPoint(80, 0));
    ASSERT_EQ(list->model()->openSlideRow(), 0);
    // Copied before the tap, because row 0 stands for another budget once Food is deleted.
    const qint64 removed = *list->model()->rowAt(0).budget.cateid;
    QTest::mouseClick(vp, Qt::LeftButton, {}, list->actionRect(0, BudgetCategoryListView::Delete).center());
    ASSERT_EQ(page->set().budgets.size(), 2);
    // Index 0 holds the whole-book budget, so index 1 is the one category budget left.
    EXPECT_NE(page->set().budgets[1].cateid, removed);
}

TEST_F(BudgetManagePageTest, ChangingThePeriodDropsEditsAndLoadsIt)
{
    BudgetManagePage *page = openMarch();
    page->_applyFullLimit(QStringLiteral("900"));
    ASSERT_TRUE(page->edited()) << shownToasts.join('|').toStdString() << " limit "
                                << page->set().getTotalCateLimit() << " n " << page->set().budgets.size();
    const DateFilter april = DateFilter::create(2024, 4);
    page->_onChangeType(april);
    // Checked without waiting: the edits are dropped within the call itself, before April has
    // loaded.
    EXPECT_FALSE(page->edited());
    ASSERT_TRUE(waitFor([&] { return page->period() == april && !page->loading(); }));
    // April was never fetched: the server was asked for it.
    EXPECT_EQ(budgets->listCalls(), 1);
    EXPECT_TRUE(page->set().budgets.isEmpty());
    EXPECT_NE(find(QStringLiteral("budget_will_copy")), nullptr);
}

TEST_F(BudgetManagePageTest, TheBarsMonthYearSwitchChangesThePeriod)
{
    BudgetManagePage *page = openMarch();
    page->_applyFullLimit(QStringLiteral("900"));
    ASSERT_TRUE(page->edited());
    // One click on the switch: segment 0 stands for the month and 1 for the year, and period is
    // where the page must end up.
    struct Step {
        std::optional<DateFilter> fromDateBar; // a period picked in the date bar first
        int segment;
        DateFilter period;
    };
    // The year of the shown month, back to this month of that year, and the
    // year of a month the date bar went to after the switch was made.
    const Step steps[] = {
        { std::nullopt, 1, DateFilter::newYearFilter(2024) },
        { std::nullopt, 0, DateFilter::create(2024, 3) },
        { DateFilter::create(2025, 5), 1, DateFilter::newYearFilter(2025) },
    };
    // The steps share one page and build on each other, so their order matters. The third starts
    // from March 2024, moves to May 2025 through the date bar, and must then give the year 2025
    // and not 2024.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.period.getValue().toStdString());
        if (step.fromDateBar) {
            page->_onChangeType(*step.fromDateBar);
            ASSERT_TRUE(waitFor([&] { return !page->loading(); }));
        }
        // Fetched anew in each step, and again after the click, so the test does not depend on the
        // widget outliving a change of period.
        DatePickerTitleWidget *title = page->periodTitle();
        ASSERT_NE(title, nullptr);
        ASSERT_TRUE(title->isVisibleTo(page));
        ASSERT_FALSE(title->geometry().isEmpty());
        // The segment must not be selected yet, or the click would prove nothing.
        EXPECT_NE(title->control()->selectedIndex(), step.segment);
        DVTappable *segment = title->control()->segment(step.segment);
        ASSERT_NE(segment, nullptr);
        QTest::mouseClick(segment, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return page->period() == step.period && !page->loading(); }));
        EXPECT_FALSE(page->edited()) << "a new period drops the edits";
        EXPECT_EQ(page->periodTitle()->control()->selectedIndex(), step.segment);
        EXPECT_FALSE(page->periodTitle()->geometry().isEmpty());
    }
}

TEST_F(BudgetManagePageTest, SignedOutShowsTheSampleReadOnly)
{
    // Signing out comes before the page is built, so that the page loads as signed out. No budget
    // is stored here, so the more than five entries below can only be the sample.
    signOutLocally();
    auto *page = new BudgetManagePage(march);
    nav->pushPage(page, Routes::kBudgetManage);
    ASSERT_TRUE(waitFor([&] { return page->loaded(); }));
    EXPECT_GT(page->set().budgets.size(), 5);
    EXPECT_FALSE(page->refreshButton()->isVisibleTo(page));
    QTest::mouseClick(page->fullCard(), Qt::LeftButton);
    // A dialog would be on top once the click and what it posted ran.
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->top()->content(), page); // no dialog
    BudgetCategoryListView *list = page->categoryList();
    ASSERT_TRUE(waitFor([&] { return !list->visualRect(list->model()->index(0)).isEmpty(); }));
    const QRect row = list->visualRect(list->model()->index(0));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseMove(list->viewport(), row.center() - QPoint(80, 0));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row.center() - QPoint(80, 0));
    // -1 means no row is open. The same drag of 80 pixels opens a row in the signed-in test above.
    EXPECT_EQ(list->model()->openSlideRow(), -1);
    EXPECT_FALSE(page->edited());
    EXPECT_EQ(budgets->listCalls(), 0);
}

TEST_F(BudgetManagePageTest, RouteOpensWithoutAPeriodOnTheCurrentMonth)
{
    NamedRoutes::push(Routes::kBudgetManage, {}, home);
    BudgetManagePage *page = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (page = find<BudgetManagePage>(QStringLiteral("budget_manage_page"))) != nullptr; }));
    // No period was passed, so March 2024 can only come from the date set in SetUp.
    EXPECT_EQ(page->period(), DateFilter::create(2024, 3));
}

} // namespace
