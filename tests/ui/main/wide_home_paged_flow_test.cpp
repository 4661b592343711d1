#include "app_flow_fixture.h"
#include "bean/billlist/bill_groups.h"
#include "common/time/local_date.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/eventbus/event_bus.h"
#include "core/home_page/home_page_data_loader.h"
#include "database/bill_dao.h"
#include "support/bill_rows.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/home_page_for_pc.h"

#include <QScrollBar>

namespace {

// The app in a desktop window over a month of more bills than the home
// holds at once (the bound lowered to fit a test).
class WideHomePagedFlowTest : public AppFlowFixture {
protected:
    static constexpr int kBills = 300;

    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        HomePageDataLoader::setPagedAboveForTest(50);
        // Bills of 0.01 to 3.00, spread over this month's days up to today,
        // a few to the same second.
        const QDate today = QDate::currentDate();
        std::vector<Bill> bills;
        for (int i = 1; i <= kBills; ++i) {
            const int day = 1 + (i * 7) % today.day();
            const qint64 t = localSeconds(today.year(), today.month(), day, 8 + i % 12, (i / 3) % 60);
            bills.push_back(billAt(i, uid, kBook, Bill::Spend, i / 100.0, t, Bill::StatusSynced));
        }
        expected = QList<Bill>(bills.begin(), bills.end());
        awaitTask(BillDao().saveAll(std::move(bills)));
        Bill::sortByTime(expected, true);
    }
    void TearDown() override
    {
        HomePageDataLoader::setPagedAboveForTest(HomePageDataLoader::kPagedAbove);
        AppFlowFixture::TearDown();
    }
    HomePageForPC *desktopHome() const { return window->findChild<HomePageForPC *>(); }

    QList<Bill> expected;
};

TEST_F(WideHomePagedFlowTest, ScrollingReadsEveryDayInOrderUnderTheMonthsTotalsAndASaveKeepsThePlace)
{
    startApp(QSize(1400, 800), heldAccount());
    ASSERT_TRUE(waitFor([&] { return desktopHome() && homeDataProvider().paged(); }));
    MainBillListForPC *list = desktopHome()->billList();
    ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() > 0; }));
    const qsizetype first = list->model()->list().bills().size();
    EXPECT_LT(first, kBills);
    // The totals are the month's, not those of the rows read so far.
    EXPECT_EQ(desktopHome()->totals()->preview().second.amount, QStringLiteral("451.50"));

    // The calendar's oldest day, not read yet: the list reads down to it.
    const QDate oldest = QDateTime::fromSecsSinceEpoch(expected.constLast().time).date();
    list->scrollToDay(oldest.year(), oldest.month(), oldest.day());
    ASSERT_TRUE(waitFor([&] { return !list->reading() && list->topDay() == oldest; }))
        << "read " << list->model()->list().bills().size();
    list->scrollToTop();

    // Each scroll to the bottom reads the next days, until there are none.
    for (int i = 0; i < 100 && list->model()->list().bills().size() < kBills; ++i) {
        QScrollBar *bar = list->view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        ASSERT_TRUE(waitFor([&] { return !list->reading(); }));
        // The rows read lay out before the next scroll to the bottom.
        list->view()->doItemsLayout();
    }
    QList<qint64> shown;
    for (const Bill &b : list->model()->list().bills())
        shown << b.id;
    QList<qint64> want;
    for (const Bill &b : expected)
        want << b.id;
    EXPECT_EQ(shown, want);
    // Each day's header sums what the month's figures hold for that day.
    const auto figures = homeDataProvider().figures();
    std::vector<std::pair<qint64, double>> headers;
    for (const BillListRow &row : list->model()->list().items())
        if (row.isGroup())
            headers.push_back({ static_cast<BillGroupDay *>(row.group)->time, row.group->getTotalSpend() });
    std::vector<std::pair<qint64, double>> days;
    for (const PeriodDaySums::Day &d : figures->days)
        days.push_back({ d.time, d.statSet.totalSpend() });
    EXPECT_EQ(headers, days);

    // A save reloads the period: the list reads down to where it was and
    // keeps its place.
    QScrollBar *bar = list->view()->verticalScrollBar();
    bar->setValue(bar->maximum() - 40);
    const int place = bar->value();
    const QDate today = QDate::currentDate();
    awaitTask(BillDao().insertOrReplace(billAt(kBills + 1, uid, kBook, Bill::Spend, 1,
        localSeconds(today.year(), today.month(), today.day(), 23, 59), Bill::StatusChanged)));
    eventBus().sendEvent(QStringLiteral("bill.edit"));
    ASSERT_TRUE(waitFor([&] {
        return homeDataProvider().figures()->bills == kBills + 1 && !list->reading()
            && list->model()->list().bills().size() == kBills + 1;
    })) << "read "
        << list->model()->list().bills().size();
    EXPECT_EQ(bar->value(), place);
    EXPECT_EQ(desktopHome()->totals()->preview().second.amount, QStringLiteral("452.50"));
    EXPECT_FALSE(list->model()->canFetchMore({}) && list->model()->rowCount() == list->model()->totalRows());
}

// Select all takes every bill of the period, the days not read yet too.
TEST_F(WideHomePagedFlowTest, SelectAllReadsTheUnreadDaysAndSelectsTheWholePeriod)
{
    startApp(QSize(1400, 800), heldAccount());
    ASSERT_TRUE(waitFor([&] { return desktopHome() && homeDataProvider().paged(); }));
    // Found again on each look: the home may build its list anew.
    auto list = [&] { return desktopHome() ? desktopHome()->billList() : nullptr; };
    ASSERT_TRUE(waitFor([&] { return list() && list()->model()->rowCount() > 0; }));
    ASSERT_LT(list()->model()->list().bills().size(), kBills);

    billBatchProvider().enterSelectionMode(list()->model()->list().bills().constFirst());
    list()->batchHook()->onSelectAll(false);
    EXPECT_TRUE(waitFor([&] { return billBatchProvider().state().selectedCount() == kBills; }))
        << "selected " << billBatchProvider().state().selectedCount();
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->model()->list().bills().size(), kBills);
    billBatchProvider().exitSelectionMode();
}

} // namespace
