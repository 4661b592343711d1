/*
 * Checks an account's detail page, from the pure rules behind its header and breakdown to the
 * widgets a user taps. The rule tests call plain functions on hand-built data. The page tests
 * store bills or accounts in a fresh database, push the page on a navigator, then send events or
 * mouse input and wait for the result. Much is learned from rows written to the table behind the
 * page's back: such a row shows up after a re-read but not after an in-memory patch. Batch
 * selection is reached through a global provider, so the fixture resets it around each test.
 */
#include "../billlist/pack_row_taps.h"
#include "ui/asset/detail/asset_detail_page.h"

#include "ui/asset/debtloan/debt_asset_detail_page.h"
#include "ui/main/app_routes.h"

#include "core/batch/bill_batch_notifier.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/startup/service_wiring.h"
#include "currency/currency_helper.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/bill_entry_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/detail/asset_detail_rules.h"
#include "ui/asset/detail/bill_group_in_out_widget.h"
#include "ui/asset/diff/asset_diff_page.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/batch/bill_batch_operation_panel.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dv_process_button.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a StatSet from pairs of member pointer and amount. Fields that are not named keep their
// default, so a case spells out just the sums it is about. If a field were given twice, the later
// amount would win.
StatSet statOf(std::initializer_list<std::pair<double StatSet::*, double>> parts)
{
    StatSet s;
    for (const auto &[field, value] : parts)
        s.*field = value;
    return s;
}

