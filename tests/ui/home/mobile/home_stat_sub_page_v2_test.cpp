/*
 * Drives the statistics tab with a real navigator over a scratch database and compares what it
 * shows with sums worked out from the stored bills. The fixture fills book 1, pins the clock
 * inside March 2024, and open() pushes the tab and waits for its first result. Loads are
 * asynchronous, so a test notes the tab's result count, changes the data or filter, sends an event
 * or refresh, and waits for a higher count before reading rows. Taps are checked through the name
 * on top of the navigator or its depth. Named routes, animations and filters outlive a single
 * widget.
 */
#include "common/money/decimal.h"
#include "core/eventbus/event_bus.h"
#include "core/statistics/stat_db_fixture.h"
#include "core/statistics/stat_filter_providers.h"
#include "currency/currency_helper.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/home/mobile/home_stat_sub_page_v2.h"
#include "ui/home/mobile/sub_cate_stat_list_sheet_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/statistics/page/stat_top_items_widget.h"
#include "ui/statistics/ranking/category_stat_widget.h"
#include "ui/statistics/ranking/stat_detail_row_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/charts/time_chart_v2.h"
#include "utils/date_utils.h"

#include <QLabel>
#include <QTest>

#include <map>

namespace {

using HomeStatTabRules::RowKind;

// The statistics tab over a scratch database in a navigator: March 2024 of
// book 1, with a parent category and its child, a plain category and an
// income category; the pages it opens by name record their arguments.
class HomeStatSubPageV2Test : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        setNow(2024, 3, 20);
        ThemeState::instance().setThemeId(kThemeIdLight);
        Animations::setInstant(true);
        // The route table is shared by the whole process, so it is emptied before this fixture
        // puts in its own entries.
        NamedRoutes::resetForTest();
        for (RouteName name : { Routes::kBxManage, Routes::kSingleStat }) {
            const QString n = name;
            // The builder captures this, so the entry must not outlive the fixture; TearDown
            // resets the table for that reason.
            NamedRoutes::define(name, [this, n](const QVariantMap &args) {
                pushed << qMakePair(n, args);
                return pageRoute(n, new QLabel(n));
            });
        }
        Book b = book(1);
        b.cover = QStringLiteral("-");
        awaitTask(BookDao().update(b));
        bookManager().switchBook(b, false);
        category(10, "Food", 0);
        // Lunch hangs under Food (10), so its bills count towards Food in the ranking.
        category(11, "Lunch", 0, 10, 2);
        category(20, "Rent", 0);
        category(30, "Salary", 1);
        // March spending is 12.3 + 45.05 + 0.07 + 800 = 857.42, of which Food with Lunch makes
        // 57.42 and Rent 800. March income is 2500, and bill 6 must appear in none of these.
        bills = {
            bill(1, Bill::Spend, 12.3, at(2024, 3, 2), 10), // on the parent itself
            bill(2, Bill::Spend, 45.05, at(2024, 3, 2, 19), 11),
            bill(3, Bill::Spend, 0.07, at(2024, 3, 9), 11), bill(4, Bill::Spend, 800, at(2024, 3, 1, 8), 20),
            bill(5, Bill::Income, 2500, at(2024, 3, 10), 30),
            bill(6, Bill::Spend, 99, at(2024, 2, 28), 20), // the month before
        };
        save(bills);
    }
    void TearDown() override
    {
        // The widgets go first, while the database and services they use are still up; the base
        // TearDown comes last.
        host.reset();
        pumpEvents(5);
        NamedRoutes::resetForTest();
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        StatDbFixture::TearDown();
    }

    // Builds a fresh window with the tab on top of a plain home page, so there is a page to return
    // to when the tab is popped. It returns after the first result, so callers can read figures at
    // once.
    void open(bool showBack = false)
    {
        host = std::make_unique<QWidget>();
        host->resize(420, 760);
        nav = new Navigator(host.get());
        nav->setGeometry(0, 0, 420, 760);
        nav->pushPage(new QLabel(QStringLiteral("home")), QStringLiteral("/"));
        tab = new HomeStatSubPageV2(DateFilter::newMonthFilter(2024, 3), showBack);
        nav->pushPage(tab, Routes::kHomeStatSubV2);
        host->show();
        waitResults(1);
    }
    // Waits until the tab has delivered n results in total since it was made. The number is not a
    // difference: callers pass the count they noted plus one. A timeout records a failure and
    // returns from this helper only.
    void waitResults(int n)
    {
        pumpUntil([&] { return tab->resultCount() >= n; }, 5000);
        ASSERT_GE(tab->resultCount(), n);
        pumpEvents(2);
    }
    // The shown ranking rows: category id to amount.
    std::map<qint64, double> rankingShown() const
    {
        std::map<qint64, double> out;
        // The row widgets are a mix of summary, chart, ranking and period rows; the cast picks out
        // the ranking ones.
        for (QWidget *w : tab->rowWidgets())
            if (auto *row = qobject_cast<CategoryStatWidget *>(w))
                out[*row->fields().stat.category->id] = row->fields().value;
        return out;
    }
    // Finds the row by category id, whatever its position, and gives null when the ranking has
    // none. The category is tested before its id is read.
    CategoryStatWidget *rankingRow(qint64 categoryId) const
    {
        for (QWidget *w : tab->rowWidgets())
            if (auto *row = qobject_cast<CategoryStatWidget *>(w))
                if (row->fields().stat.category && row->fields().stat.category->id == categoryId)
                    return row;
        return nullptr;
    }
    // An empty navigator gives an empty name, which matches none of the awaited routes, so polling
    // simply goes on.
    QString topRoute() const { return nav->top() ? nav->top()->name() : QString(); }

    std::vector<Bill> bills;
    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    // Set anew by each open(). TearDown does not clear it, so it is valid only while host lives.
    HomeStatSubPageV2 *tab = nullptr;
    // Route name and arguments of each page opened through the two recording routes, oldest first.
    QList<QPair<QString, QVariantMap>> pushed;
};

