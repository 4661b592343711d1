#include "common/time/local_date.h"
#include "core/budget/budget_usage_sources.h"
#include "core/database/database.h"
#include "core/database/sql_connection.h"
#include "core/home_page/calendar_dashboard_rules.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_page_data_loader.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/period_bill_query.h"
#include "core/home_page/range_bill_list_presenter_impl.h"
#include "core/home_page/weekly_entry_data.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/period_bill_cache.h"
#include "support/bill_rows.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"

#include <QCoro/QCoroTask>

namespace {

// The displayed period and its loaders over a scratch database: a signed-in
// user whose current book is book 7, in Berlin time.
class HomePeriodLoadingTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        setNow(2024, 3, 14, 12);
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        holdBook(7);
    }
    void TearDown() override
    {
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        PresenterFixture::TearDown();
    }

    void setNow(int y, int m, int d, int h = 0, int min = 0)
    {
        clock->clock->setMs(localSeconds(y, m, d, h, min) * 1000);
    }
    Book storeBook(qint64 id, std::optional<QString> range = std::nullopt)
    {
        Book book(id, uid);
        book.name = QStringLiteral("Book %1").arg(id);
        if (range)
            book.config = BookConfig(range);
        awaitTask(BookDao().update(book));
        return book;
    }
    // Stores first: a switch during a load must not wait for the database.
    Book holdBook(qint64 id, std::optional<QString> range = std::nullopt)
    {
        const Book book = storeBook(id, std::move(range));
        bookManager().switchBook(book, false);
        return book;
    }
    void putBill(qint64 id, qint64 book, qint64 time, double money, int type = Bill::Spend, int status = 2)
    {
        awaitTask(BillDao().insertOrReplace(billAt(id, uid, book, type, money, time, status)));
    }
    static QList<qint64> idsOf(const HomePageDataList &list)
    {
        QList<qint64> ids;
        for (const Bill &b : list.dayList->bills())
            ids << b.id;
        return ids;
    }

    ScopedTimeZone zone { kBerlinTz };
};

TEST_F(HomePeriodLoadingTest, DefaultPeriodFollowsTheBookRange)
{
    struct Case {
        const char *range; // nullptr: no range setting
        int y, m, d, h;
        int wantYear, wantMonth;
    };
    const Case cases[] = {
        { nullptr, 2024, 3, 1, 0, 2024, 3 },
        { nullptr, 2024, 3, 31, 23, 2024, 3 },
        { "m10", 2024, 4, 5, 12, 2024, 3 }, // before this month's start: last month
        { "m10", 2024, 4, 10, 0, 2024, 4 }, // the start itself belongs to the new month
        { "m10", 2024, 1, 5, 12, 2023, 12 },
        { "y", 2024, 7, 1, 9, 2024, -1 },
        { "all", 2024, 7, 1, 9, -1, -1 },
        { "q", 2024, 8, 20, 9, 2024, 8 },
    };
    qint64 book = 100;
    for (const Case &c : cases) {
        holdBook(++book, c.range ? std::optional<QString>(QString::fromLatin1(c.range)) : std::nullopt);
        setNow(c.y, c.m, c.d, c.h);
        const DateFilter f = checkMonth();
        EXPECT_EQ(f.year, c.wantYear) << (c.range ? c.range : "none") << " " << c.m << "/" << c.d;
        EXPECT_EQ(f.month, c.wantMonth) << (c.range ? c.range : "none") << " " << c.m << "/" << c.d;
        EXPECT_FALSE(f.start.has_value());
    }
}

TEST_F(HomePeriodLoadingTest, ResetMonthNotifiesEvenForTheSamePeriod)
{
    int notified = 0;
    QObject::connect(&homeTimeProvider(), &HomeTimeProvider::changed, [&] { ++notified; });
    const DateFilter before = homeTimeProvider().value();
    resetMonth();
    resetMonth();
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(homeTimeProvider().value() == before);
}

