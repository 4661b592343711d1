// The statistics page's figures for a generated book, against sums taken
// over the same bills: the summary cells, the side shown, the ranking and
// the period table.
#include "core/statistics/stat_page_rules.h"
#include "core/statistics/stat_presenter.h"
#include "core/statistics/stat_summary_rules.h"

#include "book/book_manager.h"
#include "common/money/decimal.h"
#include "core/statistics/stat_db_fixture.h"
#include "core/statistics/stat_filter_providers.h"
#include "support/await.h"
#include "utils/date_utils.h"

#include <gtest/gtest.h>

namespace {

// Collects what the presenter delivers, so statisticsOf() can check that one load gives one
// result.
class FiguresView : public StatView {
public:
    void onGetData(TimeRangeStatistics statistics) override { received.push_back(std::move(statistics)); }
    std::vector<TimeRangeStatistics> received;
};

class StatPageFiguresTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        // Puts today in April, which makes March a finished month whose average is taken over all
        // 31 days.
        setNow(2026, 4, 2);
        lease = std::make_unique<StatFilterProviders::Lease>();
        category(10, "Food", 0);
        // Lunch has Food, id 10, as its parent, so its amounts have to be counted under Food in
        // the ranking.
        category(11, "Lunch", 0, 10, 2);
        category(20, "Rent", 0);
        category(30, "Salary", 1);
    }
    void TearDown() override
    {
        lease.reset();
        StatDbFixture::TearDown();
    }

    // Writes the period to the shared providers and loads with the other filters as they stand, so
    // a test can call it again for another period. prepare() is run on the result before any rule
    // reads it.
    TimeRangeStatistics statisticsOf(const DateFilter &date)
    {
        StatFilterProviders &p = statFilters();
        p.setDateFilter(date);
        FiguresView view;
        QObject page;
        StatPresenterImpl presenter(&view, &page);
        awaitTask(presenter.refresh(p.dateFilter(), p.bookFilter(), p.memberFilter(), p.currencyFilter(),
            p.categoriesFilter(), p.tagsFilter()));
        EXPECT_EQ(view.received.size(), 1u);
        TimeRangeStatistics s = view.received.empty() ? TimeRangeStatistics() : view.received.front();
        s.prepare();
        return s;
    }

    // Looks cells up by caption, so their order does not matter. A caption that is absent reads as
    // an empty string and fails the comparison with a formatted amount.
    static QMap<QString, QString> valuesOf(const QList<SummaryCell> &cells)
    {
        QMap<QString, QString> out;
        for (const SummaryCell &c : cells)
            out.insert(c.caption, c.valueText);
        return out;
    }

    std::unique_ptr<StatFilterProviders::Lease> lease;
};