TEST_F(HomeStatSubPageV2Test, FiguresAreTheSumsOfThePeriodsBills)
{
    open();
    // Hand sums over the bills of March, by top-level category.
    double spend = 0;
    double income = 0;
    std::map<qint64, double> byTop;
    for (const Bill &b : bills) {
        // The month is half open: midnight of 1 March counts, midnight of 1 April does not. This
        // drops bill 6.
        if (b.time < at(2024, 3, 1, 0) || b.time >= at(2024, 4, 1, 0))
            continue;
        // The ranking lists top-level categories, so Lunch (11) is folded into Food (10): 12.3 +
        // 45.05 + 0.07 = 57.42.
        const qint64 top = b.cateid == 11 ? 10 : *b.cateid;
        if (b.type == Bill::Spend) {
            // Summed with Decimal, not plain +, because the maps below are compared with exact
            // equality and binary rounding drift would break that.
            spend = Decimal::add(spend, b.money);
            if (top != 30)
                byTop[top] = Decimal::add(byTop[top], b.money);
        } else {
            income = Decimal::add(income, b.money);
        }
    }
    // The literal checks the loop itself, so that a mistake in the hand sums cannot agree with the
    // same mistake in the tab.
    EXPECT_DOUBLE_EQ(spend, 857.42);
    EXPECT_DOUBLE_EQ(tab->statistics().getTotalSpend(), spend);
    EXPECT_DOUBLE_EQ(tab->statistics().getTotalIncome(), income);
    EXPECT_EQ(rankingShown(), byTop);
    // Largest first, and every share of the period's spend.
    const auto &rows = tab->shownRows();
    // shownRows() and rowWidgets() run in parallel: an index found in one is used in the other.
    int firstCategory = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].kind == RowKind::Category && firstCategory < 0)
            firstCategory = i;
    // Without a category row the index would still be -1 and the lookup below would read out of
    // range.
    ASSERT_GE(firstCategory, 0);
    auto *first = qobject_cast<CategoryStatWidget *>(tab->rowWidgets()[firstCategory]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first->fields().stat.category->id, 20);
    // The total is the base of the row's share: Rent is 800 of 857.42, about 93 percent.
    EXPECT_DOUBLE_EQ(first->fields().total, spend);

    // The summary cells read the same sums.
    StatTopItemsWidget *top = tab->topItems();
    ASSERT_NE(top, nullptr);
    const QList<SummaryCell> &cells = top->cells();
    ASSERT_GE(cells.size(), 3);
    // In cell order: 857.42, 2500, and the balance 2500 - 857.42 = 1642.58.
    const double shown[] = { spend, income, Decimal::sub(income, spend) };
    for (int i = 0; i < 3; ++i) {
        // The amount is optional, so it is checked before it is dereferenced.
        ASSERT_TRUE(cells[i].amount) << i;
        EXPECT_DOUBLE_EQ(*cells[i].amount, shown[i]) << i;
    }
    EXPECT_EQ(cells[0].caption, S::spend());
    EXPECT_EQ(cells[1].caption, S::income());
    EXPECT_EQ(cells[2].caption, S::balance());

    // The period table: one row per day with bills, then the average.
    int days = 0;
    for (QWidget *w : tab->rowWidgets())
        if (qobject_cast<StatDetailRowWidget *>(w))
            ++days;
    // Bills fall on 1, 2, 9 and 10 March. The two on the 2nd share a row, and the 10th counts
    // though it has only income.
    EXPECT_EQ(days, 4 + 1);

    // The pie's switch flips the ranking to income.
    tab->switchType(1);
    EXPECT_EQ(rankingShown(), (std::map<qint64, double> { { 30, income } }));
}

