#include "app_flow_fixture.h"
#include "bean/budget/user_budget.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/eventbus/event_bus.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/user_budget_dao.h"
#include "peer/budget_peer.h"
#include "support/bill_rows.h"
#include "ui/common/manage_dialogs.h"
#include "ui/home/budget/budget_cards_for_pc.h"
#include "ui/home/budget/budget_category_list_table_widget.h"
#include "ui/home/budget/home_budget_widget_pc.h"
#include "ui/home/calendar/calendar_dash_board_daily.h"
#include "ui/home/calendar/dash_board_calendar_header_view.h"
#include "ui/home/calendar/main_bill_list_calendar.h"
#include "ui/home/dashboard/category_pie_chart_dash_board.h"
#include "ui/home/dashboard/daily_bar_chart_dash_board.h"
#include "ui/home/dashboard/dashboard_summary_widget.h"
#include "ui/home/home_page.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/statistics/charts/period_bar_view.h"

#include <QPointer>

namespace {

// The app in a desktop window: a signed-in user whose book holds bills of
// this month and a month budget.
class WideHomeDashboardsTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        today = QDate::currentDate();
        // Bills on the 1st and today of this month; one of last month stays out.
        const QDate first(today.year(), today.month(), 1);
        putBill(1, localSeconds(first.year(), first.month(), 1, 9), 40, Bill::Spend);
        putBill(2, localSeconds(today.year(), today.month(), today.day(), 8), 12.5, Bill::Spend);
        putBill(3, localSeconds(today.year(), today.month(), today.day(), 9), 300, Bill::Income);
        const QDate before = first.addDays(-1);
        putBill(4, localSeconds(before.year(), before.month(), before.day(), 9), 999, Bill::Spend);
        const DateFilter month = DateFilter::create(today.year(), today.month());
        UserBudget full(
            kBook, 1, UserBudget::buildTypeByFilter(month), UserBudget::buildTypeInfo(month), uid, 500);
        full.budgetId = 50;
        full.createtimeInSec = 1700000000;
        std::vector<UserBudget> list { full };
        EXPECT_TRUE(awaitTask(UserBudgetDao().saveBudgetList(kBook, month, std::move(list))));
    }

    void putBill(qint64 id, qint64 time, double money, int type)
    {
        awaitTask(BillDao().insertOrReplace(billAt(id, uid, kBook, type, money, time, Bill::StatusSynced)));
    }
    void start() { startApp(QSize(1400, 800), heldAccount()); }
    HomePageForPC *desktopHome() const { return window->findChild<HomePageForPC *>(); }
    template<typename T> T *find() const { return desktopHome() ? desktopHome()->findChild<T *>() : nullptr; }

    QDate today;
};

