#include "../../core/core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "bean/budget/user_budget.h"
#include "book/book_manager.h"
#include "core/configkit/config_kit.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/user_budget_dao.h"
#include "generated/l10n/s_base.h"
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
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/main/app_shell.h"
#include "ui/navigator/navigator.h"
#include "ui/statistics/charts/period_bar_view.h"
#include "ui/theme/theme_state.h"
#include "utils/local_date.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The app as it starts, through the shipped start-up wiring, over a scratch
// database and settings file: a signed-in user whose book holds bills of
// this month and a month budget.
class WideHomeDashboardsTest : public SyncFixture {
protected:
    static constexpr qint64 kBook = 7;

    void SetUp() override
    {
        SyncFixture::SetUp();
        Book book(kBook, uid);
        book.name = QStringLiteral("Daily");
        book.cover = QStringLiteral("-");
        awaitTask(BookDao().update(book));
        KV::saveUserInt(BookManager::kCurrentBookKey, kBook);
        KV::saveSysBool(upgradeLogShownKey(QString::fromLatin1(DeviceInfoCompat::kBuildNumber)), true);
        KV::saveSysString(QString::fromLatin1(ConfigKit::kCurUrlKey), server.baseUrl() + "/configkit.json");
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
    void TearDown() override
    {
        window.reset();
        pumpEvents(20);
        DataSyncerV2::instance().interrupt();
        AccountManager::resetForTest();
        BookManager::resetForTest();
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        LeftSideIndexProvider::resetForTest();
        WeeklyEntryStatNotifier::resetForTest();
        homeBudgetEnableProvider().resetForTest();
        ThemeState::instance().setThemeId(QString());
        S::load(AppLocale::of(QStringLiteral("en")));
        SyncFixture::TearDown();
    }

    void putBill(qint64 id, qint64 time, double money, int type)
    {
        Bill b;
        b.id = id;
        b.userid = uid;
        b.bookId = kBook;
        b.type = type;
        b.status = Bill::StatusSynced;
        b.time = time;
        b.money = money;
        b.createtime = time;
        b.updatetime = time;
        awaitTask(BillDao().insertOrReplace(b));
    }
    void start()
    {
        AppShellHooks h = AppShell::defaultHooks();
        const QString user = uid;
        const std::optional<QString> token = heldToken();
        h.init.readAccount = [user, token] {
            Json record = Json::object();
            record["id"] = user.toStdString();
            record["name"] = "Amy";
            AccountManager::instance().onPreLogin(record, token);
        };
        h.init.installProxyOverride = [] {};
        h.init.schedule = [](int, std::function<void()>) {};
        h.initCatcher = {};
        window.reset(awaitTask(AppShell::start(h, QSize(1400, 800)), 30000));
        ASSERT_TRUE(window);
        window->resize(1400, 800);
        pumpEvents(5);
        S::load(AppLocale::of(QStringLiteral("en")));
        QApplication::setActiveWindow(window.get());
    }
    bool waitFor(const std::function<bool()> &done, int ms = 8000)
    {
        for (int waited = 0; waited < ms && !done(); waited += 10)
            QTest::qWait(10);
        return done();
    }
    HomePageForPC *desktopHome() const { return window->findChild<HomePageForPC *>(); }
    template<typename T> T *find() const { return desktopHome() ? desktopHome()->findChild<T *>() : nullptr; }

    QDate today;
    std::unique_ptr<MainWindow> window;
};

TEST_F(WideHomeDashboardsTest, TheWideHomeShowsThePeriodsDashboardsCalendarAndBudget)
{
    start();
    ASSERT_TRUE(waitFor([&] { return desktopHome() && !homeDataProvider().value()->isEmpty(); }));

    // Summary tiles: this month's three bills only.
    auto *summary = find<DashboardSummaryWidget>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->tile(0)->amount(), QStringLiteral("52.50"));
    EXPECT_EQ(summary->tile(1)->amount(), QStringLiteral("300.00"));
    EXPECT_EQ(summary->tile(2)->amount(), QStringLiteral("247.50"));

    // The daily bars cover the month's calendar days.
    auto *bars = find<DailyBarChartDashBoard>();
    ASSERT_TRUE(bars && bars->chart());
    EXPECT_TRUE(bars->isVisibleTo(desktopHome()));
    EXPECT_EQ(int(bars->chart()->groups().size()), today.daysInMonth());

    // The pie is worked out from the same bills.
    auto *pie = find<CategoryPieChartDashBoard>();
    ASSERT_TRUE(pie);
    ASSERT_TRUE(waitFor([&] { return pie->statistics().has_value(); }));
    EXPECT_DOUBLE_EQ(pie->statistics()->getTotalSpend(), 52.5);

    // The budget panel: the month's whole budget with what was spent.
    auto *budget = find<HomeBudgetWidgetPC>();
    ASSERT_TRUE(budget);
    ASSERT_TRUE(waitFor([&] { return budget->findChild<BudgetCategoryListTableWidget *>() != nullptr; }));
    BudgetCardForPC *total = nullptr;
    for (auto *c : budget->findChildren<BudgetCardForPC *>())
        if (c->objectName() == QStringLiteral("budget_total_pc"))
            total = c;
    ASSERT_TRUE(total);
    ASSERT_EQ(total->items().size(), 3);
    EXPECT_EQ(total->items().at(0).value, QStringLiteral("52.50"));
    EXPECT_EQ(total->items().at(1).value, QStringLiteral("447.50"));
    const auto &rows = budget->findChild<BudgetCategoryListTableWidget *>()->rows();
    ASSERT_EQ(rows.size(), 1u); // the total row
    EXPECT_TRUE(rows.front().total);

    // The month calendar: today highlighted, the two days with values.
    auto *calendar = desktopHome()->calendar();
    ASSERT_TRUE(calendar && calendar->daily());
    CalendarDashBoardDaily *daily = calendar->daily();
    ASSERT_TRUE(waitFor([&] { return daily->loadsFinished() > 0 && !daily->grid()->values().isEmpty(); }));
    EXPECT_EQ(daily->selectedDay(), today.day());
    EXPECT_DOUBLE_EQ(daily->grid()->values().value(1).totalSpend(), today.day() == 1 ? 52.5 : 40);
    EXPECT_DOUBLE_EQ(daily->grid()->values().value(today.day()).totalIncome(), 300);
    // A tap on today clears the highlight; the period stays.
    QTest::mouseClick(
        daily->grid(), Qt::LeftButton, {}, daily->grid()->cellRect(today.day()).center().toPoint());
    EXPECT_EQ(daily->selectedDay(), -1);

    // Forward: next month, without bills: no bar chart, zero tiles, no budget.
    auto *header = daily->findChild<DashBoardCalendarHeaderView *>();
    ASSERT_TRUE(header);
    header->_onRight();
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    EXPECT_EQ(homeTimeProvider().value(), DateFilter::create(next.year(), next.month()));
    ASSERT_TRUE(waitFor([&] { return homeDataProvider().value()->dateFilter.month == next.month(); }));
    EXPECT_FALSE(bars->isVisibleTo(desktopHome()));
    EXPECT_EQ(summary->tile(0)->amount(), QStringLiteral("0.00"));
    // The same calendar (its highlight kept) shows the new month.
    EXPECT_EQ(calendar->daily(), daily);
    EXPECT_EQ(daily->selectedDay(), -1);
    EXPECT_TRUE(waitFor([&] { return !budget->isVisibleTo(desktopHome()); }));
}

} // namespace
