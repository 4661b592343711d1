/*
 * Runs bill list sheets end to end against a local bill table, and checks the filter and sort
 * rules behind them. A typical test writes bills through the fixture, builds a sheet from shared
 * filter options, opens it, waits for loading to end, and compares the listed ids in order. Bills
 * must be saved before the sheet opens, since the first load is what the tests look at. After
 * that, changes reach an open sheet as bus events or taps. Some rules are also called directly on
 * bills in memory, and a last test compares theme colours without the fixture.
 */
#include "core/routes/route_names.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billsheets/bill_list_sheet_v2.h"

#include "../billpreview/bill_preview_fixture.h"
#include "bean/filter/book_filter.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/billpreview/v2/bill_preview_sheet_v2.h"
#include "ui/billpreview/v2/bill_preview_v2_routes.h"
#include "ui/billsheets/bill_list_by_asset_v2.h"
#include "ui/billsheets/bill_list_by_bill_flag_v2.h"
#include "ui/billsheets/bill_list_by_category_v2.h"
#include "ui/billsheets/bill_list_by_date_v2.h"
#include "ui/billsheets/bill_list_by_member_v2.h"
#include "ui/billsheets/bill_list_by_refund_diff_v2.h"
#include "ui/billsheets/bill_list_by_transfee_sheet_v2.h"
#include "ui/billsheets/bill_list_by_type_sheet_v2.h"
#include "ui/statistics/controls/asset_init_value_widget.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"
#include "utils/date_utils.h"

#include <QAccessible>
#include <QDateTime>
#include <QLabel>

namespace {

// Seconds since the epoch for a local time, noon unless an hour is given. Noon leaves room to add
// a bill's id in seconds without leaving the day.
qint64 atDay(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch();
}

// Keeps the order of the bills, so comparing the result checks the sort as well as which bills are
// listed.
QList<qint64> idsOf(const QList<Bill> &bills)
{
    QList<qint64> out;
    for (const Bill &b : bills)
        out << b.id;
    return out;
}

// Adds to the base fixture what a list sheet needs: a book filter on book 1, bills dated inside
// the default filter month, and a way to open a sheet and wait for its rows.
class BillListSheetsTest : public BillPreviewFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the book filter below uses heldUser() and home. The
        // routes are registered so that tapping a row can open the detail sheet.
        BillPreviewFixture::SetUp();
        registerBillPreviewV2Routes();
        books = new BookFilter(Book(1, heldUser()), home);
    }

    // A bill of book 1 in March 2024.
    Bill marchBill(qint64 id, int type = Bill::Spend, double money = 10, int day = 10)
    {
        Bill b = bill(id);
        b.type = type;
        b.money = money;
        // Adding the id gives bills of one day different times, so newest first is well defined.
        // Bills 1 and 2 on day 10 fall at 12:00:01 and 12:00:02, and 2 is listed before 1.
        b.time = atDay(2024, 3, day) + id;
        return b;
    }
    // The default month matches marchBill(), so a test that names no filter sees its bills.
    // Another range, such as one across two years, is passed as the second argument.
    BillListFilterOptions options(const QString &title, DateFilter date = DateFilter::create(2024, 3))
    {
        BillListFilterOptions o;
        o.sheet.title = title;
        o.dateFilter = date;
        o.bookFilter = books;
        return o;
    }
    // Opens the sheet on home and returns it once it has stopped loading, with a few more event
    // rounds for the widgets to settle. The wait uses EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    template<typename T> T *show(T *sheet)
    {
        BillListSheetV2::open(home, sheet, QStringLiteral("bill_list_sheet"));
        EXPECT_TRUE(waitFor([&] { return !sheet->loading(); }));
        pumpEvents(5);
        return sheet;
    }
    // Writes a category row straight into the table, under the same book and user as the book
    // filter. It waits for the write, so the row exists before a sheet reads its categories.
    void putCategory(qint64 id, qint64 parent, int level, int sort)
    {
        Category c(0);
        c.id = id;
        c.name = QStringLiteral("c%1").arg(id);
        c.parentId = parent;
        c.level = level;
        c.sort = sort;
        c.bookId = 1;
        c.userid = heldUser();
        awaitTask(DBProvider::db().run<void>(
            [row = c.toDbJson()](SqlConnection &sql) { sql.insert(QStringLiteral("category"), row, true); }));
    }

    // A QPointer, so it turns null if the filter object is destroyed while the fixture still holds
    // it.
    QPointer<BookFilter> books;
};

