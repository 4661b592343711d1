/*
 * Resizes one window across the layout breakpoint and checks that the two home layouts hand over
 * the book, the period and the bill at the top of the list. Each switch destroys one list and
 * builds the other, so the widgets are looked up afresh after every resize and their loads are
 * awaited. The two helpers that read the top bill differ because the wide list scrolls by itself,
 * while the narrow one moves inside an outer scroll area.
 */
#include "../home_book_fixture.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_list_anchor.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/startup/service_wiring.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/base/animations.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/home/duties/home_page_duties.h"
#include "ui/home/home_page.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_mobile_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// This and the two coroutines below finish at once. They stand in for the start-up services, so
// the home page neither waits for them nor shows anything of theirs.
QCoro::Task<> nothingToDo()
{
    co_return;
}
QCoro::Task<std::optional<ConfigKitData>> noConfig()
{
    co_return std::nullopt;
}
QCoro::Task<> noConfigShown(QWidget *, ConfigKitData, bool)
{
    co_return;
}

// The home page in a window that the user resizes across the breakpoint:
// book 7 of a signed-in user holds 60 bills in February 2024, the period
// shown.
class HomeLayoutSwitchTest : public HomeBookFixture {
protected:
    void SetUp() override
    {
        HomeBookFixture::SetUp();
        Animations::setInstant(true);
        HomeSwitchProviders::resetForTest();
        LeftSideIndexProvider::resetForTest();
        HomeListAnchor::resetForTest();
        NamedRoutes::resetForTest();
        registerHomeMobileRoutes();
        HomePageDuties::ServiceHooks s;
        s.refreshClientConfigs = [] { return nothingToDo(); };
        s.pullConfigKit = [] { return noConfig(); };
        s.startSyncIfNeeded = [] { return nothingToDo(); };
        s.showUpgradeLog = [](QWidget *) {};
        s.showConfigKit
            = [](QWidget *c, ConfigKitData d, bool l) { return noConfigShown(c, std::move(d), l); };
        // The hooks have to be in place before a HomePage is created, as its start-up duties would
        // otherwise call the real services.
        HomePageDuties::setServiceHooksForTest(s);
        holdBook(8);
        holdBook(7);
        // The remainders keep each date valid: days run from 1 to 28 and hours from 8 to 17. Sixty
        // bills over 28 days give three on each of days 1 to 4 and two on each of the others.
        for (int i = 0; i < 60; ++i)
            putBill(1000 + i, 7, localSeconds(2024, 2, 1 + i % 28, 8 + i % 10), 1 + i);
        homeTimeProvider().set(DateFilter::create(2024, 2));
    }
    void TearDown() override
    {
        host.reset();
        pumpEvents(5);
        // The hooks are removed only after the page that could still call them is gone.
        HomePageDuties::setServiceHooksForTest(std::nullopt);
        HomeSwitchProviders::resetForTest();
        LeftSideIndexProvider::resetForTest();
        HomeListAnchor::resetForTest();
        NamedRoutes::resetForTest();
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        HomeBookFixture::TearDown();
    }

