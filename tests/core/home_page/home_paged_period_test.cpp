/*
 * Checks that a home period loaded in pages shows the same figures as one read whole. The fixture
 * fills a scratch database with March bills and sets the loader's bound low, so that a load
 * publishes sums and the first days instead of the full list. The first test turns what the panels
 * show into comparable numbers for both ways of loading and then pages through the remaining rows.
 * The second applies a chain of writes, reloads after each, and compares the published sums with a
 * fresh sum over all bills. Read counters, compared before and after, tell a full summing from a
 * patch of some days. The last test shows amounts that force the whole read.
 */
#include "bean/billlist/range_bill_list_day.h"
#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "core/home_page/calendar_dashboard_rules.h"
#include "core/home_page/home_budget_figures.h"
#include "core/home_page/home_dashboard_rules.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_page_data_loader.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/main_header_rules.h"
#include "core/home_page/period_bill_query.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/period_bill_cache.h"
#include "support/bill_rows.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"

#include <QDateTime>

#include <functional>

namespace {

// Every figure of a set as shown: to the cent, and its counts.
std::vector<double> pagedCents(const StatSet &s)
{
    // The order matters for reading failures: expectSamePanels reports a difference by its index
    // in this list, with the counts following the amounts.
    std::vector<double> v { s.incomeIn, s.baoxiaoIn, s.refundIn, s.transferIn, s.creditHuanKuanIn,
        s.zhaiwuShouKuanIn, s.zhaiwuLixiInflow, s.pureIncome, s.baoxiaoIncome, s.refundIncome, s.refundSpend,
        s.zhaiwuDebtIn, s.zhaiwuLixiIncome, s.spendOut, s.baoxiaoOut, s.transferOut, s.transferFeeOut,
        s.creditHuanKuanOut, s.zhaiwuLoanOut, s.zhaiwuHuanKuanOut, s.zhaiwuLixiOutflow, s.pureSpend,
        s.baoxiaoSpend, s.transferFee, s.zhaiwuLixiSpend, s.totalBaoXiao, s.notBaoXiao, s.hasBaoXiao,
        s.baoxiaoWithRefund, s.transfer, s.creditHuanKuan, s.coupon, s.edBaoxiao, s.refund, s.totalFlagBoth,
        s.totalFlagNotBudget, s.totalFlagNotCount, s.totalSpend(), s.totalIncome(), s.jieYu() };
    // Sums added up in another order can differ in their last binary digits, so amounts are
    // compared as rounded to the cent.
    for (double &x : v)
        x = fixedN(x, 2);
    for (qint64 n : { s.transferCount, s.creditHuanKuanCount, s.spendCount, s.incomeCount,
             s.totalBaoXiaoCount, s.notBaoXiaoCount, s.refundCount, s.imageCount })
        v.push_back(double(n));
    return v;
}

// What the home's panels show of a published period.
struct PagedPanels {
    std::vector<std::pair<qint64, std::vector<double>>> days;
    std::vector<double> total;
    QString header;
    QMap<int, std::vector<double>> calendar;
    QMap<int, std::vector<double>> months;
    double today = 0;
    std::vector<std::vector<double>> bars;