TEST_F(BillListSheetsTest, TheTitleCountsFromFiveBillsAndTheSortSwitchComesWithIt)
{
    for (qint64 id = 1; id <= 5; ++id)
        saveLocal(marchBill(id));
    // Clears the shared count first, so the 1 expected below can only come from the sheet opened
    // next.
    visibleSheetV2CountProvider().resetForTest();
    auto *sheet = show(new BillListByDateV2(options(S::bill_list_title())));
    EXPECT_EQ(visibleSheetV2CountProvider().state(), 1) << "counted among the open sheets";
    ASSERT_EQ(sheet->itemCount(), 5);
    EXPECT_EQ(sheet->titleText(), S::bill_list_title() + QStringLiteral(" (5)"));
    ASSERT_NE(sheet->sortButton(), nullptr);
    EXPECT_FALSE(sheet->sortButton()->isHidden());

    // One row goes: four bills, the plain title and no switch.
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(marchBill(3)));
    // Checked without waiting: the handler must remove the row before sendEvent() returns.
    // Dropping from 5 to 4 crosses the limit, so the count leaves the title and the switch is
    // hidden, though the button object stays.
    EXPECT_EQ(sheet->itemCount(), 4);
    EXPECT_EQ(sheet->titleText(), S::bill_list_title());
    EXPECT_TRUE(sheet->sortButton()->isHidden());

    // The refund-difference and transfer-fee sheets keep the plain title at any count.
    for (qint64 id = 10; id < 16; ++id) {
        // A positive value is a fee. Bills 1 to 5 are still in the table without one, so the fee
        // sheet must list 6 bills and not 11.
        Bill b = marchBill(id);
        b.setFeeOrCoupon(1);
        saveLocal(b);
    }
    auto *fees = show(new BillListByTransfeeSheetV2(options(BillListByTransfeeSheetV2::feeTitle()), true));
    EXPECT_EQ(fees->itemCount(), 6);
    EXPECT_EQ(fees->titleText(), QStringLiteral("含手续费账单"));
    EXPECT_EQ(fees->sortButton(), nullptr);
}

// The sheet's rows as assistive tools see them: each speaks its bill's
// summary and offers Edit and Delete on that bill, as the list rows do.
TEST_F(BillListSheetsTest, RowsSpeakTheirSummaryAndOfferEditAndDeleteOnTheirBill)
{
    saveLocal(marchBill(1));
    saveLocal(marchBill(2, Bill::Income, 30, 12));
    auto *sheet = show(new BillListByDateV2(options(S::bill_list_title())));
    ASSERT_EQ(sheet->itemCount(), 2);
    BillRowHooks &hooks = BillRowHooks::instance();
    // hooks refers to the one shared instance, while kept is a copy of the original handlers for
    // the last statement to put back.
    const BillRowHooks kept = hooks;
    QStringList ran;
    hooks.editBill = [&](QWidget *, const Bill &b) { ran << QStringLiteral("edit %1").arg(b.id); };
    hooks.deleteBill = [&](QWidget *, const Bill &b) { ran << QStringLiteral("delete %1").arg(b.id); };
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(sheet->listView());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    QStringList expected;
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *row = list->child(i);
        ASSERT_TRUE(row && row->actionInterface());
        // The expected summary is built with the same date options as the sheet's own rows. The
        // check that it is not empty keeps two blank labels from passing as equal.
        const Bill &b = sheet->items().at(i);
        const QString summary = PlainBillRowsModel::rowDataOf(
            b, { .showDate = true, .fullDate = sheet->showsFullDate() }, false)
                                    .a11yLabel;
        EXPECT_FALSE(summary.isEmpty());
        EXPECT_EQ(row->text(QAccessible::Name), summary);
        // The order counts: press first, then Edit, then Delete.
        EXPECT_EQ(row->actionInterface()->actionNames(),
            (QStringList {
                QAccessibleActionInterface::pressAction(), S::common_edit(), S::common_delete() }));
        row->actionInterface()->doAction(S::common_edit());
        row->actionInterface()->doAction(S::common_delete());
        // Grows row by row in the order the actions run, so an action that reached the other row's
        // bill would show up as a wrong id in ran.
        expected << QStringLiteral("edit %1").arg(b.id) << QStringLiteral("delete %1").arg(b.id);
    }
    EXPECT_EQ(ran, expected);
    hooks = kept;
}