TEST_F(WideHomeDashboardsTest, TheWideHomeShowsThePeriodsDashboardsCalendarAndBudget)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() && !homeDataProvider().value()->isEmpty(); }));

    // Held as QPointers: a period change may rebuild any of them, and the
    // checks after it find them again.
    // Summary tiles: this month's three bills only.
    QPointer<DashboardSummaryWidget> summary = find<DashboardSummaryWidget>();
    ASSERT_TRUE(summary);
    ASSERT_TRUE(waitFor([&] { return summary && summary->tile(0)->amount() == QStringLiteral("52.50"); }));
    EXPECT_EQ(summary->tile(1)->amount(), QStringLiteral("300.00"));
    EXPECT_EQ(summary->tile(2)->amount(), QStringLiteral("247.50"));

    // The daily bars cover the month's calendar days.
    QPointer<DailyBarChartDashBoard> bars = find<DailyBarChartDashBoard>();
    ASSERT_TRUE(bars && bars->chart());
    EXPECT_TRUE(bars->isVisibleTo(desktopHome()));
    EXPECT_EQ(int(bars->chart()->groups().size()), today.daysInMonth());

    // The pie is worked out from the same bills.
    QPointer<CategoryPieChartDashBoard> pie = find<CategoryPieChartDashBoard>();
    ASSERT_TRUE(pie);
    ASSERT_TRUE(waitFor([&] { return pie && pie->statistics().has_value(); }));
    EXPECT_DOUBLE_EQ(pie->statistics()->getTotalSpend(), 52.5);

    // The budget panel: the month's whole budget with what was spent.
    // Looked up again while waiting: the panel may be built anew when its read lands.
    QPointer<HomeBudgetWidgetPC> budget;
    ASSERT_TRUE(waitFor([&] {
        budget = find<HomeBudgetWidgetPC>();
        return budget && budget->findChild<BudgetCategoryListTableWidget *>() != nullptr
            && budget->findChild<BudgetCardForPC *>(QStringLiteral("budget_total_pc")) != nullptr;
    }));
    QPointer<BudgetCardForPC> total;
    ASSERT_TRUE(waitFor([&] {
        budget = find<HomeBudgetWidgetPC>();
        total = budget ? budget->findChild<BudgetCardForPC *>(QStringLiteral("budget_total_pc")) : nullptr;
        return total && total->items().size() == 3;
    }));
    EXPECT_EQ(total->items().at(0).value, QStringLiteral("52.50"));
    EXPECT_EQ(total->items().at(1).value, QStringLiteral("447.50"));
    const auto rows = budget->findChild<BudgetCategoryListTableWidget *>()->rows();
    ASSERT_EQ(rows.size(), 1u); // the total row
    EXPECT_TRUE(rows.front().total);

    // The month calendar: today highlighted, the two days with values.
    QPointer<MainBillListCalendar> calendar = desktopHome()->calendar();
    ASSERT_TRUE(calendar && calendar->daily());
    QPointer<CalendarDashBoardDaily> daily = calendar->daily();
    ASSERT_TRUE(
        waitFor([&] { return daily && daily->loadsFinished() > 0 && !daily->grid()->values().isEmpty(); }));
    EXPECT_EQ(daily->selectedDay(), today.day());
    EXPECT_DOUBLE_EQ(daily->grid()->values().value(1).totalSpend(), today.day() == 1 ? 52.5 : 40);
    EXPECT_DOUBLE_EQ(daily->grid()->values().value(today.day()).totalIncome(), 300);
    // A tap on today clears the highlight; the period stays.
    QTest::mouseClick(
        daily->grid(), Qt::LeftButton, {}, daily->grid()->cellRect(today.day()).center().toPoint());
    EXPECT_EQ(daily->selectedDay(), -1);

    // Forward: next month, without bills: no bar chart, zero tiles, no budget.
    QPointer<DashBoardCalendarHeaderView> header = daily->findChild<DashBoardCalendarHeaderView *>();
    ASSERT_TRUE(header);
    header->_onRight();
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    EXPECT_EQ(homeTimeProvider().value(), DateFilter::create(next.year(), next.month()));
    ASSERT_TRUE(waitFor([&] { return homeDataProvider().value()->dateFilter.month == next.month(); }));
    EXPECT_TRUE(waitFor([&] {
        DailyBarChartDashBoard *b = find<DailyBarChartDashBoard>();
        return !b || !b->isVisibleTo(desktopHome());
    }));
    EXPECT_TRUE(waitFor([&] {
        DashboardSummaryWidget *s = find<DashboardSummaryWidget>();
        return s && s->tile(0)->amount() == QStringLiteral("0.00");
    }));
    // The same calendar (its highlight kept) shows the new month.
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->daily(), daily.data());
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->selectedDay(), -1);
    EXPECT_TRUE(waitFor([&] {
        HomeBudgetWidgetPC *b = find<HomeBudgetWidgetPC>();
        return !b || !b->isVisibleTo(desktopHome());
    }));
}