TEST_F(HomePeriodLoadingTest, LoaderPublishesTheBooksPeriodWithTotalsToTheCent)
{
    putBill(1, 7, localSeconds(2024, 3, 1), 0.1);
    putBill(2, 7, localSeconds(2024, 3, 31, 23, 59), 0.2);
    putBill(3, 7, localSeconds(2024, 3, 15, 9), 100.05, Bill::Income);
    putBill(4, 7, localSeconds(2024, 4, 1), 50); // next month
    putBill(5, 7, localSeconds(2024, 2, 29, 23, 59), 50); // last month
    putBill(6, 8, localSeconds(2024, 3, 10), 50); // another book
    putBill(7, 7, localSeconds(2024, 3, 10), 50, Bill::Spend, 0); // deleted

    HomePageDataLoader loader;
    const Result<bool> r
        = awaitTask(loader.loadData(DateFilter::create(2024, 3), bookManager().currentBook()));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value());
    const auto list = homeDataProvider().value();
    EXPECT_EQ(idsOf(*list), (QList<qint64> { 2, 3, 1 }));
    EXPECT_EQ(list->totalSpend(), 0.3);
    EXPECT_EQ(list->totalIncome(), 100.05);
    EXPECT_EQ(list->getYuE(), 99.75);
    EXPECT_EQ(list->dateFilter.month, 3);
}

TEST_F(HomePeriodLoadingTest, CustomMonthStartShiftsTheBounds)
{
    holdBook(9, QStringLiteral("m10"));
    putBill(1, 9, localSeconds(2024, 3, 9, 23, 59), 1); // before 10 March
    putBill(2, 9, localSeconds(2024, 3, 10), 2);
    putBill(3, 9, localSeconds(2024, 4, 9, 23, 59), 3);
    putBill(4, 9, localSeconds(2024, 4, 10), 4); // the next period
    HomePageDataLoader loader;
    awaitTask(loader.loadData(DateFilter::create(2024, 3), bookManager().currentBook()));
    EXPECT_EQ(idsOf(*homeDataProvider().value()), (QList<qint64> { 3, 2 }));
}

TEST_F(HomePeriodLoadingTest, OnlyTheLatestLoadPublishes)
{
    putBill(1, 7, localSeconds(2024, 2, 10), 1);
    putBill(2, 7, localSeconds(2024, 3, 10), 2);
    putBill(3, 7, localSeconds(2024, 4, 10), 3);
    int published = 0;
    QObject::connect(&homeDataProvider(), &HomeDataProvider::changed, [&] { ++published; });

    HomePageDataLoader loader;
    const Book book = bookManager().currentBook();
    // All three are under way at once; the database answers them in order,
    // so the older ones come back first and must not show even for a moment.
    auto a = loader.loadData(DateFilter::create(2024, 2), book);
    auto b = loader.loadData(DateFilter::create(2024, 3), book);
    auto c = loader.loadData(DateFilter::create(2024, 4), book);
    const Result<bool> ra = awaitTask(std::move(a));
    const Result<bool> rb = awaitTask(std::move(b));
    const Result<bool> rc = awaitTask(std::move(c));
    EXPECT_FALSE(ra.value());
    EXPECT_FALSE(rb.value());
    EXPECT_TRUE(rc.value());
    EXPECT_EQ(published, 1);
    EXPECT_EQ(idsOf(*homeDataProvider().value()), (QList<qint64> { 3 }));
    EXPECT_EQ(loader.requestCounter(), 3);
}