// Runs each set through both functions and compares the breakdown as an ordered list, so a line in
// the wrong place fails as surely as a wrong amount.
TEST(AssetDetailRulesTest, BreakdownListsThePartsAboveZeroWithDividers)
{
    const auto line = [](const QString &label, double amount) { return InOutLine { label, amount, false }; };
    const InOutLine divider { QString(), 0, true };
    // In "both sides" the outflow is 30 + 0.2 + 0.1 = 30.3: pureSpend is not added on top of
    // spendOut. While the two are equal there is one expense line. When they differ, as with 80
    // and 50, two lines appear, yet the outflow stays 80. An empty set still yields the leading
    // divider.
    struct Case {
        const char *name;
        StatSet set;
        QList<InOutLine> lines;
        double in, out;
    } cases[] = {
        { "nothing", StatSet(), { divider }, 0, 0 },
        { "both sides",
            statOf({ { &StatSet::incomeIn, 100 }, { &StatSet::spendOut, 30 }, { &StatSet::pureSpend, 30 },
                { &StatSet::transferFeeOut, 0.1 }, { &StatSet::transferOut, 0.2 } }),
            { divider, line(S::income(), 100), divider, line(S::spend(), 30), line(S::transfer_out(), 0.2),
                line(S::fee(), 0.1) },
            100, 30.3 },
        { "refunds split the expense", statOf({ { &StatSet::spendOut, 80 }, { &StatSet::pureSpend, 50 } }),
            { divider, line(S::spend_with_refund(), 80), line(S::spend_real(), 50) }, 0, 80 },
        // The totals count the interest by its money side, the lines by the group's interest.
        { "interest",
            statOf({ { &StatSet::zhaiwuLixiInflow, 5 }, { &StatSet::zhaiwuLixiIncome, 5 },
                { &StatSet::transferIn, 1 } }),
            { divider, line(S::transfer_in(), 1), line(S::zhaiwu_lixi_income(), 5) }, 6, 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(inOutBreakdown(c.set), c.lines) << c.name;
        // The totals are sums of binary fractions such as 0.1 and 0.2, so they are compared with a
        // few units of rounding allowed instead of exactly.
        EXPECT_DOUBLE_EQ(inOutTotals(c.set).inflow, c.in) << c.name;
        EXPECT_DOUBLE_EQ(inOutTotals(c.set).outflow, c.out) << c.name;
    }
}

// A credit card with id 3. An empty limit means that none is set, which is different from a limit
// of 0; the header test relies on that difference.
Asset cardOf(double money, std::optional<double> limit, int stateDay = 5)
{
    Asset a(QStringLiteral("u"));
    a.assetId = 3;
    a.name = QStringLiteral("Visa");
    a.type = Asset::typeCredit;
    a.money = money;
    CreditInfo c;
    c.limit = limit;
    c.statedate = stateDay;
    a.creditInfo = c;
    return a;
}

TEST(AssetDetailRulesTest, ReloadOnlyForNameAndStatementChanges)
{
    // Every case starts from copies of this card, so a change made in one case cannot leak into
    // the next.
    const Asset base = cardOf(-10, 1000);
    struct Case {
        const char *name;
        std::function<void(Asset &)> change;
        bool reload;
    } cases[] = {
        { "balance", [](Asset &a) { a.money = 50; }, false },
        { "remark", [](Asset &a) { a.remark = QStringLiteral("r"); }, false },
        { "rename", [](Asset &a) { a.name = QStringLiteral("Other"); }, true },
        { "statement day", [](Asset &a) { a.creditInfo->statedate = 6; }, true },
        { "in-cycle flag", [](Asset &a) { a.creditInfo->statein = 1; }, true },
        { "day -1 vs no credit", [](Asset &a) { a.creditInfo->statedate = -1; }, false },
    };
    for (const Case &c : cases) {
        Asset before = base;
        // The name is compared as a std::string because comparing two char pointers would compare
        // addresses. Credit info is dropped from the earlier state alone: the change writes
        // through creditInfo on the later one, which must therefore still hold a value.
        if (std::string(c.name) == "day -1 vs no credit")
            before.creditInfo.reset();
        Asset after = base;
        c.change(after);
        // A statement day of -1 and a missing credit info count as the same state, so going from
        // one to the other asks for no reload.
        EXPECT_EQ(shouldReloadBillsForAsset(before, after), c.reload) << c.name;
    }
}

TEST(AssetDetailRulesTest, HeaderOfACreditCard)
{
    // Money above zero is the "over" case and uses the secondary caption style; zero means no
    // debt, and a negative balance is debt. The shares are the widths of the first two cells: 3
    // each for the limit 100.01, and 2 each for 100, for 0 and for no limit.
    struct Case {
        double money;
        std::optional<double> limit;
        QString caption;
        bool secondary;
        QString limitText;
        int shares;
    } cases[] = {
        { 0, 100, S::asset_credit_no_debt(), false, formatMoney(100.0), 2 },
        { 5, 100.01, S::asset_credit_over(), true, formatMoney(100.01), 3 },
        { -5, 0, S::account_credit_debt(), false, formatMoney(0.0), 2 },
        { -5, std::nullopt, S::account_credit_debt(), false, S::common_not_set(), 2 },
    };
    for (const Case &c : cases) {
        const AssetDetailHeader h = AssetDetailHeader::of(cardOf(c.money, c.limit));
        EXPECT_EQ(h.caption, c.caption) << c.money;
        EXPECT_EQ(h.captionSecondary, c.secondary) << c.money;
        // Fatal on a wrong size, because the checks below index into the list.
        ASSERT_EQ(h.cells.size(), 4);
        EXPECT_EQ(h.cells[0].value, c.limitText);
        EXPECT_EQ(h.cells[0].shares, c.shares);
        EXPECT_EQ(h.cells[1].shares, c.shares);
        EXPECT_EQ(h.cells[2].shares, 2);
        // Without a limit there is nothing to work out what is left from, so the second cell has
        // to say "not set" as well. A limit of 0 does not take this path.
        if (!c.limit) {
            EXPECT_EQ(h.cells[1].value, S::common_not_set());
        }
        // The statement day 5 from cardOf is shown padded to two digits.
        EXPECT_EQ(h.cells[2].value, QStringLiteral("05"));
    }
}

// The page of one account over a fresh database, in a navigator.
class AssetDetailPageTest : public PresenterFixture {
protected:
    // The base fixture goes first, since the later steps use what it prepares, such as uid. The
    // cash account is built in memory and is not written to the database; a test that saves or
    // deletes it has to insert it first.
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // The shipped wiring: bills get their ids and texts as in the app.
        ServiceWiring::install();
        ThemeState::instance().setThemeId(kThemeIdLight);
        DVMoneyFormatter::initFromNative();
        billBatchProvider().resetForTest();
        host = std::make_unique<QWidget>();
        host->resize(420, 800);
        nav = new Navigator(host.get());
        nav->setGeometry(0, 0, 420, 800);
        host->show();
        cash = Asset(uid);
        cash.assetId = 7;
        cash.name = QStringLiteral("Cash");
        cash.type = 1;
        cash.money = 100;
    }
    // Mirrors SetUp in reverse. Deleting the host takes the navigator and its child widgets along,
    // and the events are pumped so that work still queued runs before the base fixture is torn
    // down.
    void TearDown() override
    {
        billBatchProvider().resetForTest();
        host.reset();
        pumpEvents(3);
        PresenterFixture::TearDown();
    }

    // An expense on the given account. Bills that keep the default time share one moment and so
    // fall into one month group, which makes row 0 the group header and row 1 the first bill.
    Bill billOf(qint64 id, qint64 assetId, double money, qint64 time = 1700000000)
    {
        Bill b = Bill::newInstance(uid, Bill::Spend, QStringLiteral("r%1").arg(id), time, money);
        b.id = id;
        b.assetid = assetId;
        return b;
    }
    // Waits for the write, so the row is in the table when the next statement runs. A failed
    // assertion here returns from this helper only; the test is marked as failed but carries on.
    void store(const Bill &b) { ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(b))); }

    // Shows the cash account's page and lets its first load settle. Pass false when the table
    // holds no bills for it: the wait for a non-empty list would otherwise run out its full three
    // seconds.
    AbsAssetDetailPage *open(bool withBills = true)
    {
        auto *page = new CommonAssetDetailPage(cash);
        nav->pushPage(page, Routes::kAssetDetail);
        if (withBills)
            pumpUntil([page] { return !page->model()->list().bills().isEmpty(); }, 3000);
        pumpEvents(30);
        return page;
    }
    // Finds the first T that is really on screen. In Qt a widget inside a hidden parent is not
    // visible either, so a match in a hidden page is passed over. Returns null when there is none,
    // which lets callers poll it.
    template<typename T> T *visible() const
    {
        for (T *w : nav->findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The same search by object name, for widgets whose class the test does not care about.
    QWidget *visibleNamed(const char *name) const
    {
        for (QWidget *w : nav->findChildren<QWidget *>(QString::fromLatin1(name)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The ids held by the page's model, sorted so that expectations do not depend on the order in
    // which the list shows the bills.
    QList<qint64> shownIds(AbsAssetDetailPage *page) const
    {
        QList<qint64> ids;
        for (const Bill &b : page->model()->list().bills())
            ids << b.id;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::unique_ptr<QWidget> host;
    // The host owns the navigator as its parent widget. The QPointer turns null when the host is
    // destroyed, so no dangling pointer is left after TearDown.
    QPointer<Navigator> nav;
    Asset cash { QString() };
};

// Calls the page's handlers directly instead of sending events, so each result can be checked at
// once without pumping. The steps build on one another: every expected list is the previous one
// after a single change.
TEST_F(AssetDetailPageTest, BillEventsPatchTheListWithoutReadingAgain)
{
    store(billOf(1, 7, 10));
    store(billOf(2, 7, 20));
    AbsAssetDetailPage *page = open();
    ASSERT_EQ(shownIds(page), (QList<qint64> { 1, 2 }));
    // A bill only in the table: a re-read would show it.
    store(billOf(9, 7, 90));
    // This bill belongs to account 6 and reaches account 7 through its target alone, so the step
    // using it proves that both sides of a bill are looked at.
    Bill incoming = billOf(5, 6, 50);
    incoming.targetid = 7;
    struct Step {
        const char *name;
        Bill bill;
        bool edit;
        QList<qint64> shown;
    } steps[] = {
        { "a new bill of another account", billOf(3, 8, 30), false, { 1, 2 } },
        { "a new bill of this account", billOf(4, 7, 40), false, { 1, 2, 4 } },
        { "the same add again", billOf(4, 7, 40), false, { 1, 2, 4 } },
        { "an edit moving a bill away", billOf(2, 8, 20), true, { 1, 4 } },
        { "an edit bringing an unlisted bill in", incoming, true, { 1, 4, 5 } },
    };
    for (const Step &s : steps) {
        // Bill 9 must stay out of every result here. If it appeared, the page would have read the
        // table again instead of patching its list.
        page->_applyBillChange(s.bill, s.edit);
        EXPECT_EQ(shownIds(page), s.shown) << s.name;
    }
    // An edit replaces the listed bill in place and the totals follow.
    page->_applyBillChange(billOf(1, 7, 11), true);
    // Starts at zero, so the check below also fails when bill 1 has dropped out of the list.
    double total = 0;
    for (const Bill &b : page->model()->list().bills())
        if (b.id == 1)
            total = b.money;
    EXPECT_DOUBLE_EQ(total, 11);
    // Bills 1 and 5 remain: 2 was moved to another account by the edit above, 4 goes now, and 9
    // was never read.
    page->_applyBillDeleted(billOf(4, 7, 40));
    EXPECT_EQ(shownIds(page), (QList<qint64> { 1, 5 }));
}

TEST_F(AssetDetailPageTest, TheHeaderCardScrollsWithTheBills)
{
    // Enough bills to make the list taller than its 800 pixel window, so that there is something
    // to scroll.
    for (qint64 id = 1; id <= 30; ++id)
        store(billOf(id, 7, double(id)));
    AbsAssetDetailPage *page = open();
    QListView *list = page->listView();
    auto *header = page->findChild<QWidget *>(QStringLiteral("asset_detail_header"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(list->viewport()->isAncestorOf(header));
    // Both positions are taken in page coordinates. Measured against the scrolled content itself,
    // the header would seem to stand still.
    const auto headerTop = [&] { return header->mapTo(page, QPoint(0, 0)).y(); };
    // Uses the delegate's content rectangle and not the bare row rectangle, because a row can
    // include empty room beside what is drawn in it.
    const auto firstRowTop = [&] {
        const QRect row = list->visualRect(list->model()->index(0, 0));
        return list->viewport()->mapTo(page, page->delegate()->contentRect(0, row).topLeft()).y();
    };
    const int top = headerTop();
    EXPECT_GE(firstRowTop(), header->mapTo(page, QPoint(0, header->height())).y())
        << "the first row starts under the card";
    // A scroll bar clamps its value to the maximum. With less than 120 to scroll, the header would
    // move by a smaller distance than the loop expects.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 120);
    // Scrolls down and back again: the header must sit 120 pixels higher and then return exactly
    // to where it began.
    for (int offset : { 120, 0 }) {
        list->verticalScrollBar()->setValue(offset);
        pumpEvents(5);
        EXPECT_EQ(headerTop(), top - offset);
        EXPECT_GE(firstRowTop(), header->mapTo(page, QPoint(0, header->height())).y()) << offset;
    }
}

TEST_F(AssetDetailPageTest, LoadingRowSpacerAndTheBarTapBackToTheTop)
{
    for (qint64 id = 1; id <= 30; ++id)
        store(billOf(id, 7, double(id)));
    AbsAssetDetailPage *page = open();
    QListView *list = page->listView();
    auto *header = page->findChild<QWidget *>(QStringLiteral("asset_detail_header"));
    ASSERT_TRUE(header && page->loadingRow());
    EXPECT_FALSE(page->loadingRow()->isVisible()) << "loaded: an empty row under the card";
    // A reload shows the spinner row under the card and above the first row.
    auto reload = page->doRefresh();
    // Checked before the refresh is awaited, since the row is hidden again once the load is done.
    EXPECT_TRUE(page->loadingRow()->isVisible());
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const int firstTop = page->delegate()->contentRect(0, first).top();
    // contentRect is given in viewport coordinates, so the loading row is mapped to the viewport
    // too. The next check compares two widgets and uses the page's coordinates for both.
    EXPECT_GE(
        firstTop, page->loadingRow()->mapTo(list->viewport(), QPoint(0, page->loadingRow()->height())).y());
    EXPECT_GE(page->loadingRow()->mapTo(page, QPoint(0, 0)).y(),
        header->mapTo(page, QPoint(0, header->height())).y());
    awaitTask(std::move(reload));
    pumpEvents(5);
    EXPECT_FALSE(page->loadingRow()->isVisible());

    // At the very end the last bill stands clear of the floating bar over the list.
    auto *bar = page->findChild<QWidget *>(QStringLiteral("asset_detail_bottom"));
    ASSERT_TRUE(bar && bar->isVisible());
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    pumpEvents(5);
    const int last = list->model()->rowCount() - 1;
    const QRect lastRow
        = page->delegate()->contentRect(last, list->visualRect(list->model()->index(last, 0)));
    const int barTop = bar->mapTo(page, QPoint(0, 0)).y();
    EXPECT_LT(barTop, list->mapTo(page, QPoint(0, list->height())).y()) << "the bar floats over the list";
    // QRect's bottom is the last pixel inside the rectangle, so being at most equal to the bar's
    // top means that the bar covers no more than that edge line.
    EXPECT_LE(list->viewport()->mapTo(page, lastRow.bottomLeft()).y(), barTop);

    // A tap on the app bar scrolls back to the top.
    auto *appBar = page->appBar();
    ASSERT_TRUE(appBar);
    QTest::mouseClick(appBar, Qt::LeftButton, {}, QPoint(appBar->width() / 2, appBar->height() / 2));
    // Waits for the value to arrive instead of reading it straight after the click, so a scroll
    // that takes several frames passes too. The check after it reports where the list stopped if
    // the wait runs out.
    pumpUntil([list] { return list->verticalScrollBar()->value() == 0; }, 2000);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

TEST_F(AssetDetailPageTest, EventsArriveAfterTheFrameAndOtherPayloadsReload)
{
    store(billOf(1, 7, 10));
    AbsAssetDetailPage *page = open();
    // This bill is sent but never stored, and bill 1 below is deleted by event alone. The page and
    // the table thus drift apart on purpose: the page ends up with {2} while the table still holds
    // {1}.
    eventBus().sendEvent(QStringLiteral("bill.add"), QVariant::fromValue(billOf(2, 7, 20)));
    EXPECT_EQ(shownIds(page), (QList<qint64> { 1 })) << "not during the event";
    pumpEvents(20);
    EXPECT_EQ(shownIds(page), (QList<qint64> { 1, 2 }));
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(billOf(1, 7, 10)));
    pumpEvents(20);
    EXPECT_EQ(shownIds(page), (QList<qint64> { 2 }));
    // A batch operation's payload is not a bill: the list is read again.
    eventBus().sendEvent(QStringLiteral("bill.edit"), QVariant(QStringLiteral("batch")));
    // Going from {2} back to {1} is possible only by reading the table: bill 1 is still stored
    // there, and bill 2 never was.
    pumpUntil([&] { return shownIds(page) == QList<qint64> { 1 }; }, 3000);
    EXPECT_EQ(shownIds(page), (QList<qint64> { 1 }));
}

TEST_F(AssetDetailPageTest, AccountEventsRereadOnlyOnARename)
{
    store(billOf(1, 7, 10));
    AbsAssetDetailPage *page = open();
    // Stored after the page has loaded and without an event, so it works as a marker: it shows up
    // once the list is read again and not before.
    store(billOf(2, 7, 20));
    Asset richer = cash;
    richer.money = 555;
    eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(richer));
    pumpEvents(50);
    EXPECT_DOUBLE_EQ(page->asset().money, 555);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("asset_detail_amount"))->text(), formatMoney(555.0));
    EXPECT_EQ(shownIds(page), (QList<qint64> { 1 })) << "a balance change redraws only";
    // Another id with another name. If the page did not compare ids, it would take over the name
    // "X" and the check below would fail.
    Asset other = richer;
    other.assetId = 99;
    other.name = QStringLiteral("X");
    eventBus().sendEvent(QStringLiteral("asset.submit"), QVariant::fromValue(other));
    pumpEvents(20);
    EXPECT_EQ(page->asset().name, QStringLiteral("Cash"));
    Asset renamed = richer;
    renamed.name = QStringLiteral("Wallet");
    eventBus().sendEvent(QStringLiteral("asset.submit"), QVariant::fromValue(renamed));
    // The rename is what finally brings in bill 2, which the change of balance left unseen.
    pumpUntil([&] { return shownIds(page).size() == 2; }, 3000);
    EXPECT_EQ(shownIds(page), (QList<qint64> { 1, 2 }));
}

TEST_F(AssetDetailPageTest, GroupHeaderFoldsAndItsTotalsOpenTheBreakdown)
{
    // Two months: the newest starts open, the older folded.
    store(billOf(1, 7, 10, 1700000000));
    // Forty days back is more than any month is long, so the two bills land in different months
    // whatever the time zone.
    store(billOf(2, 7, 20, 1700000000 - 40 * 86400));
    AbsAssetDetailPage *page = open();
    BillListModel *m = page->model();
    ASSERT_EQ(m->rowCount(), 3) << "header, bill, folded header";
    ASSERT_TRUE(m->rowAt(0).isGroup());
    ASSERT_TRUE(m->rowAt(2).isGroup());
    const auto first = page->delegate()->groupAt(0);
    ASSERT_TRUE(first);
    const QString sign = CurrencyHelper::getCurrencySign(std::nullopt);
    // The header's figures come from its own month: 10 flows out here, and the 20 of the older
    // bill is not included.
    EXPECT_EQ(first->outflowText, S::outflow() + QStringLiteral(": ") + formatMoney(10.0, -1, sign));
    EXPECT_EQ(first->inflowText, S::inflow() + QStringLiteral(": ") + formatMoney(0.0, -1, sign));
    // A tap beside the totals folds the first group.
    QListView *view = page->listView();
    const QRect r0 = view->visualRect(view->model()->index(0, 0));
    // The tapped point lies near the left edge and a little below the middle, away from the
    // totals. Where a tap lands within the header decides between folding and opening the
    // breakdown.
    page->onGroupTapped(0, QPoint(r0.left() + 20, r0.center().y() + 6));
    // With both months folded, just the two group headers are left, so the older one is now row 1.
    EXPECT_EQ(m->rowCount(), 2);
    // A tap on the totals opens the breakdown and folds nothing.
    // The last row also holds the room under the bills: the card is its content.
    const QRect r1 = page->delegate()->contentRect(1, view->visualRect(view->model()->index(1, 0)));
    // The tap target is worked out by the widget's own function with the delegate's current style,
    // so the test follows the layout and has no fixed pixel positions.
    const QRect totals
        = BillGroupInOutWidget::totalsRect(r1, *page->delegate()->groupAt(1), page->delegate()->rowStyle());
    page->onGroupTapped(1, totals.center());
    EXPECT_EQ(m->rowCount(), 2);
    auto *pop = host->findChild<InOutDetailsWidget *>();
    ASSERT_TRUE(pop);
    // The empty string is the divider's entry. The 20 belongs to the older month, whose totals
    // were tapped.
    EXPECT_EQ(pop->entryTexts(),
        (QStringList { S::asset_group_detail_title(), QString(),
            S::spend() + QStringLiteral(": ") + formatMoney(20.0, -1, sign) }));
    // The next tap elsewhere closes it.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
    pumpEvents(10);
    EXPECT_FALSE(host->findChild<InOutDetailsWidget *>());
}

// A transfer of 500 out of the account with a fee of 2 (stored as 498 and
// the fee): its row shows the amount as entered, "500.00", with no sign and
// in the body colour like every transfer row; the money leaving shows in the
// month's header, whose outflow counts the transfer out and the fee, and in
// its breakdown, which lists the two apart.
TEST_F(AssetDetailPageTest, ATransferOutShowsAsEnteredAndLeavesThroughTheOutflow)
{
    Bill transfer = Bill::newInstance(uid, Bill::Transfer, QStringLiteral("t"), 1700000000, 498);
    // The id is set by hand. The account is on the giving side through fromid; account 8 is the
    // receiver, so the amount counts as outflow here.
    transfer.id = 31;
    transfer.fromid = 7;
    transfer.targetid = 8;
    BillExtra extra;
    extra.transfee = 2;
    transfer.extra = extra;
    store(transfer);
    AbsAssetDetailPage *page = open();
    BillListModel *m = page->model();
    ASSERT_EQ(m->rowCount(), 2) << "header and the transfer";
    const BillRowData &row = m->rowData(1);
    EXPECT_EQ(row.moneyText, QStringLiteral("500.00"));
    // The row's own money type must give the same colour as a plain transfer, and the next check
    // ties that colour to the title text.
    EXPECT_EQ(billRowMoneyColor(row.moneyType, page->delegate()->rowStyle()),
        billRowMoneyColor(Bill::Transfer, page->delegate()->rowStyle()));
    EXPECT_EQ(billRowMoneyColor(Bill::Transfer, page->delegate()->rowStyle()),
        page->delegate()->rowStyle().title.color)
        << "transfers are in the body colour";

    const QString sign = CurrencyHelper::getCurrencySign(std::nullopt);
    const auto group = page->delegate()->groupAt(0);
    ASSERT_TRUE(group);
    // 498 + 2 = 500: the fee is added to the transfer, and nothing is counted as inflow.
    EXPECT_EQ(group->outflowText, S::outflow() + QStringLiteral(": ") + formatMoney(500.0, -1, sign));
    EXPECT_EQ(group->inflowText, S::inflow() + QStringLiteral(": ") + formatMoney(0.0, -1, sign));
    QListView *view = page->listView();
    const QRect r0 = page->delegate()->contentRect(0, view->visualRect(view->model()->index(0, 0)));
    page->onGroupTapped(
        0, BillGroupInOutWidget::totalsRect(r0, *group, page->delegate()->rowStyle()).center());
    auto *pop = host->findChild<InOutDetailsWidget *>();
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->entryTexts(),
        (QStringList { S::asset_group_detail_title(), QString(),
            S::transfer_out() + QStringLiteral(": ") + formatMoney(498.0, -1, sign),
            S::fee() + QStringLiteral(": ") + formatMoney(2.0, -1, sign) }));
}

TEST_F(AssetDetailPageTest, TrendEntryFollowsTheAssetRecordSwitch)
{
    QVariantMap trendArgs;
    // Replaces the trend page with an empty widget that records the arguments it was opened with,
    // so the test sees what the button passes on.
    NamedRoutes::define(Routes::kAssetLine, [&trendArgs](const QVariantMap &args) {
        trendArgs = args;
        return pageRoute(Routes::kAssetLine, new QWidget);
    });
    AbsAssetDetailPage *off = open(false);
    EXPECT_FALSE(off->findChild<QWidget *>(QStringLiteral("asset_detail_trend")));
    EXPECT_TRUE(off->findChild<QWidget *>(QStringLiteral("asset_detail_stat")));
    EXPECT_TRUE(off->findChild<QWidget *>(QStringLiteral("asset_detail_edit")));
    // The switch is turned on after the first page was built, and a second page is opened to see
    // its effect.
    UserApiConfigs::_save(QStringLiteral("assetrecord"), Json(1));
    AbsAssetDetailPage *on = open(false);
    auto *trend = on->findChild<AssetDetailEntryButton2 *>(QStringLiteral("asset_detail_trend"));
    ASSERT_TRUE(trend);
    QTest::mouseClick(trend, Qt::LeftButton);
    pumpEvents(20);
    EXPECT_EQ(nav->routes().last()->name(), Routes::kAssetLine);
    // The whole account travels in the route arguments; its id shows that it is the one whose page
    // was open.
    EXPECT_EQ(trendArgs.value(QStringLiteral("asset")).value<Asset>().assetId, 7);
}

TEST_F(AssetDetailPageTest, SettingsOpensTheAccountSheet)
{
    AbsAssetDetailPage *page = open(false);
    auto *settings = page->findChild<QWidget *>(QStringLiteral("asset_detail_setting"));
    ASSERT_TRUE(settings);
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
    pumpEvents(30);
    EXPECT_EQ(nav->routes().last()->name(), QStringLiteral("asset_info_sheet"));
}

TEST_F(AssetDetailPageTest, LongPressStartsMultiSelectAndSelectAllEndsIt)
{
    store(billOf(1, 7, 10));
    store(billOf(2, 7, 20));
    AbsAssetDetailPage *page = open();
    auto *bottom = page->findChild<QWidget *>(QStringLiteral("asset_detail_bottom"));
    ASSERT_TRUE(bottom);
    // isHidden reads the widget's own flag, which an explicit hide sets, so the result does not
    // depend on whether its parents are on screen.
    EXPECT_FALSE(bottom->isHidden());
    QListView *view = page->listView();
    // Row 0 is the month's header, so the press is aimed at row 1, the first bill.
    page->batchHook()->longPress(view->model()->index(1, 0));
    pumpEvents(10);
    ASSERT_TRUE(billBatchProvider().state().isSelectionMode());
    EXPECT_TRUE(bottom->isHidden()) << "the floating bar makes way";
    const BillBatchOperationPanel *panel = page->batchHook()->panel();
    ASSERT_TRUE(panel);
    // QRect's bottom is one less than top plus height, hence the + 1 to compare it with a height.
    EXPECT_EQ(panel->geometry().bottom() + 1, panel->parentWidget()->height()) << "at the very bottom";
    // The list has three rows, but the group header cannot be selected.
    EXPECT_EQ(page->batchHook()->selectableCount(), 2);
    EXPECT_FALSE(page->batchHook()->allSelected());
    // The same call works both ways: with some bills unselected it selects them all, and with all
    // of them selected it ends the multi-select.
    page->batchHook()->onSelectAll();
    EXPECT_TRUE(page->batchHook()->allSelected());
    page->batchHook()->onSelectAll();
    pumpEvents(10);
    EXPECT_FALSE(billBatchProvider().state().isSelectionMode());
    EXPECT_FALSE(bottom->isHidden());
}

TEST_F(AssetDetailPageTest, ADebtsBillRowsOpenOnATapAndStartMultiSelectOnALongPress)
{
    // A tapped bill opens through the app's named routes, so they have to be registered before the
    // page is used.
    registerAppRoutes();
    Asset debt(uid);
    debt.assetId = 8;
    debt.name = QStringLiteral("Loan from Bob");
    debt.type = Asset::typeDebtLoan;
    debt.stype = Asset::stypeDebt;
    store(billOf(1, 8, 10));
    store(billOf(2, 8, 20));
    auto *page = new DebtAssetDetailPage(debt);
    nav->pushPage(page, Routes::kDebtAssetDetail);
    auto *view = page->findChild<QListView *>(QStringLiteral("debt_detail_bills"));
    ASSERT_NE(view, nullptr);
    // A group header and the two bills.
    ASSERT_TRUE(pumpUntil([&] { return view->model()->rowCount() >= 3; }, 3000));
    pumpEvents(10);
    // Taken once and used for both the tap and the long press, so the two gestures differ only in
    // how long the button is held.
    const QPoint bill = view->visualRect(view->model()->index(1, 0)).center();
    // An item view receives its mouse input on the viewport, so the events go there and not to the
    // list itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bill);
    ASSERT_TRUE(pumpUntil([&] { return nav->top() && nav->top()->name() == "BillPreviewSheetV2"; }, 3000));
    nav->pop();
    // The sheet has to be gone before the next press, or the press would come while it is still on
    // top.
    ASSERT_TRUE(pumpUntil([&] { return nav->top() && nav->top()->name() == "DebtAssetDetailPage"; }, 3000));

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, bill);
    // The button stays down until the long press has taken effect. Releasing it sooner would make
    // this a tap and open the bill's sheet again.
    ASSERT_TRUE(pumpUntil([] { return billBatchProvider().state().isSelectionMode(); }, 3000));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, bill);
    pumpEvents(10);
    EXPECT_EQ(billBatchProvider().state().selectedCount(), 1);
    EXPECT_EQ(nav->top()->name(), Routes::kDebtAssetDetail) << "the long press opened nothing";
}

// Records of one reimbursement pack fold into one row: with two or more it
// opens the pack's page, with one it acts as that record.
TEST_F(AssetDetailPageTest, PackRowsOpenThePackPageOrActAsTheirOneRecord)
{
    registerAppRoutes();
    // Turns an ordinary bill into a reimbursement record of the given pack; the pack id is what
    // makes records fold together.
    const auto record = [this](qint64 id, qint64 pack, qint64 time) {
        Bill b = billOf(id, 7, 10, time);
        b.type = Bill::BaoxiaoRecord;
        b.packId = pack;
        return b;
    };
    store(record(1, 91, 1700000000));
    store(record(2, 91, 1700000000));
    // Within the first (open) month: later months start folded.
    store(record(3, 92, 1699990000));
    AbsAssetDetailPage *page = open();
    QListView *view = page->listView();
    ASSERT_NE(view, nullptr);
    // A fatal failure inside a helper ends only that helper. The wrapper stops the test as well,
    // so the second tap does not start from a page that the first one failed to leave.
    ASSERT_NO_FATAL_FAILURE(tapPackRow(view, nav, 91, "BaoxiaoPackDetailPage", "AssetDetailPage"));
    ASSERT_NO_FATAL_FAILURE(tapPackRow(view, nav, 92, "BillPreviewSheetV2", "AssetDetailPage"));
}

} // namespace

