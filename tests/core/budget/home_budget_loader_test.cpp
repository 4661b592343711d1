/*
 * Checks which period's budget the home page shows and when it is fetched again. Budgets are
 * stored for several periods, then loadFromDB picks one by the filter and an optional type, and
 * the filter of the returned set tells which period was really used. loadFromAPI replaces a
 * period's rows and notes the time under a key made of book, range and period, and isStale
 * compares that time with the clock. The clock is fixed in SetUp and moved by hand, so ages are
 * exact to the millisecond.
 */
#include "budget_db_fixture.h"
#include "core/budget/home_budget_loader.h"
#include "core/functions.h"
#include "core/kv/kv.h"

namespace {

class HomeBudgetLoaderTest : public BudgetDbFixture {
protected:
    void SetUp() override
    {
        BudgetDbFixture::SetUp();
        setNow(2024, 3, 20);
    }

    // Stores a whole-book budget of `limit` for the period.
    void wholeBudget(const DateFilter &filter, double limit)
    {
        store(filter, { budgetOf(nextId++, 1, std::nullopt, limit, filter) });
    }

    // The limit of the loaded set's whole-book budget and the period it is for.
    std::pair<double, QString> load(const DateFilter &filter, std::optional<int> type)
    {
        // Without a type the loader keeps to the given period; with one it may move to another,
        // which shows in the set's filter.
        const BudgetSetV2 set = awaitTask(HomeBudgetLoader().loadFromDB(filter, type));
        const UserBudget *full = set.getFullBudget();
        return { full ? full->money : -1, set.filter.getValue() };
    }