TEST_F(BillListSheetsTest, SortingByAmountUsesTheBaseCurrencyValueAndThenTheLaterTime)
{
    // Its own amount is 100, but 80 in the base currency. By amount the order is 90, 80, 50, 50,
    // 5, which is 2, 1, 4, 3, 5; sorting on the raw 100 would put bill 1 first. Bills 4 and 3 tie
    // at 50, and the later day wins.
    Bill foreign = marchBill(1, Bill::Spend, 100, 10);
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    curr.srcValue = 100;
    curr.baseSymbol = SessionContext::instance().baseCurrency();
    curr.baseValue = 80;
    foreign.setCurrencyExtra(curr);
    saveLocal(foreign);
    saveLocal(marchBill(2, Bill::Spend, 90, 11));
    saveLocal(marchBill(3, Bill::Spend, 50, 12));
    saveLocal(marchBill(4, Bill::Spend, 50, 13));
    saveLocal(marchBill(5, Bill::Spend, 5, 14));
    auto *sheet = show(new BillListByDateV2(options(S::bill_list_title())));
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 5, 4, 3, 2, 1 })) << "newest first";
    // The button names the order in use, not the one a tap would switch to.
    EXPECT_EQ(sheet->sortButton()->options().text, S::time());
    tap(sheet->sortButton());
    EXPECT_TRUE(sheet->sortByMoney());
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 2, 1, 4, 3, 5 }));
    EXPECT_EQ(sheet->sortButton()->options().text, S::money());

    // An edit reloads and keeps the amount order.
    eventBus().sendEvent(QStringLiteral("bill.edit"), QVariant::fromValue(marchBill(5)));
    // The count is already 5 before the reload, so the wait below could succeed at once on the old
    // rows. Running events first gives the reload time to happen.
    pumpEvents(50);
    ASSERT_TRUE(waitFor([&] { return sheet->itemCount() == 5; }));
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 2, 1, 4, 3, 5 }));
    tap(sheet->sortButton());
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 5, 4, 3, 2, 1 }));
}

TEST_F(BillListSheetsTest, TheFlagSheetChoosesItsModeFromTheAmounts)
{
    // One input to the mode rule with its expected result. Mode 1 lists bills not counted, mode 2
    // those kept out of budget. The tab matters only when both amounts are non-zero, which is also
    // the only case that shows tabs.
    struct Case {
        const char *name;
        double notBudget;
        double notCount;
        int initialTab;
        int mode;
        bool tabs;
    };
    const Case cases[] = {
        { "both zero lists the bills not counted", 0, 0, 1, 1, false },
        { "only kept out of budget, whatever the tab", 12, 0, 0, 2, false },
        { "only not counted", 0, 3, 1, 1, false },
        { "both, first tab", 12, 3, 0, 1, true },
        { "both, any other tab", 12, 3, 2, 2, true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BillListSheetRules::flagMode(c.notBudget, c.notCount, c.initialTab), c.mode) << c.name;
        EXPECT_EQ(BillListSheetRules::showsFlagTabs(c.notBudget, c.notCount), c.tabs) << c.name;
    }

    // Bills 1 and 2 kept out of budget, 3 not counted.
    for (const auto &[id, flag] : std::vector<std::pair<qint64, qint64>> { { 1, 2 }, { 2, 2 }, { 3, 1 } }) {
        Bill b = marchBill(id);
        b.setFlag(flag);
        saveLocal(b);
    }
    // The amounts 12 and 3 are not the totals of the saved bills, which are 10 each. The mode
    // follows from the arguments: both are non-zero and the tab is 0, so it starts in mode 1 with
    // bill 3.
    auto *sheet = show(new BillListByBillFlagV2(options(S::bill_flag_both()), 12, 3, 0));
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 3 }));
    ASSERT_NE(sheet->tabs(), nullptr);
    tap(sheet->tabs()->tabs().at(1));
    EXPECT_EQ(sheet->flagMode(), 2);
    EXPECT_TRUE(waitFor([&] { return sheet->itemCount() == 2; }));
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 2, 1 }));
}