    bool operator==(const PagedPanels &) const = default;
};

void expectSamePanels(const PagedPanels &a, const PagedPanels &b)
{
    EXPECT_EQ(a.days, b.days);
    EXPECT_EQ(a.total, b.total);
    // Names the differing field, which the vector comparison above does not explain. The smaller
    // size bounds the loop in case the two vectors differ in length.
    for (size_t i = 0; i < std::min(a.total.size(), b.total.size()); ++i)
        EXPECT_EQ(a.total[i], b.total[i]) << "field " << i;
    EXPECT_EQ(a.header, b.header);
    EXPECT_EQ(a.calendar, b.calendar);
    EXPECT_EQ(a.months, b.months);
    EXPECT_EQ(a.today, b.today);
    EXPECT_EQ(a.bars, b.bars);
}

PagedPanels pagedPanelsOf(HomeDataProvider &home, const QString &userId, const Book &book)
{
    PagedPanels p;
    const auto figures = home.figures();
    for (const PeriodDaySums::Day &d : figures->days)
        p.days.push_back({ d.time, pagedCents(d.statSet) });
    p.total = pagedCents(figures->total);
    const DateFilter period = home.value()->dateFilter;
    p.header = MainHeaderRules::preview(period, figures->total, 2).semanticsLabel();
    // The calendar's days come from a load of their own, while the other panels here are worked
    // out from the published figures; this is why the user and book are needed.
    const QMap<int, StatSet> calendar
        = awaitTask(CalendarDashboardRules::loadMonthDays(userId, book, period));
    for (auto it = calendar.cbegin(); it != calendar.cend(); ++it)
        p.calendar.insert(it.key(), pagedCents(it.value()));
    const QMap<int, StatSet> months = CalendarDashboardRules::sumByMonth(*figures);
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        p.months.insert(it.key(), pagedCents(it.value()));
    // The budget is fixed, so a difference in today's spend can come only from the figures. The
    // time passed below is the noon of 14 March that the fixture's clock is set to.
    BudgetCardFigures budget;
    budget.limit = 1000;
    budget.dailyBudget = 30;
    p.today = HomeBudgetFigures::todaysSpend(*figures, budget, localSeconds(2024, 3, 14, 12));
    const PeriodRows bars = HomeDashboardRules::dailyStats(*figures);
    for (const auto &row : *bars)
        p.bars.push_back(pagedCents(row->statSet));
    return p;
}

// The home's displayed period over a scratch database, read whole or paged
// (a period of more bills than the loader's bound): a signed-in user whose
// current book is book 7, in Berlin time.
class HomePagedPeriodTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // The clock takes milliseconds. It is set before the providers are reset, so that the
        // period they start from is March 2024.
        clock->clock->setMs(localSeconds(2024, 3, 14, 12) * 1000);
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        Book book(7, uid);
        book.name = QStringLiteral("Book 7");
        // The book is stored before it becomes current, so loads for the current book find it in
        // the database.
        awaitTask(BookDao().update(book));
        bookManager().switchBook(book, false);
    }
    void TearDown() override
    {
        // The bound is static and outlives the fixture; left at 10, it would make later tests load
        // in pages.
        HomePageDataLoader::setPagedAboveForTest(HomePageDataLoader::kPagedAbove);
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        PresenterFixture::TearDown();
    }

    // A bill with an id already in use replaces the stored one. The write test relies on this to
    // move and to delete bills.
    void put(Bill b) { awaitTask(BillDao().insertOrReplace(b)); }
    Bill bill(qint64 id, int type, double money, qint64 time, qint64 book = 7, int status = 2)
    {
        return billAt(id, uid, book, type, money, time, status);
    }
    // A month of plain and rich bills, several to a day, and bills that
    // must stay out of it.
    void putMonth()
    {
        // Ids count up from 1 in the order of the calls, so a test can name a bill: on 1 March the
        // second spend is id 3, after spend 1 and income 2. The month ends at id 50, which leaves
        // 100 and above free for the tests.
        qint64 id = 0;
        for (int day : { 1, 2, 5, 14, 29, 31 })
            for (int i = 0; i < 4; ++i) {
                // The four spends of a day are at 8:07, 11:07, 14:07 and 17:07. The first on 1
                // March is (1234 + 100) / 100 = 13.34; incomes follow the first and third by a
                // minute, with 100.05 and 300.15.
                const qint64 t = localSeconds(2024, 3, day, 8 + 3 * i, 7);
                put(bill(++id, Bill::Spend, (1234 + 100 * day + i) / 100.0, t));
                if (i % 2 == 0)
                    put(bill(++id, Bill::Income, 10005 * (i + 1) / 100.0, t + 60));
            }
        put(bill(++id, Bill::Spend, -3.21, localSeconds(2024, 3, 14, 9))); // a correction
        // Bills of an account and transfers from, to and between accounts.
        for (const auto &[type, asset, from, to] : { std::tuple { Bill::Spend, 5, -1, -1 },
                 { Bill::Income, 5, -1, -1 }, { Bill::Transfer, -1, 3, 4 }, { Bill::Transfer, -1, -1, 4 },
                 { Bill::Transfer, -1, 3, -1 }, { Bill::Transfer, -1, -1, -1 } }) {
            // The id also goes into the amount and the second, so these six bills differ in both:
            // id 38 is 50.38 at 10:00:38.
            const qint64 next = ++id;
            Bill b = bill(next, type, 50 + next / 100.0, localSeconds(2024, 3, 5, 10) + next);
            b.assetid = asset;
            b.fromid = from;
            b.targetid = to;
            put(b);
        }
        Bill abroad = bill(++id, Bill::Spend, 70, localSeconds(2024, 3, 5, 11));
        abroad.extra = BillExtra();
        abroad.extra->curr = currencies("USD", 10, "CNY", 70, "CNY", 70);
        put(abroad);
        Bill noted = bill(++id, Bill::Spend, 8.8, localSeconds(2024, 3, 14, 10));
        noted.remark = QStringLiteral("lunch");
        noted.images = QStringList { QStringLiteral("a.png") };
        put(noted);
        // The same second, told apart by id.
        put(bill(++id, Bill::Spend, 1.11, localSeconds(2024, 3, 29, 8, 7)));
        // The four bills from here on test what is left out: the first second after March, the
        // last minute before it, another book, and a deleted bill inside the month. Their round
        // amounts would show up in the totals if one slipped in.
        put(bill(++id, Bill::Spend, 9, localSeconds(2024, 4, 1))); // next month
        put(bill(++id, Bill::Spend, 9, localSeconds(2024, 2, 29, 23, 59))); // last month
        put(bill(++id, Bill::Spend, 9, localSeconds(2024, 3, 10), 8)); // another book
        put(bill(++id, Bill::Spend, 9, localSeconds(2024, 3, 10), 7, 0)); // deleted
    }

    // Loads March with the loader's bound at `pagedAbove` bills.
    void load(qint64 pagedAbove)
    {
        // The bound is set before the load, which decides by it whether to page. The method
        // returns void because ASSERT_TRUE needs that; a failure there leaves this method, not the
        // calling test.
        HomePageDataLoader::setPagedAboveForTest(pagedAbove);
        ASSERT_TRUE(
            awaitTask(loader.loadData(DateFilter::create(2024, 3), bookManager().currentBook())).ok());
    }
    static QList<qint64> idsOf(const QList<Bill> &bills)
    {
        QList<qint64> ids;
        for (const Bill &b : bills)
            ids << b.id;
        return ids;
    }

    // Members are built before SetUp runs and destroyed after TearDown, so all times of the
    // fixture are in Berlin time. Summer time begins there on 31 March 2024, one of the days with
    // bills, and that day has 23 hours.
    ScopedTimeZone zone { kBerlinTz };
    HomePageDataLoader loader;
};