// The budget panel follows bills that arrive by a sync and bills saved here.
TEST_F(WideHomeDashboardsTest, TheBudgetPanelFollowsASyncAndASave)
{
    // The server holds the month budget this device has: a reload after the
    // sync reads it from there.
    BudgetPeer budgets(*peer);
    const DateFilter month = DateFilter::create(today.year(), today.month());
    const QByteArray period = UserBudget::buildTypeInfo(month).value_or(QString()).toLatin1();
    budgets.put(uid, kBook, QString::fromLatin1(period),
        Json::array({ BudgetPeer::budget(50, kBook, 1, std::nullopt, 500, period.constData()) }));
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() && !homeDataProvider().value()->isEmpty(); }));
    // Looked up on every try: the panel is built anew when its read lands.
    const auto spent = [&] {
        auto *budget = find<HomeBudgetWidgetPC>();
        auto *total
            = budget ? budget->findChild<BudgetCardForPC *>(QStringLiteral("budget_total_pc")) : nullptr;
        return total && !total->items().isEmpty() ? total->items().at(0).value : QString();
    };
    ASSERT_TRUE(waitFor([&] { return spent() == QStringLiteral("52.50"); })) << spent().toStdString();
    ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }));

    const qint64 now = localSeconds(today.year(), today.month(), today.day(), 10);
    sync->putBill(uid, billAt(5, uid, kBook, Bill::Spend, 20, now, Bill::StatusSynced).toJson());
    // A sync the app started itself may be under way: the next one brings the bill.
    bool asked = false;
    ASSERT_TRUE(waitFor([&] {
        if (!asked && !DataSyncerV2::instance().isRunning()) {
            asked = true;
            fireAndForget(ignoringValue(DataSyncerV2::instance().startSync(true)), "test sync");
        }
        return spent() == QStringLiteral("72.50");
    })) << spent().toStdString();

    const Bill saved = billAt(6, uid, kBook, Bill::Spend, 7.5, now, Bill::StatusSynced);
    putBill(6, now, 7.5, Bill::Spend);
    eventBus().sendEvent(QStringLiteral("bill.add"), QVariant::fromValue(saved));
    ASSERT_TRUE(waitFor([&] { return spent() == QStringLiteral("80.00"); })) << spent().toStdString();
}

// After a move to another month the highlighted day is the day the list
// opens on, and a calendar built again for a resize keeps it.
TEST_F(WideHomeDashboardsTest, TheHighlightFollowsTheListedDayAfterAMonthChange)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() && !homeDataProvider().value()->isEmpty(); }));
    QPointer<MainBillListCalendar> calendar = desktopHome()->calendar();
    ASSERT_TRUE(calendar && calendar->daily());
    EXPECT_EQ(calendar->daily()->selectedDay(), today.day());

    // Back one month: its only bills are on its last day, at the list's top.
    const QDate before = QDate(today.year(), today.month(), 1).addDays(-1);
    auto *header = calendar->daily()->findChild<DashBoardCalendarHeaderView *>();
    ASSERT_TRUE(header);
    header->_onLeft();
    ASSERT_TRUE(waitFor([&] { return homeDataProvider().value()->dateFilter.month == before.month(); }));
    ASSERT_TRUE(waitFor([&] {
        return calendar && calendar->daily() && calendar->daily()->selectedDay() == before.day();
    })) << "highlighted "
        << (calendar && calendar->daily() ? calendar->daily()->selectedDay() : 0);
    auto *list = desktopHome()->findChild<MainBillListForPC *>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->topDay(), before);

    // A broad screen swaps in the compact entry; back at the desk the month
    // calendar shows the same highlighted day.
    window->resize(940, 665);
    ASSERT_TRUE(waitFor([&] {
        auto *c = desktopHome() ? desktopHome()->calendar() : nullptr;
        return c && c->compact();
    }));
    window->resize(1400, 800);
    ASSERT_TRUE(waitFor([&] {
        auto *c = desktopHome() ? desktopHome()->calendar() : nullptr;
        return c && c->daily() && c->daily()->isVisible();
    }));
    EXPECT_TRUE(waitFor([&] { return desktopHome()->calendar()->daily()->selectedDay() == before.day(); }))
        << "after the resize " << desktopHome()->calendar()->daily()->selectedDay();
}

} // namespace