TEST_F(BillListSheetsTest, AnAccountSheetShowsItsFlowsAndInTheCreationMonthItsInitialAmount)
{
    Asset account = accountRecord(A);
    AssetExtra extra;
    // A negative initial amount counts as outflow: 200 spent plus 300 gives the 500 expected
    // below, while inflow stays at 1000.
    extra.initmoney = -300;
    account.extra = extra;
    account.createtime = atDay(2024, 3, 1);
    // In: an income of 1,000; out: an expense of 200; a bill of another account.
    Bill income = marchBill(1, Bill::Income, 1000);
    income.assetid = A;
    Bill expense = marchBill(2, Bill::Spend, 200);
    expense.assetid = A;
    Bill elsewhere = marchBill(3, Bill::Spend, 7);
    elsewhere.assetid = B;
    for (const Bill &b : { income, expense, elsewhere })
        saveLocal(b);

    // The last argument decides whether the initial amount is included. The later sheet has the
    // same account and month but passes false, so its outflow is 200 and it has no initial-amount
    // row.
    auto *month = show(new BillListByAssetV2(options(QStringLiteral("2024-03")), account, true));
    EXPECT_EQ(idsOf(month->items()), (QList<qint64> { 2, 1 }));
    EXPECT_DOUBLE_EQ(month->flow().inflow, 1000);
    EXPECT_DOUBLE_EQ(month->flow().outflow, 500);
    EXPECT_EQ(month->flowText(),
        S::inflow() + ":" + formatMoney(1000) + ", " + S::outflow() + ":" + formatMoney(500));
    // The shared initial-amount row, with the account's initial amount.
    auto *init = month->findChild<AssetInitValueWidget *>(QStringLiteral("bill_list_asset_init_value"));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->findChild<QLabel *>(QStringLiteral("asset_init_value_amount"))->text(),
        AssetInitValueWidget::amountText(account));

    auto *later = show(new BillListByAssetV2(options(QStringLiteral("2024-03")), account, false));
    EXPECT_DOUBLE_EQ(later->flow().inflow, 1000);
    EXPECT_DOUBLE_EQ(later->flow().outflow, 200);
    EXPECT_EQ(later->findChild<QWidget *>(QStringLiteral("bill_list_asset_init_value")), nullptr);
    EXPECT_EQ(later->findChild<QLabel *>(QStringLiteral("bill_list_asset_flow"))->text(), later->flowText());
}

TEST_F(BillListSheetsTest, TheMemberSheetsOtherTabListsEveryTypeButExpenseAndIncome)
{
    // One bill of each of five types, all on the same day, so the ids alone set the order. The
    // first tab shows bill 1, and the third must gather 3, 4 and 5.
    saveLocal(marchBill(1, Bill::Spend));
    saveLocal(marchBill(2, Bill::Income));
    saveLocal(marchBill(3, Bill::Transfer));
    saveLocal(marchBill(4, Bill::CreditRepay));
    saveLocal(marchBill(5, Bill::DebtRepay));
    const BookMember member(1, QStringLiteral("Amy"), heldUser());
    auto *sheet = show(new BillListByMemberV2(options(QStringLiteral("Amy") + S::member_stat_list_prefix()),
        member, BillListSheetRules::kKindSpend));
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 1 }));
    tap(sheet->tabs()->tabs().at(2));
    EXPECT_EQ(sheet->currentKind(), BillListSheetRules::kKindOther);
    EXPECT_TRUE(waitFor([&] { return sheet->itemCount() == 3; }));
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 5, 4, 3 }));
    ASSERT_NE(sheet->statButton(), nullptr);
    tap(sheet->statButton());
    // back() on an empty list is undefined, so the test stops here if the button opened nothing.
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().page, Routes::kSingleStat);
    const QVariant passed = opened.back().params.value(QStringLiteral("member"));
    // The cast below reads the variant's raw storage, which is valid only if it holds exactly a
    // BookMember. This check ends the test before the cast otherwise.
    ASSERT_EQ(passed.metaType(), QMetaType::fromType<BookMember>());
    EXPECT_EQ(static_cast<const BookMember *>(passed.constData())->id, heldUser());
}