TEST_F(HomePagedPeriodTest, APagedPeriodShowsTheFiguresAndRowsOfTheWholeRead)
{
    putMonth();
    // Held for the whole test, because the provider drops its value when the last watcher goes.
    const auto watch = homeDataProvider().watch();
    const Book book = bookManager().currentBook();
    // The counter is static and other tests add to it, so the check below uses the difference.
    const int sums = PeriodBillCache::sumReads();
    load(10);
    ASSERT_TRUE(homeDataProvider().paged());
    EXPECT_EQ(PeriodBillCache::sumReads(), sums + 1);
    // Panels and rows are taken now, since the next load replaces the published value.
    const PagedPanels pagedPanels = pagedPanelsOf(homeDataProvider(), uid, book);
    QList<Bill> rows = homeDataProvider().value()->dayList->bills();

    load(HomePageDataLoader::kPagedAbove);
    ASSERT_FALSE(homeDataProvider().paged());
    const QList<Bill> whole = homeDataProvider().value()->dayList->bills();
    // Six days of four spends and two incomes make 36; the correction, the six account bills, the
    // foreign-currency bill, the noted bill and the one sharing a second add 10.
    ASSERT_EQ(whole.size(), 46);
    const PagedPanels wholePanels = pagedPanelsOf(homeDataProvider(), uid, book);
    EXPECT_EQ(wholePanels.days.size(), 6u);
    expectSamePanels(pagedPanels, wholePanels);

    // The first days are whole days, in the whole read's order; the days
    // after them, read a few at a time as the list does, go on in order.
    EXPECT_LT(rows.size(), whole.size());
    // The limit of 10 parts ends the loop if a query brings nothing new; the comparison of ids
    // then fails instead of the test hanging.
    for (int parts = 0; rows.size() < whole.size() && parts < 10; ++parts) {
        // Rows run from newest to oldest, so the last one lies in the oldest day read. The next
        // part ends before the start of that day, which is asked of the calendar because a day is
        // not always 24 hours.
        const qint64 before
            = QDateTime::fromSecsSinceEpoch(rows.constLast().time).date().startOfDay().toSecsSinceEpoch();
        rows << awaitTask(queryPeriodDaysBefore(uid, book, DateFilter::create(2024, 3), before, 3));
    }
    EXPECT_EQ(idsOf(rows), idsOf(whole));
    const qint64 oldest
        = QDateTime::fromSecsSinceEpoch(rows.constLast().time).date().startOfDay().toSecsSinceEpoch();
    // Once 1 March is read, nothing is left: the bill of 29 February lies before that day but
    // outside the period.
    EXPECT_TRUE(
        awaitTask(queryPeriodDaysBefore(uid, book, DateFilter::create(2024, 3), oldest, 3)).isEmpty());
}