    // The navigator follows no layout, so it is resized together with the window. Deferred
    // deletions are carried out here as well, or the searches by type could still find the list of
    // the layout just left.
    void resize(QSize s)
    {
        host->resize(s);
        nav->setGeometry(QRect(QPoint(0, 0), s));
        pumpEvents(5);
        // The layout left behind goes at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pumpEvents(2);
    }
    // Day headers are not counted, and a null model counts as 0.
    static int billRows(const BillListModel *m)
    {
        int n = 0;
        for (int r = 0; m && r < m->rowCount(); ++r)
            n += m->rowAt(r).bill ? 1 : 0;
        return n;
    }
    // Null while the narrow layout is shown, so a wait has to test the pointer before using it.
    // The same holds for billTab() in the wide layout.
    MainBillListForPC *wideList() const { return host->findChild<MainBillListForPC *>(); }
    HomeBillSubPageV2 *billTab() const { return host->findChild<HomeBillSubPageV2 *>(); }
    // The bill in the row at the top of the shown list.
    qint64 wideTopBill() const
    {
        // Probes two pixels below the viewport's top edge, which hits the row there even when it
        // starts exactly at the edge. The result is -1 when that row is a day header.
        QListView *v = wideList()->view();
        const QModelIndex at = v->indexAt(QPoint(v->viewport()->width() / 2, 2));
        const BillListRow &row = wideList()->model()->rowAt(at.row());
        return row.bill ? row.bill->id : -1;
    }
    qint64 narrowTopBill() const
    {
        HomeBillSubPageV2 *tab = billTab();
        // Turns the outer scroll position into a position in the list. With the list starting at
        // 300 and the bar at 500, the probe is at 202. While the head cards still fill the top,
        // the value is negative, no row is hit and the result is -1.
        const int y = tab->scrollArea()->verticalScrollBar()->value() - tab->listView()->y() + 2;
        const QModelIndex at = tab->listView()->indexAt(QPoint(tab->listView()->width() / 2, y));
        if (!at.isValid())
            return -1;
        const BillListRow &row = tab->model()->rowAt(at.row());
        return row.bill ? row.bill->id : -1;
    }
    // Some bill row well down the list (row `n` of the model).
    static qint64 billAtRow(const BillListModel *m, int n, int *row)
    {
        // Row n can be a day header, so the search runs downwards to the first bill. The row
        // output is written only when one is found.
        for (int r = n; r < m->rowCount(); ++r)
            if (m->rowAt(r).bill) {
                *row = r;
                return m->rowAt(r).bill->id;
            }
        return -1;
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
};

TEST_F(HomeLayoutSwitchTest, ResizingAcrossTheBreakpointKeepsBookPeriodAndPlace)
{
    host = std::make_unique<QWidget>();
    nav = new Navigator(host.get());
    // The size is set before the page exists, so its first layout is already the wide one.
    resize({ 1400, 800 });
    auto *home = new HomePage();
    nav->pushPage(home, QStringLiteral("/"));
    host->show();
    pumpEvents(5);
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Desktop);
    waitUntil([&] { return wideList() && billRows(wideList()->model()) == 60; });
    ASSERT_EQ(billRows(wideList()->model()), 60);
    pumpEvents(5);

    // The user scrolls the wide list down to a bill.
    int row = -1;
    const qint64 first = billAtRow(wideList()->model(), 30, &row);
    QListView *v = wideList()->view();
    v->scrollTo(v->model()->index(row, 0), QAbstractItemView::PositionAtTop);
    pumpEvents(2);
    // Confirms the starting point, as the comparison after the switch means nothing if the scroll
    // did not land on this bill.
    ASSERT_EQ(wideTopBill(), first);

    // Narrow: the bill tab opens on the same book, period and bill.
    resize({ 420, 760 });
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Mobile);
    EXPECT_FALSE(wideList());
    // The tab is built and loaded over several event rounds, so the wait checks that it exists,
    // has loaded and holds all 60 bills, in that order.
    waitUntil([&] { return billTab() && billTab()->loaded() && billRows(billTab()->model()) == 60; });
    ASSERT_TRUE(billTab());
    pumpEvents(5);
    EXPECT_EQ(billTab()->monthData().dateFilter.month, 2);
    EXPECT_EQ(bookManager().getCurrentBookId(), 7);
    EXPECT_EQ(narrowTopBill(), first);

    // It scrolls on there; back to wide, the wide list follows.
    int narrowRow = -1;
    const qint64 second = billAtRow(billTab()->model(), 50, &narrowRow);
    QScrollBar *bar = billTab()->scrollArea()->verticalScrollBar();
    // The reverse of narrowTopBill(): the list's offset plus the row's top is the bar value that
    // puts the row at the upper edge. An offset of 300 and a row at 2000 give 2300, and the probe
    // then reads 2002, inside that row.
    bar->setValue(billTab()->listView()->y()
        + billTab()->listView()->visualRect(billTab()->listView()->model()->index(narrowRow, 0)).top());
    pumpEvents(2);
    ASSERT_EQ(narrowTopBill(), second);
    resize({ 1400, 800 });
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Desktop);
    waitUntil([&] { return wideList() && billRows(wideList()->model()) == 60; });
    ASSERT_TRUE(wideList());
    pumpEvents(5);
    // The bill chosen in the narrow list must win over the older place of the first wide list.
    EXPECT_EQ(wideTopBill(), second);
    EXPECT_EQ(homeTimeProvider().value().month, 2);

    // Another period opens at its top.
    homeTimeProvider().set(DateFilter::create(2024, 3));
    // March has no bills in this book, so an empty list shows that the new period has loaded
    // before the layout changes.
    waitUntil([&] { return billRows(wideList()->model()) == 0; });
    resize({ 420, 760 });
    waitUntil([&] { return billTab() && billTab()->loaded(); });
    // The remembered bill belongs to February and must not move the list of another period.
    EXPECT_EQ(billTab()->scrollArea()->verticalScrollBar()->value(), 0);
}

} // namespace