namespace {
// Adds two cards under one credit limit to the page fixture and a way to read the cells of the
// header.
class SharedLimitDetailTest : public AssetDetailPageTest {
protected:
    // Card 3 owns a limit of 1000 that card 4 shares.
    void storeCards(double ownerMoney, double memberMoney)
    {
        for (auto [id, money, share] : { std::tuple { 3, ownerMoney, std::optional<qint64>() },
                 std::tuple { 4, memberMoney, std::optional<qint64>(3) } }) {
            Asset a(uid);
            a.assetId = id;
            a.name = QStringLiteral("Card%1").arg(id);
            a.icon = QString();
            a.type = Asset::typeCredit;
            a.money = money;
            CreditInfo c;
            // The member card has no limit of its own and points to the owner through shareid. A
            // page that looked at the card alone would show "not set".
            c.limit = share ? std::nullopt : std::optional<double>(1000);
            c.shareid = share;
            c.statedate = 5;
            a.creditInfo = c;
            ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));
        }
    }
    // Joins the texts of all labels in one header cell, so callers search it with contains. A cell
    // that does not exist yet gives an empty string, which lets the function be polled while the
    // page is still loading.
    QString cell(AbsAssetDetailPage *page, int i) const
    {
        const auto *w = page->findChild<QWidget *>(QStringLiteral("asset_detail_cell_%1").arg(i));
        if (!w)
            return QString();
        QStringList texts;
        for (const QLabel *l : w->findChildren<QLabel *>())
            texts << l->text();
        return texts.join(QLatin1Char('|'));
    }
};