TEST_F(HomeStatSubPageV2Test, BillEventsReloadAndANewBillCountsAtOnce)
{
    open();
    const double before = tab->statistics().getTotalSpend();
    // Each event is paired with whether it must bring a new result; the last one must leave the
    // data alone.
    struct Case {
        const char *event;
        bool reloads;
    } cases[] = {
        { "bill.add", true },
        { "bill.edit", true },
        { "bill.delete", true },
        { "bill.on_sync_success", true },
        { "stat_show_mom_switch", false },
    };
    int results = tab->resultCount();
    for (const Case &c : cases) {
        // The bill is stored before its event goes out, since the reload the event starts has to
        // find it in the database.
        if (QString::fromLatin1(c.event) == QStringLiteral("bill.add"))
            save({ bill(7, Bill::Spend, 20.5, at(2024, 3, 15), 20) });
        eventBus().sendEvent(QString::fromLatin1(c.event));
        if (c.reloads) {
            waitResults(results + 1);
            // The baseline moves on after each reload, so the next event has to earn a result of
            // its own.
            results = tab->resultCount();
        } else {
            // Something that must not happen cannot be waited for, so events are pumped for a
            // while and the count must stand still.
            pumpEvents(20);
            EXPECT_EQ(tab->resultCount(), results) << c.event;
        }
    }
    // 857.42 + 20.5 = 877.92: the one new bill is counted once although four reloads ran.
    EXPECT_DOUBLE_EQ(tab->statistics().getTotalSpend(), Decimal::add(before, 20.5));
    EXPECT_DOUBLE_EQ(rankingShown()[20], 820.5);
}

// A chart switched to income stays on income when a new bill or a sync
// reloads the tab: the same card takes the new result.
TEST_F(HomeStatSubPageV2Test, TheChartKeepsTheChosenTypeAcrossReloads)
{
    open();
    // Searches the current rows on each call, so after a reload it finds whichever chart is shown
    // then.
    auto chart = [this]() -> TimeChartV2 * {
        for (QWidget *w : tab->rowWidgets())
            if (auto *c = qobject_cast<TimeChartV2 *>(w))
                return c;
        return nullptr;
    };
    // A QPointer turns null if the card is deleted, so a replaced chart cannot pass the identity
    // check after the reloads.
    QPointer<TimeChartV2> first = chart();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->curBillType(), kChartExpense);
    first->switchType(kChartIncome);
    int results = tab->resultCount();
    for (const char *event : { "bill.add", "bill.on_sync_success" }) {
        if (QString::fromLatin1(event) == QStringLiteral("bill.add"))
            save({ bill(8, Bill::Income, 100, at(2024, 3, 12), 30) });
        eventBus().sendEvent(QString::fromLatin1(event));
        waitResults(results + 1);
        results = tab->resultCount();
        pumpEvents(5);
        ASSERT_EQ(chart(), first.data()) << event;
        EXPECT_EQ(first->curBillType(), kChartIncome) << event;
    }
    // Salary 2500 plus the new 100. The old result would give 2500, and a chart fallen back to
    // expenses 857.42.
    double charted = 0;
    for (const ChartDataPoint &p : first->points())
        charted = Decimal::add(charted, p.value);
    EXPECT_DOUBLE_EQ(charted, 2600) << "the kept card charts the new result";
}

TEST_F(HomeStatSubPageV2Test, AnEmptyPeriodFlipsTheTypeOnEveryResult)
{
    open();
    // May 2023 has no bills, so each result for it is empty.
    statFilters().setDateFilter(DateFilter::newMonthFilter(2023, 5));
    const int before = tab->resultCount();
    const int type = tab->cateType();
    statFilters().increaseRefresh();
    waitResults(before + 1);
    // One empty result turns 0 into 1 or 1 into 0; the second refresh below turns it back.
    EXPECT_EQ(tab->cateType(), type == 0 ? 1 : 0);
    QList<RowKind> shown;
    for (const auto &r : tab->shownRows())
        shown << r.kind;
    // With nothing to rank or chart, the summary row is the only one left.
    EXPECT_EQ(shown, QList<RowKind>({ RowKind::TopItems }));
    statFilters().increaseRefresh();
    waitResults(before + 2);
    EXPECT_EQ(tab->cateType(), type);
}

