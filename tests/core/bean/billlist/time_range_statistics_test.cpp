/*
 * Pins which list row each block of a period's statistics takes, and how its entries are ranked.
 * Two helpers build the input: a category entry with given spending and income, and a run of
 * months with an optional average entry. Positions are asked for by type, and each block begins
 * right after the one before it, so a longer category list pushes the later rows down. The ranking
 * test calls prepare() before it reads the lists back.
 */
#include "bean/billlist/time_range_statistics.h"

#include "bill_list_env.h"

namespace {

class TimeRangeStatisticsTest : public BillListEnv { };

CategoryStat category(double spend, double income)
{
    CategoryStat c(Category(0));
    c.statSet.addPureSpend(spend);
    c.statSet.addPureIncome(income);
    return c;
}

std::vector<std::shared_ptr<TimeGroupStat>> months(int n, bool withAverage)
{
    // The average entry goes last and has the same class as the months, so isAverage is what tells
    // it apart. It takes a row of its own: months(12, true) gives thirteen entries.
    std::vector<std::shared_ptr<TimeGroupStat>> out;
    for (int i = 1; i <= n; ++i) {
        auto m = std::make_shared<MonthStat>();
        m->year = 2024;
        m->month = i;
        out.push_back(m);
    }
    if (withAverage) {
        auto avg = std::make_shared<MonthStat>();
        avg->isAverage = true;
        avg->averageCount = n;
        out.push_back(avg);
    }
    return out;
}

TEST_F(TimeRangeStatisticsTest, RowLayoutOfAnEmptyPeriod)
{
    const TimeRangeStatistics s;
    EXPECT_TRUE(s.isEmpty());
    // A block without entries answers -1 for its start and end, but the header row stays. Rows 5,
    // 6 and 7 are then header, bill entry and footer, and the count is one past the footer.
    EXPECT_EQ(s.getCateStartPos(0), -1);
    EXPECT_EQ(s.getCateEndPos(0), -1);
    EXPECT_EQ(s.getTimeStatHeaderPos(0), 5);
    EXPECT_EQ(s.getTimeStatStartPos(0), -1);
    EXPECT_EQ(s.getTimeStatEndPos(0), -1);
    EXPECT_EQ(s.getBillListEntryPos(0), 6);
    EXPECT_EQ(s.getFooterPos(0), 7);
    EXPECT_EQ(s.getListCount(0), 8);
    EXPECT_FALSE(s.hasTimeGroupStats());
    EXPECT_FALSE(s.hasTimeGroupOfMonth());
    EXPECT_EQ(s.getAverageSpend(), nullptr);
}

TEST_F(TimeRangeStatisticsTest, RowLayoutFollowsTheSelectedCategories)
{
    TimeRangeStatistics s;
    s.spendCategoryStats = std::vector<CategoryStat> { category(1, 0), category(2, 0), category(3, 0) };
    s.incomeCategoryStats = std::vector<CategoryStat> { category(0, 1), category(0, 2) };
    s.timeGroupStats = months(12, true);
    // For type 0, three spending categories fill rows 5 to 7, the header is 8, thirteen time
    // entries fill 9 to 21, then come 22, 23 and a count of 24. Type 1 has two categories, so the
    // rows after them move up by one.
    struct Case {
        int type;
        int cateStart, cateEnd, header, timeStart, timeEnd, entry, footer, count;
    } const cases[] = {
        { 0, 5, 7, 8, 9, 21, 22, 23, 24 }, { 1, 5, 6, 7, 8, 20, 21, 22, 23 },
        { 2, 5, 7, 8, 9, 21, 22, 23, 24 }, // any other type selects spending
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s.getCateStartPos(c.type), c.cateStart) << c.type;
        EXPECT_EQ(s.getCateEndPos(c.type), c.cateEnd) << c.type;
        EXPECT_EQ(s.getTimeStatHeaderPos(c.type), c.header) << c.type;
        EXPECT_EQ(s.getTimeStatStartPos(c.type), c.timeStart) << c.type;
        EXPECT_EQ(s.getTimeStatEndPos(c.type), c.timeEnd) << c.type;
        EXPECT_EQ(s.getBillListEntryPos(c.type), c.entry) << c.type;
        EXPECT_EQ(s.getFooterPos(c.type), c.footer) << c.type;
        EXPECT_EQ(s.getListCount(c.type), c.count) << c.type;
    }
    EXPECT_FALSE(s.isEmpty());
    EXPECT_TRUE(s.hasTimeGroupOfMonth());
    EXPECT_FALSE(s.hasTimeGroupOfYear());
    EXPECT_FALSE(s.hasTimeGroupOfDay());
    ASSERT_NE(s.getAverageSpend(), nullptr);
    EXPECT_EQ(s.getAverageSpend()->averageCount, 12);
    EXPECT_EQ(s.getAverageSpend()->getTitleStr(), QStringLiteral("Average Expense"));

    // Without an average entry in the list the answer is null, so a caller has to test the
    // pointer.
    s.timeGroupStats = months(3, false);
    EXPECT_EQ(s.getAverageSpend(), nullptr);
}

TEST_F(TimeRangeStatisticsTest, PrepareRanksLargestFirst)
{
    TimeRangeStatistics s;
    // The first entry carries an income of 50: ranked by income it would lead this list, ranked by
    // spending it comes last with 1.
    s.spendCategoryStats = std::vector<CategoryStat> { category(1, 50), category(30, 0), category(2.5, 0) };
    s.incomeCategoryStats = std::vector<CategoryStat> { category(0, 1), category(99, 7) };
    MemberStat ann, bob;
    ann.userName = "Ann";
    ann.statSet.addPureSpend(5);
    bob.userName = "Bob";
    bob.statSet.addPureSpend(8);
    s.memberStats = std::vector<MemberStat> { ann, bob };
    s.prepare();
    EXPECT_EQ(s.spendCategoryStats->at(0).statSet.totalSpend(), 30.0);
    EXPECT_EQ(s.spendCategoryStats->at(1).statSet.totalSpend(), 2.5);
    EXPECT_EQ(s.spendCategoryStats->at(2).statSet.totalSpend(), 1.0);
    EXPECT_EQ(s.incomeCategoryStats->at(0).statSet.totalIncome(), 7.0);
    EXPECT_EQ(s.memberStats->at(0).userName, QStringLiteral("Bob"));
}

TEST_F(TimeRangeStatisticsTest, StatEntries)
{
    CategoryStat c(makeCategory(11, "Food"));
    EXPECT_EQ(c.title(), QStringLiteral("Food"));
    EXPECT_FALSE(c.hasSubList());
    c.subStats = std::vector<CategoryStat> {};
    EXPECT_FALSE(c.hasSubList());
    c.subStats->push_back(CategoryStat());
    EXPECT_TRUE(c.hasSubList());
    EXPECT_EQ(CategoryStat().title(), QString());

    // Income alone tells the arguments apart: 0 leaves it out, while 1 and 2 both give 30.
    BaseStat onlyIncome;
    onlyIncome.statSet.addPureIncome(30);
    EXPECT_EQ(onlyIncome.getValue(2), 30.0);
    EXPECT_EQ(onlyIncome.getValue(0), 0.0);
    EXPECT_EQ(onlyIncome.getValue(1), 30.0);

    EXPECT_EQ(YearStat().getTitleStr(), QStringLiteral("Average"));
    EXPECT_EQ(DayStat().getTitleStr(), QStringLiteral("Average Expense"));
}

} // namespace