    // Counts up so that budgets stored for several periods in one test have different ids.
    qint64 nextId = 1;
};

TEST_F(HomeBudgetLoaderTest, RefreshKeyNamesBookRangeAndPeriod)
{
    Book plain = book(12);
    Book custom = book(12, QStringLiteral("m5"));
    // The parts are book id 12, range m5 and period 2024,3. The range is part of the key, so
    // changing a book's month start makes its budgets count as not yet fetched.
    EXPECT_EQ(HomeBudgetLoader::homeBudgetRefreshKey(DateFilter::create(2024, 3), custom),
        QStringLiteral("budget_refresh_12m5_2024,3"));
    // A book without a range of its own adds nothing after its id.
    EXPECT_EQ(HomeBudgetLoader::homeBudgetRefreshKey(DateFilter::newYearFilter(2024), plain),
        QStringLiteral("budget_refresh_12_2024"));
    // All time has no year or month and is written as -1.
    EXPECT_EQ(HomeBudgetLoader::homeBudgetRefreshKey(DateFilter(), book(3, QStringLiteral("all"))),
        QStringLiteral("budget_refresh_3all_-1"));
}

TEST_F(HomeBudgetLoaderTest, BudgetTypeChoosesThePeriod)
{
    const DateFilter thisMonth = DateFilter::create(2024, 3);
    // Deliberately left without a budget, to show where a missing one is filled from another
    // period and where it is not.
    const DateFilter lastMonth = DateFilter::create(2024, 2);
    const DateFilter thisYear = DateFilter::newYearFilter(2024);
    const DateFilter lastYear = DateFilter::newYearFilter(2023);
    DateFilter range;
    range.setTimeRangeFilter(
        QDateTime::fromSecsSinceEpoch(at(2024, 3, 1)), QDateTime::fromSecsSinceEpoch(at(2024, 3, 9)));
    wholeBudget(thisMonth, 300);
    wholeBudget(thisYear, 4000);
    wholeBudget(lastYear, 3000);

    struct Case {
        const char *name;
        DateFilter filter;
        std::optional<int> type;
        double limit; // -1: no budget
        QString period;
    };
    // No type means exact, 0 default, 1 month first and 2 year first. Month first turns the
    // current year into this month, but 2023 does not contain it and keeps its own 3000. Year
    // first turns February into 2024 with 4000. A time range and an unknown type find nothing and
    // keep their filter.
    const std::vector<Case> cases = {
        { "exact month", thisMonth, std::nullopt, 300, "2024,3" },
        { "exact, nothing stored", lastMonth, std::nullopt, -1, "2024,2" },
        { "default, own budgets", thisMonth, 0, 300, "2024,3" },
        { "default, all time takes the year", DateFilter(), 0, 4000, "2024" },
        { "default, past month stays empty", lastMonth, 0, -1, "2024,2" },
        { "month first, this year", thisYear, 1, 300, "2024,3" },
        { "month first, last year", lastYear, 1, 3000, "2023" },
        { "month first, a range", range, 1, -1, range.getValue() },
        { "year first, a month", lastMonth, 2, 4000, "2024" },
        { "year first, all time", DateFilter(), 2, 4000, "2024" },
        { "year first, a range", range, 2, -1, range.getValue() },
        { "unknown type", thisMonth, 7, -1, "2024,3" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [limit, period] = load(c.filter, c.type);
        EXPECT_DOUBLE_EQ(limit, c.limit);
        EXPECT_EQ(period, c.period);
    }
}

TEST_F(HomeBudgetLoaderTest, DefaultTypeFallsBackBetweenThisMonthAndThisYear)
{
    const DateFilter thisMonth = DateFilter::create(2024, 3);
    const DateFilter thisYear = DateFilter::newYearFilter(2024);
    // Only a month budget: the year and all time show it.
    wholeBudget(thisMonth, 300);
    // The year has no budget of its own, so March's 300 is shown and the set reports 2024,3
    // instead of 2024.
    EXPECT_EQ(load(thisYear, 0), std::make_pair(300.0, QStringLiteral("2024,3")));
    EXPECT_EQ(load(DateFilter(), 0), std::make_pair(300.0, QStringLiteral("2024,3")));
    // Only a year budget: the current month shows it.
    store(thisMonth, {});
    // The empty list stored just before removed March's budget, so only the year is left to fall
    // back to.
    wholeBudget(thisYear, 4000);
    EXPECT_EQ(load(thisMonth, 0), std::make_pair(4000.0, QStringLiteral("2024")));
}

TEST_F(HomeBudgetLoaderTest, ServerLoadStoresThePeriodAndItsRefreshTime)
{
    const DateFilter march = DateFilter::create(2024, 3);
    const QString key = HomeBudgetLoader::homeBudgetRefreshKey(march, book());
    // A local limit that differs from the server's 500, so that a row left behind would be
    // noticed.
    wholeBudget(march, 999);
    budgets->put(uid, 1, QStringLiteral("2024,3"),
        Json::array({ BudgetPeer::budget(77, 1, 1, std::nullopt, 500, "2024,3") }));

    const auto set = awaitTask(HomeBudgetLoader().loadFromAPI(march));
    ASSERT_TRUE(set);
    ASSERT_TRUE(set->getFullBudget());
    EXPECT_DOUBLE_EQ(set->getFullBudget()->money, 500);
    // Exact equality works because the test clock stands still during the load.
    EXPECT_EQ(KV::getUserInt(key), nowMs());
    EXPECT_FALSE(HomeBudgetLoader::isStale(march, book()));
    EXPECT_EQ(load(march, std::nullopt).first, 500); // the old row was replaced

    // Stale only after more than 4 hours.
    advanceMs(HomeBudgetLoader::kRefreshMs);
    // An age of exactly kRefreshMs still counts as fresh; one more millisecond tips it over.
    EXPECT_FALSE(HomeBudgetLoader::isStale(march, book()));
    advanceMs(1);
    EXPECT_TRUE(HomeBudgetLoader::isStale(march, book()));

    // A refused load keeps the rows and the time of the last good one.
    const qint64 before = *KV::getUserInt(key);
    peer->failNext("/budget/list", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(HomeBudgetLoader().loadFromAPI(march)));
    // Keeping the old time leaves the period stale, so the next automatic refresh asks the server
    // again.
    EXPECT_EQ(KV::getUserInt(key), before);
    EXPECT_EQ(load(march, std::nullopt).first, 500);

    // An empty answer clears the period.
    budgets->put(uid, 1, QStringLiteral("2024,3"), Json::array());
    // A set is returned even though it holds no budgets, which tells an empty answer from a
    // refused one.
    EXPECT_TRUE(awaitTask(HomeBudgetLoader().loadFromAPI(march)));
    EXPECT_EQ(load(march, std::nullopt).first, -1);
}

} // namespace