TEST_F(SharedLimitDetailTest, ACardOpenedByIdShowsItsGroupsLimitAndFollowsABillOnTheOwner)
{
    registerAppRoutes();
    // The debts add up to 300 across the group, so 1000 - 300 = 700 is available on either card.
    storeCards(-100, -200);
    // The bill sheet's account row names the card by id only.
    NamedRoutes::push(Routes::kAssetDetail, { { QStringLiteral("id"), QStringLiteral("4") } }, nav);
    AbsAssetDetailPage *page = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Looked up again on each try, because a page opened by id may not exist until the
            // account has been read.
            page = nav->findChild<CreditAssetDetailPage *>();
            return page && cell(page, 0).contains(formatMoney(1000.0));
        },
        3000))
        << cell(page, 0).toStdString();
    EXPECT_TRUE(cell(page, 1).contains(formatMoney(700.0))) << cell(page, 1).toStdString();

    // A bill saved on the owner card moves the group's available credit.
    BillSaveRequest save;
    save.bill = billOf(50, 3, 50);
    // The saved bill takes the owner from -100 to -150. With the member's -200 that leaves 1000 -
    // 350 = 650.
    save.changes = { { 3, -50 } };
    save.baseCurrency = QStringLiteral("CNY");
    const std::vector<Asset> written = awaitTask(BillEntryDao().saveWithBalances(save));
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(written.size(), 1u);
    // The event carries card 3 while the open page shows card 4, so the page has to react to a
    // change of another card in its group.
    eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(written.front()));
    EXPECT_TRUE(pumpUntil([&] { return cell(page, 1).contains(formatMoney(650.0)); }, 3000))
        << cell(page, 1).toStdString();
    EXPECT_TRUE(cell(page, 0).contains(formatMoney(1000.0))) << "not \"Not set\"";

    // The owner's own page counts the whole group, not its balance alone.
    auto *owner = new CreditAssetDetailPage(awaitTask(AssetDao().findById(3)).value());
    nav->pushPage(owner, Routes::kAssetDetail);
    // The owner's balance alone would give 1000 - 150 = 850; 650 shows that the member's debt is
    // counted too.
    EXPECT_TRUE(pumpUntil([&] { return cell(owner, 1).contains(formatMoney(650.0)); }, 3000))
        << cell(owner, 1).toStdString();
}
// A new balance typed into the account's form from its page: each answer
// of the adjustment page goes to the server with the account, in a narrow
// and a wide window, and the page shows the new balance; a refused save
// keeps the form and says so.
TEST_F(AssetDetailPageTest, ABalanceEditedFromThePageReachesTheServerAfterTheAdjustmentAnswer)
{
    registerAppRoutes();
    enum class Answer { generate, notGenerate, refused };
    // The cases run on one stored account, and each typed value differs from the balance it meets:
    // 100 becomes 150, then 80, stays at 80 after the refused 60, then becomes 175 and 90. An
    // equal value would leave no difference to ask about.
    struct Case {
        const char *name;
        int width;
        Answer answer;
        const char *typed;
    } cases[] = {
        { "generate", 420, Answer::generate, "150" },
        { "do not generate", 420, Answer::notGenerate, "80" },
        { "refused", 420, Answer::refused, "60" },
        { "generate in a wide window", 1280, Answer::generate, "175" },
        { "do not generate in a wide window", 1280, Answer::notGenerate, "90" },
    };
    cash.icon = QString();
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(cash)));
    for (const Case &c : cases) {
        // The navigator's geometry was set by hand and does not follow the host, so both are
        // resized.
        host->resize(c.width, 800);
        nav->setGeometry(0, 0, c.width, 800);
        // Read afresh in each case, since the one before may have changed the balance and open()
        // builds its page from this member.
        cash = awaitTask(AssetDao().findById(7)).value();
        const double before = cash.money;
        const double typed = QString::fromLatin1(c.typed).toDouble();
        // The server's log keeps growing over the cases, so the number so far is noted and exactly
        // one more request is expected.
        const qsizetype sent = server.requestsTo("/asset/submit").size();
        QPointer<AbsAssetDetailPage> page = open(false);
        auto *amount = page->findChild<QLabel *>(QStringLiteral("asset_detail_amount"));
        ASSERT_TRUE(amount) << c.name;
        const QString shownBefore = amount->text();
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("asset_detail_edit")), Qt::LeftButton);
        QPointer<SubmitAssetCommonWidget> form;
        // The form must have finished loading before anything is typed, or its own data could
        // overwrite the input.
        ASSERT_TRUE(
            pumpUntil([&] { return (form = visible<SubmitAssetCommonWidget>()) && form->loaded(); }, 5000))
            << c.name;
        auto *money = form->findChild<QLineEdit *>(QStringLiteral("asset_money_input"));
        ASSERT_TRUE(money) << c.name;
        money->setFocus();
        // Selects the old balance so that the typed digits replace it instead of being added to
        // it.
        money->selectAll();
        QTest::keyClicks(money, QString::fromLatin1(c.typed));
        // The fault is armed before the save is started. The toasts are cleared for a similar
        // reason: a message from an earlier case must not pass for this one's.
        if (c.answer == Answer::refused)
            peer->failNext("/asset/submit", ApiFault::EmptyMessage);
        toasts.clear();
        auto *save = form->findChild<ProcessButton *>(QStringLiteral("asset_save_button"));
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
        QPointer<AssetDiffPage> diff;
        ASSERT_TRUE(pumpUntil([&] { return bool(diff = visible<AssetDiffPage>()); }, 5000)) << c.name;
        // Declining the adjustment takes one more confirmation. The refused case answers yes, so
        // it goes through the other branch.
        if (c.answer == Answer::notGenerate) {
            QTest::mouseClick(diff->findChild<QWidget *>(QStringLiteral("asset_diff_no")), Qt::LeftButton);
            QPointer<QWidget> confirm;
            ASSERT_TRUE(pumpUntil(
                [&] {
                    return bool(confirm = nav->findChild<QWidget *>(QStringLiteral("confirm_delete_button")));
                },
                5000))
                << c.name;
            QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
        } else {
            QTest::mouseClick(diff->findChild<QWidget *>(QStringLiteral("asset_diff_yes")), Qt::LeftButton);
        }
        ASSERT_TRUE(pumpUntil([&] { return server.requestsTo("/asset/submit").size() == sent + 1; }, 5000))
            << c.name << ": the save reaches the server";
        if (c.answer == Answer::refused) {
            // The request is logged before its answer has been handled, so the end of the saving
            // state is awaited before the form is judged.
            ASSERT_TRUE(pumpUntil([&] { return form && !form->isSaving(); }, 5000)) << c.name;
            EXPECT_TRUE(form->isVisible()) << c.name << ": the form stays for another try";
            EXPECT_FALSE(toasts.isEmpty()) << c.name << ": the failure is told";
            EXPECT_DOUBLE_EQ(awaitTask(AssetDao().findById(7))->money, before) << c.name;
            EXPECT_EQ(amount->text(), shownBefore) << c.name;
            // Closes the form that was kept open, so the next case does not find it still showing.
            nav->pop();
            ASSERT_TRUE(pumpUntil([&] { return !form; }, 5000)) << c.name;
        } else {
            ASSERT_TRUE(pumpUntil([&] { return !form; }, 5000)) << c.name << ": the form closes";
            const PeerRequest request = last("asset/submit");
            // The field is sent just when the user chose to generate an adjustment; its absence
            // tells the server side of the other answer.
            EXPECT_EQ(
                fieldNames(request).contains(QStringLiteral("diffparams")), c.answer == Answer::generate)
                << c.name;
            EXPECT_DOUBLE_EQ(awaitTask(AssetDao().findById(7))->money, typed) << c.name;
            EXPECT_TRUE(pumpUntil([&] { return page && amount->text() != shownBefore; }, 5000))
                << c.name << ": the page shows the new balance";
            EXPECT_TRUE(amount->text().contains(formatMoney(typed)))
                << c.name << amount->text().toStdString();
        }
    }
}