TEST_F(BillListSheetsTest, ARootCategoryFromABudgetListsItsChildrenToo)
{
    // A root with two children. The children's sort values put 72 before 71, while their bills'
    // dates run the other way, so the expected list shows that time decides and not category
    // order.
    putCategory(70, -1, 1, 0);
    putCategory(71, 70, 2, 1);
    putCategory(72, 70, 2, 0);
    auto inCategory = [&](qint64 id, qint64 cate, int day, int type = Bill::Spend) {
        Bill b = marchBill(id, type, 10, day);
        b.cateid = cate;
        saveLocal(b);
    };
    // The days do not follow the ids: 5, 7 and 6 for bills 1, 2 and 3. Newest first is therefore
    // 2, 3, 1, where sorting by id would give 3, 2, 1. Bill 4 is the newest of all but is left out
    // for its type.
    inCategory(1, 70, 5);
    inCategory(2, 71, 7);
    inCategory(3, 72, 6);
    inCategory(4, 70, 8, Bill::BaoxiaoRecord);
    Category root(0);
    root.id = 70;
    root.bookId = 1;
    // The last argument adds the child categories. With false, the same root lists only bill 1,
    // which sits on the root itself.
    auto *budget = show(new BillListByCategoryV2(options(QStringLiteral("c70")), root, std::nullopt, true));
    EXPECT_EQ(idsOf(budget->items()), (QList<qint64> { 2, 3, 1 })) << "newest first, records left out";
    auto *stat = show(new BillListByCategoryV2(options(S::bill_list_title()), root, std::nullopt, false));
    EXPECT_EQ(idsOf(stat->items()), (QList<qint64> { 1 }));
}

TEST_F(BillListSheetsTest, RowFiltersOfTheRefundTypeAndFeeSheets)
{
    // Refunds count as the refund bills read with the bill.
    QList<Bill> refunds;
    // Links a bill and its refund in each form used here: the amount under the refund's id in the
    // bill's extra, the bill's id in the refund's extra, and the refund held in memory on the
    // bill. The direct rule checks need the last one. The refund's id is the bill's plus 100, and
    // it is also collected in refunds for saving later.
    auto refunded = [&](qint64 id, int type, double money, double refund) {
        Bill b = marchBill(id, type, money);
        b.extra = BillExtra();
        b.extra->rfds = IdAmounts();
        b.extra->rfds->set(id + 100, refund);
        Bill r = marchBill(id + 100, Bill::Refund, refund);
        r.extra = BillExtra();
        r.extra->refundsid = id;
        refunds << r;
        b.refundBills = QList<Bill> { r };
        return b;
    };
    struct Case {
        const char *name;
        Bill b;
        bool kept;
    };
    Bill noExtra = marchBill(6);
    // Building this array also fills refunds, so it has to come before the loop that saves them.
    // The refund must be strictly more than the cost: 60 against 50 is kept, 50 against 50 is not.
    // Income is never kept, whatever its refund.
    const Case cases[] = {
        { "an expense of 50 refunded 60", refunded(1, Bill::Spend, 50, 60), true },
        { "an expense of 50 refunded exactly 50", refunded(2, Bill::Spend, 50, 50), false },
        { "a reimbursable expense refunded for more", refunded(3, Bill::Baoxiao, 5, 6), true },
        { "an income refunded for more", refunded(4, Bill::Income, 5, 6), false },
        { "a bill without extra", noExtra, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(BillListSheetRules::refundExceedsCost(c.b), c.kept) << c.name;

    Bill fee = marchBill(7);
    fee.setFeeOrCoupon(2);
    Bill coupon = marchBill(8);
    coupon.setFeeOrCoupon(-2);
    // The second argument picks the side: true keeps fees, which are positive, and false keeps
    // coupons, which are negative.
    EXPECT_TRUE(BillListSheetRules::keepWithTransfee(fee, true));
    EXPECT_FALSE(BillListSheetRules::keepWithTransfee(coupon, true));
    EXPECT_TRUE(BillListSheetRules::keepWithTransfee(coupon, false));
    EXPECT_FALSE(BillListSheetRules::keepWithTransfee(noExtra, false)) << "no extra counts as no fee";

    Bill notCounted = marchBill(9, Bill::InterestExpense);
    notCounted.setFlag(1);
    // With the last argument true, bills whose flag is 1 are left out as not counted. A different
    // type is refused either way.
    EXPECT_TRUE(BillListSheetRules::keepOfType(notCounted, Bill::InterestExpense, false));
    EXPECT_FALSE(BillListSheetRules::keepOfType(notCounted, Bill::InterestExpense, true));
    EXPECT_FALSE(BillListSheetRules::keepOfType(notCounted, Bill::Spend, false));

    // The refund-difference sheet over the table.
    for (const Case &c : cases)
        saveLocal(c.b);
    for (const Bill &r : refunds)
        saveLocal(r);
    auto *sheet = show(new BillListByRefundDiffV2(options(S::refund_spend_title())));
    // Bills 101 to 104 are in the same month and table, yet the refunds themselves must not be
    // listed.
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 3, 1 }));
    saveLocal(notCounted);
    auto *types
        = show(new BillListByTypeSheetV2(options(QStringLiteral("interest")), Bill::InterestExpense, true));
    // The only interest bill is the one not counted, and this sheet leaves such bills out, so it
    // ends up empty.
    EXPECT_TRUE(types->items().isEmpty());
}