TEST_F(HomeStatSubPageV2Test, TapsOpenTheBillsBehindARow)
{
    open();
    // A parent with a child: the sub-category sheet, whose own row lists the
    // parent's bills.
    CategoryStatWidget *food = rankingRow(10);
    ASSERT_NE(food, nullptr);
    QTest::mouseClick(food, Qt::LeftButton);
    pumpUntil([&] { return topRoute() == QStringLiteral("sub_cate_stat_sheet"); }, 5000);
    ASSERT_EQ(topRoute(), QStringLiteral("sub_cate_stat_sheet"));
    auto *sheet = host->findChild<SubCateStatListSheetV2 *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleText(), QStringLiteral("Food-子类统计"));
    ASSERT_EQ(sheet->rows().size(), 2);
    // 45.05 + 0.07. Together with the 12.3 of the next row this is the 57.42 of Food in the
    // ranking.
    EXPECT_DOUBLE_EQ(sheet->rows()[0]->fields().value, 45.12); // Lunch
    EXPECT_DOUBLE_EQ(sheet->rows()[1]->fields().value, 12.3); // Food itself
    QTest::mouseClick(sheet->rows()[1], Qt::LeftButton);
    pumpUntil([&] { return topRoute() == QStringLiteral("bill_list_sheet"); }, 5000);
    EXPECT_EQ(topRoute(), QStringLiteral("bill_list_sheet"));
    // Two routes lie over the tab here, the bill list and the sheet under it, so it takes two pops
    // to get back.
    nav->pop();
    pumpEvents(5);

    // A plain category opens its bill list at once.
    nav->pop();
    pumpEvents(5);
    CategoryStatWidget *rent = rankingRow(20);
    ASSERT_NE(rent, nullptr);
    // The key is used instead of a click, so this also checks that a row can be opened from the
    // keyboard.
    QTest::keyClick(rent, Qt::Key_Space);
    pumpUntil([&] { return topRoute() == QStringLiteral("bill_list_sheet"); }, 5000);
    EXPECT_EQ(topRoute(), QStringLiteral("bill_list_sheet"));
    nav->pop();
    pumpEvents(5);

    // Special rows by their code.
    CategoryStat bx(Category::buildTypedCategory(20022, QStringLiteral("Reimbursed"), QString()));
    // The stored bills produce no special row, so the tap handler is called directly with a
    // category made for it.
    tab->_onClickCateStatLayout(bx, 0);
    ASSERT_FALSE(pushed.isEmpty());
    EXPECT_EQ(pushed.last().first, Routes::kBxManage);
    nav->pop();
    pumpEvents(5);
    // Taken once the recorded page is popped, so any page opened by the next two checks shows as a
    // greater depth.
    const int routes = nav->depth();
    CategoryStat unknown(Category::buildTypedCategory(30001, QStringLiteral("?"), QString()));
    tab->_onClickCateStatLayout(unknown, 0);
    pumpEvents(5);
    EXPECT_EQ(nav->depth(), routes) << "an unknown special row opens nothing";

    // A period row opens its day; the average row does nothing.
    QList<StatDetailRowWidget *> periods;
    for (QWidget *w : tab->rowWidgets())
        if (auto *p = qobject_cast<StatDetailRowWidget *>(w))
            periods << p;
    ASSERT_GE(periods.size(), 2);
    // The average is the last of the period rows. It is clicked first, while the depth still
    // equals the noted one.
    QTest::mouseClick(periods.last(), Qt::LeftButton);
    pumpEvents(5);
    EXPECT_EQ(nav->depth(), routes);
    QTest::mouseClick(periods.first(), Qt::LeftButton);
    pumpUntil([&] { return topRoute() == QStringLiteral("bill_list_sheet"); }, 5000);
    EXPECT_EQ(topRoute(), QStringLiteral("bill_list_sheet"));
}

TEST_F(HomeStatSubPageV2Test, BookSwitchNarrowsTheBooksAndReloads)
{
    open();
    Book other = book(2);
    other.cover = QStringLiteral("-");
    awaitTask(BookDao().update(other));
    const int before = tab->resultCount();
    // The manager holds book 2 before the event is sent, so a handler that asks for the current
    // book gets the new one.
    bookManager().switchBook(other, false);
    eventBus().sendEvent(QStringLiteral("book.switch"));
    waitResults(before + 1);
    ASSERT_EQ(statFilters().bookFilter()->books().size(), 1);
    EXPECT_EQ(statFilters().bookFilter()->firstId(), 2);
    EXPECT_DOUBLE_EQ(tab->statistics().getTotalSpend(), 0) << "book 2 has no bills";
}

TEST_F(HomeStatSubPageV2Test, APushedPageHasABackButton)
{
    open(true);
    auto *back = tab->findChild<DVTappable *>(QStringLiteral("home_stat_back_button"));
    ASSERT_NE(back, nullptr);
    // The home page lies under the tab, so a press takes the depth from 2 to 1.
    const int depth = nav->depth();
    QTest::mouseClick(back, Qt::LeftButton);
    pumpEvents(5);
    EXPECT_EQ(nav->depth(), depth - 1);
}

} // namespace
