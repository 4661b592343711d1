#include "../home_book_fixture.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/startup/service_wiring.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "peer/sync_peer.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/base/dv_tappable.h"
#include "ui/batch/bill_batch_operation_panel.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QListView>
#include <QTest>

namespace {

// The desktop home over a scratch database: a signed-in user whose current
// book is book 7, in Berlin time on 14 March 2024.
class HomePageForPCTest : public HomeBookFixture {
protected:
    void SetUp() override
    {
        HomeBookFixture::SetUp();
        holdBook(7);
        putMarchBills();
    }
    void TearDown() override
    {
        page.reset();
        pumpEvents(5);
        HomeBookFixture::TearDown();
    }

    void open()
    {
        page = std::make_unique<HomePageForPC>(false);
        page->resize(1400, 800);
        page->show();
        awaitTask(page->autoRefresh());
    }
    QList<qint64> shownIds() const { return billIds(page->billList()->model()); }

    std::unique_ptr<HomePageForPC> page;
};

TEST_F(HomePageForPCTest, ShowsTheCurrentBooksPeriodGroupedByDayWithItsTotals)
{
    open();
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 2, 1 }));
    const BillListModel *m = page->billList()->model();
    ASSERT_EQ(m->rowCount(), 5); // two day headers, three bills
    EXPECT_TRUE(m->rowAt(0).isGroup());
    EXPECT_TRUE(m->rowAt(2).isGroup());
    EXPECT_FALSE(page->billList()->emptyLabel()->isVisibleTo(page.get()));

    const HeaderPreview totals = page->totals()->preview();
    EXPECT_EQ(totals.top.amount, QStringLiteral("2487.63")); // balance
    EXPECT_EQ(totals.first.amount, QStringLiteral("2500.00"));
    EXPECT_EQ(totals.second.amount, QStringLiteral("12.37"));
}

// Until the period's first load arrives the home shows that it is loading:
// no "No bill data", no zero totals.
TEST_F(HomePageForPCTest, ShowsALoadingStateUntilThePeriodArrives)
{
    page = std::make_unique<HomePageForPC>(false);
    page->resize(1400, 800);
    page->show();
    const MainBillListForPC *list = page->billList();
    EXPECT_TRUE(list->loadingIndicator()->isVisibleTo(page.get()));
    EXPECT_FALSE(list->emptyLabel()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->totals()->loading());
    EXPECT_TRUE(page->totals()->accessibleName().isEmpty());

    awaitTask(page->autoRefresh());
    EXPECT_FALSE(list->loadingIndicator()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->totals()->loading());
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 2, 1 }));

    // A month without bills, once read, says so.
    homeTimeProvider().set(DateFilter::create(2023, 6));
    waitUntil([&] { return list->emptyLabel()->isVisibleTo(page.get()); });
    EXPECT_FALSE(list->loadingIndicator()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->totals()->loading());
}

// A month longer than a page lays out a page of rows; more come as it
// scrolls, and a day further down is still reached.
TEST_F(HomePageForPCTest, ALongMonthShowsAPageOfRowsAndStillReachesEveryDay)
{
    qint64 id = 100;
    for (int day = 4; day <= 13; ++day)
        for (int i = 0; i < 30; ++i)
            putBill(++id, 7, localSeconds(2024, 3, day, 8, i), 1);
    open();
    BillListModel *m = page->billList()->model();
    EXPECT_EQ(m->rowCount(), MainBillListForPC::kPageRows);
    EXPECT_EQ(m->totalRows(), 303 + 11); // bills, and a header for each of 11 days
    // The 5th's header comes after the first page.
    page->billList()->scrollToDay(2024, 3, 5);
    const std::optional<int> fifth = m->list().getGroupIndex(localSeconds(2024, 3, 5));
    ASSERT_TRUE(fifth);
    EXPECT_GT(*fifth, MainBillListForPC::kPageRows);
    EXPECT_GT(m->rowCount(), *fifth);
    QListView *view = page->billList()->view();
    waitUntil([&] { return view->indexAt(QPoint(10, 2)).row() == *fifth; });
    EXPECT_EQ(view->indexAt(QPoint(10, 2)).row(), *fifth);
}

TEST_F(HomePageForPCTest, AnEditedBillLeavesOrEntersTheShownBookAndPeriod)
{
    open();
    struct Step {
        const char *what;
        qint64 id;
        qint64 book;
        qint64 time;
        QList<qint64> want;
    };
    const Step steps[] = {
        { "moved to another book", 1, 8, localSeconds(2024, 3, 2, 9), { 3, 2 } },
        { "moved to last month", 2, 7, localSeconds(2024, 2, 2, 9), { 3 } },
        { "moved in from last month", 4, 7, localSeconds(2024, 3, 12, 9), { 4, 3 } },
        { "moved in from another book", 5, 7, localSeconds(2024, 3, 1, 9), { 4, 3, 5 } },
    };
    for (const Step &s : steps) {
        std::optional<Bill> b = awaitTask(BillDao().findById(s.id, false, false));
        ASSERT_TRUE(b) << s.what;
        b->bookId = s.book;
        b->time = s.time;
        awaitTask(BillDao().insertOrReplace(*b));
        eventBus().sendEvent(QStringLiteral("bill.edit"), QVariant::fromValue(*b));
        waitUntil([&] { return shownIds() == s.want; });
        EXPECT_EQ(shownIds(), s.want) << s.what;
    }
    EXPECT_EQ(page->totals()->preview().second.amount, QStringLiteral("100.00"));
}