TEST_F(BillListSheetsTest, DeleteEventsTakeOnlyTheFirstListedRowAndAnEventWithoutABillChangesNothing)
{
    saveLocal(marchBill(1));
    saveLocal(marchBill(2));
    auto *sheet = show(new BillListByDateV2(options(S::bill_list_title())));
    ASSERT_EQ(sheet->itemCount(), 2);
    // Mended: an event without a bill must not take the sheets down.
    eventBus().sendEvent(QStringLiteral("bill.delete"));
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant(QStringLiteral("not a bill")));
    // A valid bill, but not one of the listed rows, so nothing may be removed.
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(marchBill(99)));
    EXPECT_EQ(sheet->itemCount(), 2);
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(marchBill(2)));
    EXPECT_EQ(idsOf(sheet->items()), (QList<qint64> { 1 }));

    // A date filter across a new year prints years; rows open the detail sheet.
    Bill december = bill(5);
    december.time = atDay(2023, 12, 30);
    saveLocal(december);
    DateFilter span;
    // The range runs to the last second of 31 January and crosses from 2023 into 2024, which turns
    // on full dates. The March bills lie outside it, leaving only the December bill.
    span.setTimeRangeFilter(
        QDateTime(QDate(2023, 12, 1), QTime(0, 0)), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    auto *across = show(new BillListByDateV2(options(S::bill_list_title(), span)));
    EXPECT_TRUE(across->showsFullDate());
    EXPECT_FALSE(sheet->showsFullDate());
    ASSERT_EQ(across->itemCount(), 1);
    ListSheetView *list = across->listView();
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // list widget itself.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitFor([&] { return nav->top()->name() == Routes::kBillPreviewSheetV2; }));
    EXPECT_NE(find(QStringLiteral("bill_preview_sheet_v2")), nullptr);
}

// Needs no bills or sheets, only a built theme. Both themes are needed to tell the three colours
// apart: header and plain are equal in the dark one, list and plain in the light one.
TEST(SheetV2ColorsTest, TheThreeSheetBackgroundsOfEachTheme)
{
    struct Case {
        bool dark;
        QRgb list, header, plain;
    };
    const Case cases[]
        = { { true, 0xFF242429, 0xFF1A1B1F, 0xFF1A1B1F }, { false, 0xFFFFFFFF, 0xFFF5F5F5, 0xFFFFFFFF } };
    for (const Case &c : cases) {
        const AppTheme theme = AppTheme::build(c.dark);
        EXPECT_EQ(SheetV2Colors::sheetListV2Bg(theme).rgba(), c.list) << c.dark;
        EXPECT_EQ(SheetV2Colors::sheetHeaderV2Bg(theme).rgba(), c.header) << c.dark;
        EXPECT_EQ(SheetV2Colors::sheetPlainV2Bg(theme).rgba(), c.plain) << c.dark;
    }
}

} // namespace