TEST_F(HomePeriodLoadingTest, BookSwitchDuringALoadDropsItsResult)
{
    putBill(1, 7, localSeconds(2024, 3, 10), 1);
    putBill(2, 8, localSeconds(2024, 3, 10), 2);
    HomePageDataLoader loader;
    int published = 0;
    QObject::connect(&homeDataProvider(), &HomeDataProvider::changed, [&] { ++published; });
    const Book other = storeBook(8);
    auto old = loader.loadData(DateFilter::create(2024, 3), bookManager().currentBook());
    bookManager().switchBook(other, false);
    // The newest load, but for a book that is no longer current.
    EXPECT_FALSE(awaitTask(std::move(old)).value());
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(awaitTask(loader.loadData(DateFilter::create(2024, 3), bookManager().currentBook())).value());
    EXPECT_EQ(idsOf(*homeDataProvider().value()), (QList<qint64> { 2 }));
}

TEST_F(HomePeriodLoadingTest, DataProviderDropsItsValueWithTheLastWatcher)
{
    putBill(1, 7, localSeconds(2024, 3, 10), 1);
    auto watch = homeDataProvider().watch();
    HomePageDataLoader loader;
    awaitTask(loader.loadData(DateFilter::create(2024, 1), bookManager().currentBook()));
    EXPECT_EQ(homeDataProvider().value()->dateFilter.month, 1);
    watch.reset();
    // Back to the empty current month until the next load publishes.
    const auto fresh = homeDataProvider().value();
    EXPECT_EQ(fresh->dateFilter.month, 3);
    EXPECT_TRUE(fresh->isEmpty());
}

class RecordingView : public RangeBillListView {
public:
    void onGetData(std::shared_ptr<HomePageDataList> list) override { got.push_back(std::move(list)); }
    std::vector<std::shared_ptr<HomePageDataList>> got;
};

TEST_F(HomePeriodLoadingTest, RangePresenterHandsOnlyTheLatestCurrentBookLoadToItsView)
{
    putBill(1, 7, localSeconds(2024, 2, 10), 1);
    putBill(2, 7, localSeconds(2024, 3, 10), 2);
    RecordingView view;
    RangeBillListPresenterImpl presenter(&view);

    auto first = presenter.loadData(DateFilter::create(2024, 2));
    auto second = presenter.loadData(DateFilter::create(2024, 3));
    EXPECT_TRUE(awaitTask(std::move(first)).ok());
    EXPECT_TRUE(awaitTask(std::move(second)).ok());
    ASSERT_EQ(view.got.size(), 1u);
    EXPECT_EQ(idsOf(*view.got[0]), (QList<qint64> { 2 }));

    // An empty period is a result too: the view hears of it.
    awaitTask(presenter.loadData(DateFilter::create(2023, 1)));
    ASSERT_EQ(view.got.size(), 2u);
    EXPECT_TRUE(view.got[1]->isEmpty());

    const Book other = storeBook(8);
    auto stale = presenter._loadFromDB(DateFilter::create(2024, 3));
    bookManager().switchBook(other, false);
    const auto r = awaitTask(std::move(stale));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value()->isEmpty());
    EXPECT_EQ(view.got.size(), 2u);

    // Without a view the accepted list only goes back to the caller.
    RangeBillListPresenterImpl alone(nullptr);
    holdBook(7);
    const auto own = awaitTask(alone._loadFromDB(DateFilter::create(2024, 3)));
    ASSERT_TRUE(own.ok()) << own.failure().message.toStdString() << int(own.failure().kind);
    EXPECT_EQ(idsOf(*own.value()), (QList<qint64> { 2 }));
}

TEST_F(HomePeriodLoadingTest, PanelRefreshOnlyForThePeriodHoldingNowUnlessForced)
{
    RecordingView view;
    RangeBillListPresenterImpl presenter(&view);
    int refreshed = 0;
    presenter.setWidgetRefresher([&] { ++refreshed; });
    const struct {
        DateFilter period;
        bool force;
        int want;
    } cases[] = {
        { DateFilter::create(2024, 3), false, 1 },
        { DateFilter::create(2024, 2), false, 0 },
        { DateFilter::create(2024, 2), true, 1 },
        { DateFilter::newYearFilter(2024), false, 1 },
        { DateFilter::newYearFilter(2023), false, 0 },
    };
    for (const auto &c : cases) {
        refreshed = 0;
        presenter.refreshWidget(c.period, c.force);
        EXPECT_EQ(refreshed, c.want) << c.period.getKey().toStdString() << " force=" << c.force;
    }
}