TEST_F(HomePageForPCTest, PeriodAndBookChangesReloadAndTheLatestWins)
{
    open();
    // Two period changes in a row: only the second one's bills stay.
    homeTimeProvider().set(DateFilter::create(2024, 1));
    homeTimeProvider().set(DateFilter::create(2024, 2));
    waitUntil([&] { return homeDataProvider().value()->dateFilter.month == 2; });
    pumpEvents(50);
    EXPECT_EQ(shownIds(), (QList<qint64> { 4 }));
    EXPECT_EQ(homeDataProvider().value()->dateFilter.month, 2);

    // A switch of book resets the period to the new book's default.
    holdBook(8);
    waitUntil([&] { return shownIds() == QList<qint64> { 5 }; });
    EXPECT_EQ(shownIds(), (QList<qint64> { 5 }));
    EXPECT_EQ(homeDataProvider().value()->dateFilter.month, 3);

    // A load for the old book still under way when the book changes never shows.
    auto old = page->autoRefresh();
    holdBook(7);
    awaitTask(std::move(old));
    waitUntil([&] { return shownIds() == QList<qint64> { 3, 2, 1 }; });
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 2, 1 }));
}

TEST_F(HomePageForPCTest, EmptyPeriodShowsTheHintAndYearPeriodsShowFullDates)
{
    open();
    homeTimeProvider().set(DateFilter::create(2023, 5));
    waitUntil([&] { return homeDataProvider().value()->dateFilter.month == 5; });
    EXPECT_TRUE(page->billList()->emptyLabel()->isVisibleTo(page.get()));
    EXPECT_EQ(page->billList()->model()->rowCount(), 0);
    EXPECT_EQ(page->totals()->preview().top.amount, QStringLiteral("0.00"));

    homeTimeProvider().set(DateFilter::newYearFilter(2024));
    waitUntil([&] { return homeDataProvider().value()->dateFilter.isYearFilter(); });
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 2, 1, 4 }));
    EXPECT_TRUE(page->billList()->model()->rowOptions().fullDate);
    EXPECT_EQ(page->totals()->preview().top.label, S::annual_balance());
}

TEST_F(HomePageForPCTest, ReloadAfterASyncStartsNoSecondSync)
{
    // The first load starts the sync: this user never synchronised.
    SyncPeer sync(server, *peer);
    open();
    ASSERT_EQ(page->syncStarts(), 1);
    ASSERT_FALSE(DataSyncerV2::instance().needAutoRefreshByTime());
    putBill(6, 7, localSeconds(2024, 3, 13, 8), 1);
    eventBus().sendEvent(QStringLiteral("bill.on_sync_success"));
    waitUntil([&] { return shownIds().contains(6); });
    EXPECT_EQ(shownIds(), (QList<qint64> { 6, 3, 2, 1 }));
    EXPECT_EQ(page->syncStarts(), 1);
}

TEST_F(HomePageForPCTest, ContentSplitsFiveToFourOnlyOnBroadLandscapeWindows)
{
    const struct {
        QSizeF window;
        int list;
    } cases[] = {
        { { 940, 665 }, 4 }, // a broad screen held in landscape
        { { 665, 940 }, 3 }, // the same screen upright
        { { 1400, 800 }, 3 }, // an ordinary desktop window
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HomePageForPC::contentFlex(c.window).first, 5);
        EXPECT_EQ(HomePageForPC::contentFlex(c.window).second, c.list)
            << c.window.width() << "x" << c.window.height();
    }
}

TEST_F(HomePageForPCTest, GroupHeaderOpensTheEntryOnThatDayAtTheCurrentTime)
{
    // The newest bill of the day at 10:00; now is 12:00 on another day.
    const qint64 t = MainBillListForPC::entryTimeForGroup(localSeconds(2024, 3, 2, 10));
    EXPECT_EQ(t, localSeconds(2024, 3, 2, 12));
}

} // namespace

// The wide home's select all always selects every listed bill and never
// ends the selection, however often it is pressed.
TEST_F(HomePageForPCTest, SelectAllOnTheWideListSelectsEveryBillAndKeepsSelecting)
{
    open();
    const BillListModel *m = page->billList()->model();
    ASSERT_EQ(m->rowCount(), 5);
    billBatchProvider().enterSelectionMode(*m->rowAt(1).bill);
    BillBatchOperationPanel *panel = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            return (panel = page->findChild<BillBatchOperationPanel *>()) && panel->isVisibleTo(page.get());
        },
        3000));
    for (int press = 0; press < 2; ++press) {
        panel->action(QStringLiteral("batch_select_all"))->click();
        pumpEvents(10);
        EXPECT_TRUE(billBatchProvider().state().isSelectionMode()) << press;
        EXPECT_EQ(billBatchProvider().state().selectedCount(), 3) << press;
    }
    billBatchProvider().exitSelectionMode();
}