TEST_F(StatPageFiguresTest, TheSummaryAndRankingOfAGeneratedBookMatchItsBills)
{
    const qint64 bookId = BookManager::instance().getCurrentBookId();
    // 93 bills over March 2026: three a day of expense, income and transfer
    // kinds, with amounts that do not add up evenly in binary.
    std::vector<Bill> bills;
    // The sums are kept with Decimal rather than plain addition, because amounts such as 0.1 and
    // 13.37 have no exact binary form and errors could build up over the bills.
    double spend = 0, income = 0, transfer = 0, food = 0;
    const qint64 cats[] = { 10, 11, 20 };
    for (int i = 0; i < 93; ++i) {
        // Three bills in a row share a day: i = 0 to 2 fall on the 1st and i = 90 to 92 on the
        // 31st, so each kind has one bill on every day of March.
        const int day = i / 3 + 1;
        const int kind = i % 3;
        // The amount is at least 0.1, so no bill is empty. For i = 8 it is 0.1 * 2 + 3 * 13.37 =
        // 40.31.
        const double money = 0.1 * (i % 7 + 1) + (i % 5) * 13.37;
        Bill b = bill(i + 1, kind == 0 ? 0 : kind == 1 ? 1 : 2, money, at(2026, 3, day, 9 + kind));
        b.bookId = bookId;
        if (kind == 0) {
            // The category changes from day to day: i = 0 is Food, i = 3 Lunch, i = 6 Rent, then
            // Food again.
            b.cateid = cats[i % 3 == 0 ? (i / 3) % 3 : 0];
            spend = Decimal::add(spend, money);
            // Everything but Rent counts as food here, since Lunch is ranked inside its parent.
            if (*b.cateid != 20)
                food = Decimal::add(food, money);
        } else if (kind == 1) {
            b.cateid = 30;
            income = Decimal::add(income, money);
        } else {
            // A transfer moves money between two accounts and gets no category; its sum must show
            // up in neither expense nor income.
            b.fromid = 1;
            b.targetid = 2;
            transfer = Decimal::add(transfer, money);
        }
        bills.push_back(b);
    }
    save(bills);

    const TimeRangeStatistics s = statisticsOf(DateFilter::create(2026, 3));
    const auto values = valuesOf(StatSummaryRules::cells(s, std::nullopt));
    EXPECT_EQ(values.value("Expense"), formatMoney(spend));
    EXPECT_EQ(values.value("Income"), formatMoney(income));
    EXPECT_EQ(values.value("Balance"), formatMoney(Decimal::sub(income, spend)));
    EXPECT_EQ(values.value("Transfer"), formatMoney(transfer));
    ASSERT_TRUE(values.contains("Average Expense")) << "a past month has a daily average";
    EXPECT_EQ(values.value("Average Expense"), formatMoney(Decimal::div(spend, 31)));

    // The ranking: top-level categories on the expense side, their values
    // adding up to the total.
    EXPECT_EQ(StatPageRules::sideOnData(s, 0), 0);
    const auto *ranking = StatPageRules::categories(s, 0);
    ASSERT_TRUE(ranking);
    ASSERT_EQ(ranking->size(), 2u) << "Lunch is inside Food";
    double ranked = 0;
    for (const CategoryStat &c : *ranking)
        ranked = Decimal::add(ranked, c.getValue());
    EXPECT_DOUBLE_EQ(ranked, spend);
    // The order of the two rows depends on their amounts, so Food is looked for at both ends. The
    // size check above makes front and back the only rows.
    EXPECT_DOUBLE_EQ(
        ranking->front().category->id == 10 ? ranking->front().getValue() : ranking->back().getValue(), food);
    EXPECT_EQ(StatPageRules::chartSide(s), 0);

    // The period table: one row a day and the average; its sums are the totals.
    const auto header = StatPageRules::tableHeader(s);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->first, QStringLiteral("Daily report"));
    ASSERT_TRUE(s.timeGroupStats);
    double daily = 0;
    // The average row stands in the same list as the days and would be added on top of the total
    // if it were not skipped.
    for (const auto &row : *s.timeGroupStats)
        if (!row->isAverage)
            daily = Decimal::add(daily, row->statSet.totalSpend());
    EXPECT_DOUBLE_EQ(daily, spend);
    // Transfers are in the bill list too: 31 bills of each of the three kinds make 93.
    EXPECT_TRUE(s.bills && s.bills->size() == 93);
}

// The side is chosen from the data: asked for expenses, a month with only an income of 500 answers
// with side 1.
TEST_F(StatPageFiguresTest, IncomeOnlyTurnsToTheIncomeSideAndEmptyPeriodsFlip)
{
    const qint64 bookId = BookManager::instance().getCurrentBookId();
    Bill pay = bill(1, 1, 500, at(2026, 2, 10), 30);
    pay.bookId = bookId;
    save({ pay });
    const TimeRangeStatistics february = statisticsOf(DateFilter::create(2026, 2));
    EXPECT_EQ(StatPageRules::sideOnData(february, 0), 1);
    EXPECT_EQ(StatPageRules::chartSide(february), 1);

    const TimeRangeStatistics empty = statisticsOf(DateFilter::create(2025, 6));
    EXPECT_EQ(StatPageRules::sideOnData(empty, 0), 1);
    EXPECT_EQ(StatPageRules::sideOnData(empty, 1), 0) << "neither side: it flips every time";
    // A header alone is allowed for an empty period; what must not occur is a header together with
    // bills.
    EXPECT_FALSE(StatPageRules::tableHeader(empty) && empty.bills && !empty.bills->isEmpty());
    EXPECT_EQ(StatSummaryRules::cells(empty, std::nullopt).size(), 3);
}

// Works on plain route values, so it needs no database fixture. The period comes either as a ready
// DateFilter or as a kind with its numbers, and an unknown kind or an empty route gives no period.
TEST(StatPageRulesTest, TheRouteGivesThePeriodToStartWith)
{
    EXPECT_EQ(
        StatPageRules::initialPeriod({ { "dateFilter", QVariant::fromValue(DateFilter::create(2024, 5)) } }),
        DateFilter::create(2024, 5));
    EXPECT_EQ(StatPageRules::initialPeriod({ { "filter", "year" }, { "year", 2024 } }),
        DateFilter::newYearFilter(2024));
    EXPECT_EQ(StatPageRules::initialPeriod({ { "filter", "month" }, { "year", 2024 }, { "month", 2 } }),
        DateFilter::create(2024, 2));
    EXPECT_FALSE(StatPageRules::initialPeriod({ { "filter", "none" } }));
    EXPECT_FALSE(StatPageRules::initialPeriod({}));
}

} // namespace
