/*
 * Drives a batch-aware bill list with mouse events, direct hook calls and page navigation, and
 * reads each result from two places: the selection state and the row data the view paints from.
 * Bills pass from the model through the batch rows proxy, where a row gains its check prefix and
 * tick. The selection state sits behind a global accessor rather than in the fixture, so it is
 * reset before the widgets are built and again on the way out. The hook is made last, once the
 * view has its proxy and delegate.
 */
#include "core/routes/route_names.h"
#include "ui/batch/bill_batch_list_hook.h"

#include "../billpreview/bill_preview_fixture.h"
#include "bean/billlist/range_bill_list_day.h"
#include "core/batch/bill_batch_notifier.h"
#include "ui/batch/bill_batch_route_observer.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/overlay.h"

#include <QListView>
#include <QSignalSpy>

namespace {

// A grouped bill list behind the batch rows proxy, as a host list adopts it.
class BillBatchListHookTest : public BillPreviewFixture {
protected:
    void SetUp() override
    {
        BillPreviewFixture::SetUp();
        billBatchProvider().resetForTest();
        model = new BillListModel(std::make_unique<RangeBillListDay>(false), home);
        proxy = new BillBatchRowsProxy(home);
        proxy->setSourceModel(model);
        view = new QListView(home);
        view->setModel(proxy);
        view->setItemDelegate(new BillListDelegate(view));
        view->setGeometry(0, 0, 800, 600);
        view->show();
        hook = new BillBatchListHook(view);
        // Two days: 1 and 2 on the later day, 3 on the earlier one.
        Bill b1 = bill(1);
        b1.time = 1700100000;
        Bill b2 = bill(2);
        b2.time = 1700099000;
        Bill b3 = bill(3);
        // Bills 1 and 2 are 1000 seconds apart; this one is 272800 seconds before bill 1, just
        // over three days, so it gets its own day group in any time zone.
        b3.time = 1700000000 - 86400 * 2;
        model->refresh({ b1, b2, b3 });
    }
    void TearDown() override
    {
        billBatchProvider().resetForTest();
        BillPreviewFixture::TearDown();
    }
    // Skips group rows even if their id matches, so clicks and tick checks land on a bill. With no
    // match the index is invalid.
    QModelIndex rowOf(qint64 id) const
    {
        for (int r = 0; r < proxy->rowCount(); ++r)
            if (proxy->index(r, 0).data(BillListModel::BillIdRole).toLongLong() == id
                && !proxy->index(r, 0).data(BillListModel::IsGroupRole).toBool())
                return proxy->index(r, 0);
        return {};
    }
    BillRowData dataOf(qint64 id) const
    {
        return rowOf(id).data(BillListModel::RowRole).value<BillRowData>();
    }
    void click(qint64 id)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(rowOf(id)).center());
    }
    const BillBatchState &state() const { return billBatchProvider().state(); }

    BillListModel *model = nullptr;
    BillBatchRowsProxy *proxy = nullptr;
    QListView *view = nullptr;
    BillBatchListHook *hook = nullptr;
};

TEST_F(BillBatchListHookTest, ALongPressStartsTheSelectionAndTapsThenToggleRowsInsteadOfOpeningThem)
{
    // The view's clicked signal stands for opening a row, so a count of 0 means the tap went no
    // further than the selection.
    QSignalSpy opens(view, &QListView::clicked);
    EXPECT_NE(dataOf(1).prefix, BillRowPrefix::Check) << "outside selection rows are as they were";

    // Held on row 2 for the long press.
    const QPoint at = view->visualRect(rowOf(2)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    // Held until the long press took effect: a loaded machine fires the
    // timer late.
    ASSERT_TRUE(pumpUntil([&] { return state().isSelectionMode(); }, 10000));
    // Releasing on the pressed row would normally complete a click, which is why the count of
    // opens is checked after it.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(state().isSelectionMode());
    EXPECT_EQ(state().selectedCount(), 1);
    EXPECT_EQ(opens.count(), 0) << "the long press does not open the row";
    EXPECT_EQ(dataOf(2).prefix, BillRowPrefix::Check);
    EXPECT_TRUE(dataOf(2).checked);
    EXPECT_FALSE(dataOf(1).checked);
    EXPECT_TRUE(dataOf(1).mainListBatch);

    click(1);
    EXPECT_TRUE(dataOf(1).checked);
    EXPECT_EQ(state().selectedCount(), 2);
    // Both bills are ticked here, so these two taps take the count from 2 to 1 to 0.
    click(2);
    click(1);
    EXPECT_FALSE(state().isSelectionMode()) << "the last tick gone ends the selection";
    EXPECT_EQ(opens.count(), 0) << "rows never opened while selecting";
    EXPECT_NE(dataOf(1).prefix, BillRowPrefix::Check);
    click(1);
    EXPECT_EQ(opens.count(), 1) << "outside selection a tap opens the row again";
}

TEST_F(BillBatchListHookTest, SelectAllTogglesOnMostHostsAndOnlySelectsOnTheWideHome)
{
    // Three bills in two day groups give 3: the group rows are not counted.
    EXPECT_EQ(hook->selectableCount(), 3);
    hook->longPress(rowOf(3));
    hook->onSelectAll();
    EXPECT_EQ(state().selectedCount(), 3);
    EXPECT_TRUE(hook->allSelected());
    // With false the call does not toggle: all 3 are already ticked and stay ticked.
    hook->onSelectAll(false);
    EXPECT_TRUE(state().isSelectionMode()) << "the wide home selects everything again";
    EXPECT_EQ(state().selectedCount(), 3);
    hook->onSelectAll();
    EXPECT_FALSE(state().isSelectionMode()) << "everything selected: select all ends it";

    // An empty host list: select all ends the selection.
    model->refresh({});
    billBatchProvider().enterSelectionMode(bill(9));
    EXPECT_EQ(hook->selectableCount(), 0);
    hook->onSelectAll();
    EXPECT_FALSE(state().isSelectionMode());
}

TEST_F(BillBatchListHookTest, PageChangesEndTheSelectionButPopupsAndTheBatchModifyPageKeepIt)
{
    BillBatchRouteObserver observer;
    nav->addObserver(&observer);
    billBatchProvider().selectAll({ bill(1), bill(2) });

    pushOverlay(home, OverlayKind::Sheet, new QWidget());
    pushOverlay(home, OverlayKind::Dialog, new QWidget());
    nav->pop();
    nav->pop();
    EXPECT_TRUE(state().isSelectionMode()) << "dialogs and sheets, opened and closed";

    // This push and the later one differ in the route name, and the name is what keeps the
    // selection alive here.
    nav->pushPage(new QWidget(), Routes::kBatchModify);
    nav->pop();
    EXPECT_TRUE(state().isSelectionMode()) << "the batch modify page, opened and closed";
    EXPECT_EQ(state().selectedCount(), 2);

    // The delete page is an ordinary page: the selection is gone once it opens.
    nav->pushPage(new QWidget());
    EXPECT_FALSE(state().isSelectionMode());

    // Closing the page that holds the list ends it too.
    billBatchProvider().enterSelectionMode(bill(1));
    nav->pop();
    EXPECT_FALSE(state().isSelectionMode());
    // The observer lives on this test's stack while the navigator belongs to the fixture, so it is
    // detached before it goes out of scope.
    nav->removeObserver(&observer);
}

} // namespace
