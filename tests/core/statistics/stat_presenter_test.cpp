/*
 * Checks how the presenter turns a set of filters into one delivery to its view, and how long the
 * shared filter providers keep their state. A refresh is a coroutine that loads from the fixture's
 * database, so the tests can start a second one, or destroy the page, before the first has been
 * awaited. The bills lie in three neighbouring months across a change of year, which lets the
 * comparison period be told by its sum. The last test turns to the providers, whose state lasts as
 * long as some lease is held.
 */
#include "core/statistics/stat_presenter.h"

#include "core/statistics/stat_filter_providers.h"
#include "stat_db_fixture.h"

#include <gtest/gtest.h>

namespace {

// Stores each delivery, so a late or doubled one shows up in the count.
class RecordingView : public StatView {
public:
    void onGetData(TimeRangeStatistics statistics) override { received.push_back(std::move(statistics)); }
    std::vector<TimeRangeStatistics> received;
};

class StatPresenterTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        save({ bill(1, Bill::Spend, 12.5, at(2023, 12, 24)), bill(2, Bill::Spend, 40, at(2024, 1, 6)),
            bill(3, Bill::Income, 100, at(2024, 2, 1)) });
        setNow(2024, 2, 10);
    }
};

TEST_F(StatPresenterTest, OnlyTheLatestRefreshReachesTheView)
{
    RecordingView view;
    QObject page;
    StatPresenterImpl presenter(&view, &page);
    // Passed by pointer to both loads, so it has to outlive them. The null member filter means no
    // restriction by member.
    BookFilter books(book());
    // Started back to back; the first one's loads finish first.
    QCoro::Task<> first = presenter.refresh(DateFilter::newMonthFilter(2024, 1), &books, nullptr, {}, {}, {});
    QCoro::Task<> second
        = presenter.refresh(DateFilter::newMonthFilter(2024, 2), &books, nullptr, {}, {}, {});
    // Both loads are run to their end, so a late delivery by the first would be counted. The one
    // that arrives has February's income of 100, where January would have 0.
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    ASSERT_EQ(view.received.size(), 1);
    EXPECT_DOUBLE_EQ(view.received.front().statSet.totalIncome(), 100);
    EXPECT_EQ(presenter.requestCount(), 2);
}

TEST_F(StatPresenterTest, ComparisonPeriodIsThePeriodBefore)
{
    DateFilter range;
    // Covers exactly the days of January, yet expects no comparison: the kind of filter decides,
    // not the days.
    range.setTimeRangeFilter(localDateTime(2024, 1, 1), localDateTime(2024, 1, 31));
    struct Case {
        const char *what;
        DateFilter date;
        std::optional<double> previousSpend;
    } cases[] = {
        { "January compares with December of the year before", DateFilter::newMonthFilter(2024, 1), 12.5 },
        { "a year compares with the year before", DateFilter::newYearFilter(2024), 12.5 },
        { "a range has no comparison", range, std::nullopt },
        { "all time has no comparison", DateFilter(), std::nullopt },
    };
    for (const Case &c : cases) {
        RecordingView view;
        QObject page;
        StatPresenterImpl presenter(&view, &page);
        BookFilter books(book());
        awaitTask(presenter.refresh(c.date, &books, nullptr, {}, {}, {}));
        ASSERT_EQ(view.received.size(), 1) << c.what;
        const auto &previous = view.received.front().previous;
        EXPECT_EQ(previous != nullptr, c.previousSpend.has_value()) << c.what;
        // Guards the pointer, so a missing comparison is reported by the check above and not by a
        // crash here.
        if (previous && c.previousSpend) {
            EXPECT_DOUBLE_EQ(previous->statSet.totalSpend(), *c.previousSpend) << c.what;
        }
    }
}

TEST_F(StatPresenterTest, NothingIsReportedOnceThePageIsGone)
{
    RecordingView view;
    // Held by pointer so it can be destroyed in the middle of a load. The view lives on, so an
    // empty list shows that the presenter watches the page.
    auto page = std::make_unique<QObject>();
    StatPresenterImpl presenter(&view, page.get());
    BookFilter books(book());
    QCoro::Task<> load = presenter.refresh(DateFilter::newMonthFilter(2024, 1), &books, nullptr, {}, {}, {});
    page.reset();
    awaitTask(std::move(load));
    EXPECT_TRUE(view.received.empty());
}

TEST_F(StatPresenterTest, ProvidersStartAgainWhenTheLastViewLetsGo)
{
    auto &p = statFilters();
    {
        StatFilterProviders::Lease page;
        EXPECT_TRUE(p.dateFilter() == DateFilter::newMonthFilter());
        ASSERT_TRUE(p.bookFilter());
        EXPECT_EQ(p.bookFilter()->firstId(), BookManager::instance().getCurrentBookId());
        EXPECT_FALSE(p.memberFilter()->hasValue());

        QPointer<BookFilter> shared = p.bookFilter();
        int refreshes = 0;
        // The lambda refers to a local of this block while the providers outlive it, so the
        // connection has to be cut before the block ends.
        QObject::connect(&p, &StatFilterProviders::refreshChanged, [&](int) { ++refreshes; });
        p.setDateFilter(DateFilter::newYearFilter(2020));
        p.setCurrencyFilter(CurrencyFilter(QStringLiteral("USD")));
        p.setTagsFilter(TagsFilter());
        p.bookFilter()->addBook(book(7));
        // Only this call raises the count; the setters above leave it alone, which is why 1 is
        // expected below.
        p.increaseRefresh();
        {
            // Ending this inner lease must not reset anything, because the outer one is still
            // held.
            StatFilterProviders::Lease other; // a second view sees the same state
            EXPECT_TRUE(p.dateFilter() == DateFilter::newYearFilter(2020));
            EXPECT_EQ(p.bookFilter(), shared.data());
        }
        EXPECT_EQ(p.refresh(), 1);
        EXPECT_EQ(refreshes, 1);
        p.setTagsFilter(std::nullopt);
        EXPECT_FALSE(p.tagsFilter()) << "a null result clears an earlier tag filter";
        QObject::disconnect(&p, &StatFilterProviders::refreshChanged, nullptr, nullptr);
    }
    // No lease was held just before this one, so the period, currency, count and the added book 7
    // are all back to their defaults.
    StatFilterProviders::Lease again;
    EXPECT_TRUE(p.dateFilter() == DateFilter::newMonthFilter());
    EXPECT_FALSE(p.currencyFilter());
    EXPECT_EQ(p.refresh(), 0);
    EXPECT_EQ(p.bookFilter()->books().size(), 1);
}

} // namespace