// The list, the calendar, the budget card and the weekly entry read the
// displayed month once between them, and each gets the same bills.
TEST_F(HomePeriodLoadingTest, EveryPanelSharesOneReadOfThePeriod)
{
    putBill(1, 7, localSeconds(2024, 3, 2, 9), 1.5);
    putBill(2, 7, localSeconds(2024, 3, 12, 9), 2.25);
    putBill(3, 7, localSeconds(2024, 3, 13, 9), 4, Bill::Income);
    putBill(4, 7, localSeconds(2024, 4, 1, 9), 8); // next month
    const Book book = bookManager().currentBook();
    HomePageDataLoader loader;
    ASSERT_TRUE(awaitTask(loader.loadData(DateFilter::create(2024, 3), book)).value());
    const int reads = PeriodBillCache::fileReads();

    const QMap<int, StatSet> days
        = awaitTask(CalendarDashboardRules::loadMonthDays(uid, book, DateFilter::create(2024, 3)));
    EXPECT_EQ(days.keys(), (QList<int> { 2, 12, 13 }));
    EXPECT_EQ(days.value(12).totalSpend(), 2.25);
    const std::vector<Bill> budget
        = awaitTask(budget_usage_sources_detail::billsOfBook(uid, book, DateFilter::create(2024, 3)));
    EXPECT_EQ(budget.size(), 3u);
    // This week (Monday 11 March to 17 March): the bills of the 12th and 13th.
    const auto week = awaitTask(WeeklyEntryHelper::loadData(1, 7));
    ASSERT_TRUE(week && week->dayList);
    EXPECT_EQ(week->dayList->bills().size(), 2);
    EXPECT_EQ(week->dayList->statSet().totalSpend(), 2.25);
    EXPECT_EQ(PeriodBillCache::fileReads(), reads);

    // Other ranges are read, not kept: the month stays the one held.
    awaitTask(budget_usage_sources_detail::billsOfBook(uid, book, DateFilter::newYearFilter(2024)));
    EXPECT_EQ(PeriodBillCache::fileReads(), reads + 1);
    awaitTask(CalendarDashboardRules::loadMonthDays(uid, book, DateFilter::create(2024, 3)));
    EXPECT_EQ(PeriodBillCache::fileReads(), reads + 1);
}

// A reload finds every write made since, through this connection or
// another one to the same file; a reload with nothing written publishes
// nothing.
TEST_F(HomePeriodLoadingTest, ReloadsSeeWritesAndAnUnchangedPeriodPublishesNothing)
{
    putBill(1, 7, localSeconds(2024, 3, 2, 9), 1);
    const Book book = bookManager().currentBook();
    HomePageDataLoader loader;
    int published = 0;
    QObject::connect(&homeDataProvider(), &HomeDataProvider::changed, [&] { ++published; });
    awaitTask(loader.loadData(DateFilter::create(2024, 3), book));
    EXPECT_EQ(published, 1);
    awaitTask(loader.loadData(DateFilter::create(2024, 3), book));
    EXPECT_EQ(published, 1);

    putBill(2, 7, localSeconds(2024, 3, 3, 9), 2);
    awaitTask(loader.loadData(DateFilter::create(2024, 3), book));
    EXPECT_EQ(idsOf(*homeDataProvider().value()), (QList<qint64> { 2, 1 }));
    EXPECT_EQ(published, 2);

    {
        // Another connection to the file, as the repair or a second window has.
        auto other = DBProvider::createForFile(dir.filePath(QStringLiteral("client.db")));
        DBProvider::Scope otherScope(*other);
        putBill(3, 7, localSeconds(2024, 3, 4, 9), 3);
        awaitTask(other->close());
    }
    awaitTask(loader.loadData(DateFilter::create(2024, 3), book));
    EXPECT_EQ(idsOf(*homeDataProvider().value()), (QList<qint64> { 3, 2, 1 }));
    EXPECT_EQ(published, 3);
}

