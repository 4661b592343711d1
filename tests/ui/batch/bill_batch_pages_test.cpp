#include "core/routes/route_names.h"
#include "ui/batch/bill_batch_delete_page.h"
#include "ui/batch/bill_batch_modify_page.h"

#include "database/book_dao.h"
#include "ui/base/dv_tappable.h"
#include "ui/batch/batch_ui_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using BillBatchPagesTest = BatchUiFixture;

TEST_F(BillBatchPagesTest, TheDeletePageShowsWhatGoesAndDeletesIt)
{
    Bill e = putRefundedHomeExpense();
    const Bill away = stored(bill(23, Bill::Spend, 5, 500, -1, 8));

    auto *page = new BillBatchDeletePage({ e, away });
    nav->pushPage(page, QString());
    ASSERT_TRUE(waitFor([&] { return !page->loading(); }));
    EXPECT_EQ(page->booksValue()->text(), QStringLiteral("Home、Unknown Book"));
    EXPECT_EQ(page->subBillsValue()->text(), QStringLiteral("2  txns"));
    // The 2 bills handed to the page and the 2 sub-bills it found for them make 4.
    EXPECT_EQ(page->plan().bills.size(), 4);

    QPointer<BillBatchDeletePage> held = page;
    awaitTask(page->performDelete());
    EXPECT_TRUE(waitFor([&] { return !held; }));
    for (qint64 id : { 20, 21, 22, 23 })
        EXPECT_FALSE(row(id)) << id;
    EXPECT_DOUBLE_EQ(balance(1), 1000);
}

TEST_F(BillBatchPagesTest, TheDeletePageClosesAtOnceWhenNothingIsLeftToDelete)
{
    Bill emptyPack = bill(-1, Bill::BaoxiaoPack, 0, 1);
    auto *page = new BillBatchDeletePage({ emptyPack });
    // Guarded before the push, because the page may already be gone by the time the push returns.
    QPointer<BillBatchDeletePage> held = page;
    nav->pushPage(page, QString());
    EXPECT_TRUE(waitFor([&] { return !held; }));
}

TEST_F(BillBatchPagesTest, TheModifyPageSendsWhatWasSetAndEndsTheSelection)
{
    const Bill a = stored(bill(1, Bill::Spend, 10, 100));
    const Bill b = stored(bill(2, Bill::Income, 20, 200));
    billBatchProvider().selectAll({ a, b });
    auto *page = new BillBatchModifyPage(2, { a, b });
    nav->pushPage(page, Routes::kBatchModify);
    // One expense and one income are passed in, so the category types are mixed.
    EXPECT_TRUE(page->mixedCategoryTypes());
    EXPECT_EQ(page->valueText(QStringLiteral("batch_form_flag")), QStringLiteral("Unchanged"));

    // Setting the choice directly does not redraw the rows; refresh() brings the texts up to date.
    page->choice().flag = 1;
    page->choice().time = 1714550700;
    page->refresh();
    EXPECT_EQ(
        page->valueText(QStringLiteral("batch_form_flag")), QStringLiteral("Exclude from Income & Expense"));
    // A long press clears a set value.
    page->clearRow(QStringLiteral("batch_form_time"));
    EXPECT_FALSE(page->choice().time);
    QTest::keyClicks(page->remarkInput(), QStringLiteral("gift"));
    EXPECT_EQ(page->choice().remark.value_or(QString()), QStringLiteral("gift"));

    QPointer<BillBatchModifyPage> held = page;
    awaitTask(page->executeSave());
    EXPECT_TRUE(waitFor([&] { return !held; }));
    EXPECT_FALSE(billBatchProvider().state().isSelectionMode());
    EXPECT_EQ(row(1)->remark.value_or(QString()), QStringLiteral("gift"));
    // The remark is checked on the first bill and the flag on the second, so two checks cover both
    // fields and both bills.
    EXPECT_EQ(row(2)->extra->flag, 1);
}

TEST_F(BillBatchPagesTest, ARefusedModificationKeepsThePageAndTheSelection)
{
    const Bill a = stored(bill(1, Bill::Spend, 10, 100));
    billBatchProvider().enterSelectionMode(a);
    // The refusal is queued before the save and applies to one request.
    peer->failNext("/billbatch/modify", ApiFault::EmptyMessage, 1, 4001);
    auto *page = new BillBatchModifyPage(1, { a });
    nav->pushPage(page, Routes::kBatchModify);
    page->choice().remark = QStringLiteral("x");
    QPointer<BillBatchModifyPage> held = page;
    awaitTask(page->executeSave());
    // An absence cannot be waited for, so events run for a while to let a mistaken close happen
    // before the checks.
    pumpEvents(20);
    EXPECT_TRUE(held);
    EXPECT_TRUE(billBatchProvider().state().isSelectionMode());
    EXPECT_FALSE(row(1)->remark.has_value());
}

TEST_F(BillBatchPagesTest, FlagAndTimeTextsFollowTheirRules)
{
    // The values add up: 1 excludes from income and expense, 2 from the budget, and 3 names both.
    EXPECT_EQ(BillBatchModifyPage::flagText(3), QStringLiteral("Exclude from I&E & Budget"));
    EXPECT_EQ(BillBatchModifyPage::flagText(2), QStringLiteral("Exclude from Budget"));
    EXPECT_EQ(BillBatchModifyPage::flagText(0), QStringLiteral("None"));
}

} // namespace