// After this connection's writes only the days they touched are summed
// again, and to the same figures as a whole read; a write that changes
// nothing of the period publishes nothing.
TEST_F(HomePagedPeriodTest, AWriteSumsAgainOnlyTheDaysItTouched)
{
    putMonth();
    const auto watch = homeDataProvider().watch();
    int published = 0;
    QObject::connect(&homeDataProvider(), &HomeDataProvider::changed, [&] { ++published; });
    // Publishes the sums that the steps below start from; without it the first step would publish
    // and sum the period whole.
    load(10);
    ASSERT_TRUE(homeDataProvider().paged());
    const Book book = bookManager().currentBook();
    const DateFilter march = DateFilter::create(2024, 3);

    // The same bill as id 3 of putMonth, 13.35 at 11:07 on 1 March, but with status 0: deleting is
    // a write of the status, and the row stays.
    Bill deleted = bill(3, Bill::Spend, (1234 + 100 + 1) / 100.0, localSeconds(2024, 3, 1, 11, 7), 7, 0);
    // The steps build on each other, each starting from the database and the published sums that
    // the one before left behind, so their order matters.
    const struct {
        const char *what;
        std::function<void()> write;
        bool shows; // a new publication
        bool whole; // the period summed again whole
    } steps[] = {
        { "nothing written", [] {}, false, false },
        { "a bill of another month", [&] { put(bill(200, Bill::Spend, 5, localSeconds(2024, 4, 2))); }, false,
            false },
        { "a new bill of today and one moved from the 1st to the last day",
            [&] {
                put(bill(100, Bill::Spend, 0.99, localSeconds(2024, 3, 14, 11)));
                // Bill 1 leaves 1 March and joins 31 March, so the day it was in must be summed
                // again as well as the day it went to. Together with the new bill on the 14th this
                // still counts as one patch.
                put(bill(1, Bill::Spend, 13.34, localSeconds(2024, 3, 31, 23, 30)));
            },
            true, false },
        { "a bill deleted", [&] { put(deleted); }, true, false },
        { "a refund, shown inside the bill it belongs to",
            [&] { put(bill(300, Bill::Refund, 3, localSeconds(2024, 3, 14, 12))); }, true, true },
    };
    for (const auto &step : steps) {
        // Taken before the write, so the differences below belong to this step alone.
        const int shown = published;
        const int reads = PeriodBillCache::sumReads();
        const int patches = PeriodBillCache::sumPatches();
        step.write();
        load(10);
        ASSERT_TRUE(homeDataProvider().paged()) << step.what;
        EXPECT_EQ(published > shown, step.shows) << step.what;
        EXPECT_EQ(PeriodBillCache::sumReads() - reads, step.whole ? 1 : 0) << step.what;
        // Patches are counted just for steps that change the period without a whole summing; for
        // the others this test sets no number.
        if (!step.whole && step.shows) {
            EXPECT_EQ(PeriodBillCache::sumPatches() - patches, 1) << step.what;
        }

        // The expected sums are built from all bills of the period, read afresh and put through a
        // day list, and owe nothing to the patched figures.
        const QList<Bill> bills = awaitTask(queryPeriodBills(uid, book, march));
        RangeBillListDay list(false);
        list.refresh(bills, true);
        const PeriodDaySums whole = PeriodDaySums::of(list);
        const auto figures = homeDataProvider().figures();
        EXPECT_EQ(figures->bills, whole.bills) << step.what;
        EXPECT_EQ(pagedCents(figures->total), pagedCents(whole.total)) << step.what;
        // This stops the test on a mismatch, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(figures->days.size(), whole.days.size()) << step.what;
        for (size_t i = 0; i < whole.days.size(); ++i) {
            EXPECT_EQ(figures->days[i].time, whole.days[i].time) << step.what << " day " << i;
            EXPECT_EQ(pagedCents(figures->days[i].statSet), pagedCents(whole.days[i].statSet))
                << step.what << " day " << i;
        }
    }
}

TEST_F(HomePagedPeriodTest, AmountsBelowACentAreReadWhole)
{
    putMonth();
    const auto watch = homeDataProvider().watch();
    // One amount with half a cent is enough: the bound of 10 is far exceeded, and still the load
    // is not paged. The bill joins the 46 of putMonth, which gives the 47 below.
    put(bill(100, Bill::Spend, 0.005, localSeconds(2024, 3, 14, 11)));
    load(10);
    // Summed in parts, such amounts could round another way than the list.
    EXPECT_FALSE(homeDataProvider().paged());
    EXPECT_EQ(homeDataProvider().value()->dayList->bills().size(), 47);
}

} // namespace
