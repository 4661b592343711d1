// A first start on a fresh data folder with no server at all: the welcome
// page's try-out opens the entry page on the shipped categories, and a bill
// is saved, shown, edited and deleted without an account.
#include "app_flow_fixture.h"
#include "core/home_page/home_mobile_rules.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/weekly/weekly_entry_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/statistics/controls/stat_top_items_cell_widget.h"
#include "ui/statistics/page/bill_stat_page.h"
#include "ui/statistics/page/stat_top_items_widget.h"

namespace {

class FirstStartFlowTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        signOutLocally();
        AccountManager::resetForTest();
        // Nothing listens at the configured address any more.
        host = server.baseUrl();
        server.stop();
        startApp(QSize(420, 760), [] {});
    }
    HomeBillSubPageV2 *billTab() const { return window->findChild<HomeBillSubPageV2 *>(); }
    QList<double> shownMoney() const { return billTab() ? billMoney(billTab()->model()) : QList<double> {}; }
    QString monthSpent() const
    {
        auto *header = qobject_cast<MainBillListTopHeaderMobile *>(
            billTab()->headCard(HomeMobileRules::kPeriodHeader));
        return header ? header->header()->preview().second.amount : QString();
    }
    ChooseCategoryPage *expenseGrid() const
    {
        return find<ChooseCategoryPage>(QStringLiteral("submit_bill_expense_categories"));
    }
};

TEST_F(FirstStartFlowTest, TryItOutSavesEditsAndDeletesABillWithoutAServer)
{
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kWelcomeV2; })) << topName().toStdString();
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("welcome_try_button")));
    SubmitBillPage *page = entryPage();
    ASSERT_TRUE(page) << "on top: " << topName().toStdString();
    ASSERT_TRUE(expenseGrid());
    const std::optional<Category> first = expenseGrid()->gridModel()->categoryAt(0);
    ASSERT_TRUE(first && first->id);
    shot(QStringLiteral("first_start_entry.png"));

    // 12.50 by keys, the first category by keys (an arrow into the grid,
    // Home, Enter), then Enter saves.
    keys(page, { Qt::Key_1, Qt::Key_2, Qt::Key_Period, Qt::Key_5, Qt::Key_0, Qt::Key_Right, Qt::Key_Home });
    ASSERT_EQ(expenseGrid()->gridView()->currentIndex().row(), 0);
    keys(page, { Qt::Key_Return });
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == page; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
        << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "")
        << " top " << topName().toStdString();
    keys(page, { Qt::Key_Return });

    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 12.5 }; }))
        << "on top: " << topName().toStdString();
    const QList<qint64> categories
        = billRowValues(billTab()->model(), [](const Bill &b) { return b.cateid.value_or(-1); });
    EXPECT_EQ(categories, QList<qint64> { *first->id });
    EXPECT_TRUE(waitFor([&] { return monthSpent() == QStringLiteral("12.50"); }))
        << monthSpent().toStdString();
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    // The weekly card counts today's bill of the tried-out book too.
    auto *weekly = shownOf<WeeklyEntryWidget>();
    ASSERT_TRUE(weekly);
    EXPECT_TRUE(waitFor([&] { return weekly->totalLine().endsWith(QStringLiteral("12.50")); }))
        << weekly->totalLine().toStdString();

    // The month's statistics count it.
    NamedRoutes::push(Routes::kBillStat,
        { { QStringLiteral("dateFilter"), QVariant::fromValue(homeTimeProvider().value()) } });
    BillStatPage *stat = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const auto pages = nav()->findChildren<BillStatPage *>();
        stat = pages.isEmpty() ? nullptr : pages.front();
        return stat && stat->statistics().bills.has_value() && !stat->topItems()->cellWidgets().isEmpty();
    }));
    EXPECT_TRUE(stat->topItems()->cellWidgets().front()->accessibleName().contains(QStringLiteral("12.5")))
        << stat->topItems()->cellWidgets().front()->accessibleName().toStdString();
    nav()->pop();
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();

    // Edit the amount from the detail sheet.
    clickFirstBill(billTab()->listView(), billTab()->model());
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("transaction_edit_button")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount30()));
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 30 }; }));
    EXPECT_TRUE(waitFor([&] { return monthSpent() == QStringLiteral("30.00"); }))
        << monthSpent().toStdString();

    // And delete it.
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    clickFirstBill(billTab()->listView(), billTab()->model());
    ASSERT_NO_FATAL_FAILURE(deleteShownBill());
    ASSERT_TRUE(waitFor([&] { return shownMoney().isEmpty(); }));
    EXPECT_EQ(monthSpent(), QStringLiteral("0.00"));
}

// An income with a remark, chosen on the income tab by keys, is kept as such.
TEST_F(FirstStartFlowTest, AnIncomeWithARemarkIsSavedSignedOut)
{
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kWelcomeV2; })) << topName().toStdString();
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("welcome_try_button")));
    SubmitBillPage *page = entryPage();
    ASSERT_TRUE(page);
    QTest::keyClick(page, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] {
        auto *income = find<ChooseCategoryPage>(QStringLiteral("submit_bill_income_categories"));
        return income && income->isVisible() && shownCategoryGridsLoaded(page);
    }));
    keys(page, { Qt::Key_8, Qt::Key_0, Qt::Key_0 });
    auto *remark = find(QStringLiteral("remark_input"));
    ASSERT_TRUE(remark);
    tap(remark);
    ASSERT_TRUE(waitFor([&] { return remark->hasFocus(); }));
    QTest::keyClicks(remark, QStringLiteral("June bonus"));
    QTest::keyClick(remark, Qt::Key_Return);

    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 800 }; }))
        << "on top: " << topName().toStdString();
    const auto shown = billRowValues(billTab()->model(),
        [](const Bill &b) { return QStringLiteral("%1 %2").arg(b.type).arg(b.remark.value_or(QString())); });
    EXPECT_EQ(shown, QStringList { QStringLiteral("1 June bonus") });
    EXPECT_TRUE(waitFor([&] {
        auto *header = qobject_cast<MainBillListTopHeaderMobile *>(
            billTab()->headCard(HomeMobileRules::kPeriodHeader));
        return header && header->header()->preview().first.amount == QStringLiteral("800.00");
    }));
}

} // namespace