// A reload after writes through this connection reads only the bills they
// touched, and gives the period exactly as a whole read does; a write that
// touches none of the period's bills publishes nothing.
TEST_F(HomePeriodLoadingTest, AReloadAfterASaveReadsOnlyTheChangedBills)
{
    for (qint64 id = 1; id <= 6; ++id)
        putBill(id, 7, localSeconds(2024, 3, int(id) * 2, 9), double(id));
    const Book book = bookManager().currentBook();
    const DateFilter march = DateFilter::create(2024, 3);
    const BillTimeRange range = periodRange(book, march);
    HomePageDataLoader loader;
    int published = 0;
    QObject::connect(&homeDataProvider(), &HomeDataProvider::changed, [&] { ++published; });
    awaitTask(loader.loadData(march, book));
    ASSERT_EQ(published, 1);
    int reads = PeriodBillCache::fileReads();
    const auto run = [](std::function<void(SqlConnection &)> body) {
        awaitTask(DBProvider::db().run<bool>([body](SqlConnection &c) {
            body(c);
            return true;
        }));
    };
    const auto wholeRead = [&] {
        return awaitTask(DBProvider::db().run<QList<qint64>>([&](SqlConnection &c) {
            QList<qint64> ids;
            for (const Bill &b : PeriodBillCache::firstOn(c, uid, 7, range, 1000))
                ids << b.id;
            return ids;
        }));
    };
    struct Step {
        const char *what;
        std::function<void()> write;
        bool publishes;
    };
    const std::vector<Step> steps {
        { "a new bill", [&] { putBill(7, 7, localSeconds(2024, 3, 5, 9), 7); }, true },
        { "a bill moved to another day", [&] { putBill(2, 7, localSeconds(2024, 3, 30, 9), 2); }, true },
        { "a bill moved out of the month", [&] { putBill(3, 7, localSeconds(2024, 4, 2, 9), 3); }, true },
        { "a bill deleted",
            [&] {
                run([](SqlConnection &c) { c.execute(QStringLiteral("DELETE FROM user_bill WHERE id=4")); });
            },
            true },
        { "a bill of another book", [&] { putBill(8, 9, localSeconds(2024, 3, 6, 9), 8); }, false },
        { "a bill of another month", [&] { putBill(9, 7, localSeconds(2024, 2, 6, 9), 9); }, false },
        { "a bill at the same second, a higher id", [&] { putBill(10, 7, localSeconds(2024, 3, 12, 9), 10); },
            true },
    };
    // Read again whole: what the bills carry besides their own rows.
    const std::vector<Step> whole {
        { "a category saved",
            [&] {
                Category cat;
                cat.id = 55;
                cat.name = QStringLiteral("Food");
                cat.level = 1;
                cat.bookId = 7;
                awaitTask(CategoryDao().saveAll({ cat }));
            },
            true },
        { "a refund of another month", [&] { putBill(56, 7, localSeconds(2024, 4, 3, 9), 1, Bill::Refund); },
            true },
    };
    for (const Step &step : steps) {
        const int before = published;
        step.write();
        awaitTask(loader.loadData(march, book));
        EXPECT_EQ(PeriodBillCache::fileReads(), reads) << step.what;
        EXPECT_EQ(published, before + (step.publishes ? 1 : 0)) << step.what;
        EXPECT_EQ(idsOf(*homeDataProvider().value()), wholeRead()) << step.what;
    }
    EXPECT_EQ(idsOf(*homeDataProvider().value()), (QList<qint64> { 2, 10, 6, 5, 7, 1 }));
    int wholeReads = 0;
    for (const Step &step : whole) {
        step.write();
        awaitTask(loader.loadData(march, book));
        EXPECT_EQ(PeriodBillCache::fileReads(), reads + ++wholeReads) << step.what;
        EXPECT_EQ(idsOf(*homeDataProvider().value()), wholeRead()) << step.what;
    }
    reads += wholeReads;

    // More changes than the log keeps: read again.
    for (qint64 id = 100; id < 400; ++id)
        putBill(id, 7, localSeconds(2024, 2, 1 + int(id % 28), 9), 1);
    putBill(12, 7, localSeconds(2024, 3, 8, 9), 12);
    awaitTask(loader.loadData(march, book));
    EXPECT_EQ(PeriodBillCache::fileReads(), reads + 1);
    EXPECT_EQ(idsOf(*homeDataProvider().value()), wholeRead());
    // The log starts again from there.
    putBill(13, 7, localSeconds(2024, 3, 9, 9), 13);
    awaitTask(loader.loadData(march, book));
    EXPECT_EQ(PeriodBillCache::fileReads(), reads + 1);
    EXPECT_EQ(idsOf(*homeDataProvider().value()), wholeRead());

    // Another connection's write is not in this connection's log: read again.
    {
        auto other = DBProvider::createForFile(dir.filePath(QStringLiteral("client.db")));
        DBProvider::Scope otherScope(*other);
        putBill(11, 7, localSeconds(2024, 3, 7, 9), 11);
        awaitTask(other->close());
    }
    awaitTask(loader.loadData(march, book));
    EXPECT_EQ(PeriodBillCache::fileReads(), reads + 2);
    EXPECT_EQ(idsOf(*homeDataProvider().value()), wholeRead());
}