// Deleting the account from its page: after the warning and the typed code
// the server is asked and the account leaves the device.
TEST_F(AssetDetailPageTest, AnAccountDeletedFromItsPageGoesAfterTheWarningAndTheCode)
{
    registerAppRoutes();
    cash.icon = QString();
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(cash)));
    // The account is given to the server's data as well as to the local table, so there is
    // something to delete on both sides.
    peer->putItem(uid, "assets", cash.toJson());
    QPointer<AbsAssetDetailPage> page = open(false);
    // Waits until the named widget is on screen and clicks its centre. It returns false on a
    // timeout instead of asserting, so the caller's own assertion stops the test at the step that
    // failed.
    const auto tapNamed = [this](const char *name) {
        QPointer<QWidget> w;
        if (!pumpUntil([&] { return bool(w = visibleNamed(name)); }, 5000))
            return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return true;
    };
    ASSERT_TRUE(tapNamed("asset_detail_setting"));
    ASSERT_TRUE(tapNamed("asset_info_delete"));
    ASSERT_TRUE(tapNamed("confirm_delete_button")) << "the warning";
    QPointer<QLabel> prompt;
    ASSERT_TRUE(pumpUntil(
        [&] { return bool(prompt = nav->findChild<QLabel *>(QStringLiteral("confirm_code_prompt"))); },
        5000));
    // The field is searched for from the prompt's window, so an input elsewhere in another window
    // is not picked up.
    auto *field = prompt->window()->findChild<QLineEdit *>(QStringLiteral("dv_input_v2_field"));
    ASSERT_TRUE(field);
    // The code to type is the last four characters of the prompt, so the test reads it from there
    // as a user would.
    QTest::keyClicks(field, prompt->text().right(4));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return server.requestsTo("/asset/delete").size() == 1; }, 5000));
    // Polled, because the local row may go only after the server's answer has been handled, a
    // little later than the request is logged.
    EXPECT_TRUE(pumpUntil([] { return !awaitTask(AssetDao().findById(7)); }, 5000));
}

} // namespace