// A period that has more than a screen of bills shows its first whole days
// before the rest; until the whole period is there it is not complete, and
// a load of another period never leaves the old one's figures showing.
TEST_F(HomePeriodLoadingTest, FirstWholeDaysComeFirstAndAnotherPeriodShowsNoOldFigures)
{
    // Ten bills a day from 1 to 11 March and five on the 12th: the newest
    // 80 end inside the 4th.
    ASSERT_EQ(HomePageDataLoader::kFirstRows, 80);
    qint64 id = 0;
    for (int day = 1; day <= 12; ++day)
        for (int i = 0; i < (day == 12 ? 5 : 10); ++i)
            putBill(++id, 7, localSeconds(2024, 3, day, 8, i), 1);
    putBill(++id, 7, localSeconds(2024, 2, 10, 8), 5);
    const Book book = bookManager().currentBook();

    struct Seen {
        qsizetype bills;
        bool complete;
        int month;
    };
    QList<Seen> seen;
    QObject::connect(&homeDataProvider(), &HomeDataProvider::changed, [&] {
        const auto shown = homeDataProvider().shown();
        seen.append(
            { shown->dayList->bills().size(), homeDataProvider().complete(), shown->dateFilter.month });
    });
    HomePageDataLoader loader;
    awaitTask(loader.loadData(DateFilter::create(2024, 3), book));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].bills, 85); // the 12th down to the 4th, whole
    EXPECT_FALSE(seen[0].complete);
    EXPECT_EQ(seen[1].bills, 115);
    EXPECT_TRUE(seen[1].complete);

    seen.clear();
    auto load = loader.loadData(DateFilter::create(2024, 2), book);
    // At once: nothing of March under February.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen[0].bills, 0);
    EXPECT_EQ(seen[0].month, 2);
    EXPECT_FALSE(seen[0].complete);
    awaitTask(std::move(load));
    EXPECT_TRUE(homeDataProvider().complete());
    EXPECT_EQ(idsOf(*homeDataProvider().shown()), (QList<qint64> { id }));
}

} // namespace
