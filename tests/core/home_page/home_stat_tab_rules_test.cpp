/*
 * Checks the rules that turn a period's statistics into the rows of a statistics tab, and the
 * split of one category into its parts. Small builders make the input: cate and special give
 * single statistics, and full gives a period that has something for each kind of row except the
 * note and the footer. The first group of tests passes these to free functions that choose rows,
 * the shown type, the target of a tap, the period of a time row and the earlier value. The second
 * group checks that the list and the pie built from a parent category stay in step.
 */
#include "core/home_page/home_stat_tab_rules.h"
#include "core/home_page/sub_category_stat_parts.h"
#include "core/statistics/local_stat_helper.h"

#include <gtest/gtest.h>

using HomeStatTabRules::CategoryTap;
using HomeStatTabRules::categoryTap;
using HomeStatTabRules::periodOfTimeGroup;
using HomeStatTabRules::previousValue;
using HomeStatTabRules::Row;
using HomeStatTabRules::RowContext;
using HomeStatTabRules::RowKind;
using HomeStatTabRules::rows;
using HomeStatTabRules::typeAfterResult;

namespace {

// The total and the own part are set independently, so a caller has to pick numbers that fit:
// cate(1, 0, 100, 0, 30) needs children worth 70.
CategoryStat cate(qint64 id, int type, double spend, double income = 0, double self = 0)
{
    Category c(type);
    c.id = id;
    c.name = QStringLiteral("C%1").arg(id);
    CategoryStat s(c);
    // A zero amount adds nothing to the set, so cate(9, 0, 0) stands for a category without any
    // spending or income.
    if (spend > 0)
        s.statSet.addPureSpend(spend);
    if (income > 0)
        s.statSet.addPureIncome(income);
    s.selfValue = self;
    return s;
}

// No id, amount or child is set here, so a tap on the result is decided by the code alone.
CategoryStat special(int code)
{
    return CategoryStat(Category::buildTypedCategory(code, QStringLiteral("S"), QString()));
}

// Drops the index and the last mark, so a whole layout can be compared as one list; those two
// fields are checked separately.
QList<RowKind> kinds(const QList<Row> &rows)
{
    QList<RowKind> out;
    for (const Row &r : rows)
        out << r.kind;
    return out;
}

// The expected layouts depend on these counts: two expense categories give two ranking rows, one
// income category gives one, and the day and the average give two time rows. Changing a count here
// shifts the row positions used below.
TimeRangeStatistics full()
{
    TimeRangeStatistics s;
    s.spendCategoryStats = std::vector<CategoryStat> { cate(1, 0, 30), cate(2, 0, 20) };
    s.incomeCategoryStats = std::vector<CategoryStat> { cate(3, 1, 0, 100) };
    auto day = std::make_shared<DayStat>();
    day->time = 1710000000;
    auto avg = std::make_shared<DayStat>();
    // The average stands after the day, which is why it is the row marked as last in its table.
    avg->isAverage = true;
    s.timeGroupStats = std::vector<std::shared_ptr<TimeGroupStat>> { day, avg };
    // Two members are the fewest shown here to bring up the member card; with one of them removed
    // the card goes away.
    MemberStat a, b;
    s.memberStats = std::vector<MemberStat> { a, b };
    s.bills = QList<Bill> { Bill() };
    return s;
}

TEST(HomeStatTabRules, RowsFollowTheResultAndTheLayout)
{
    const RowContext mobile;
    struct Case {
        const char *what;
        TimeRangeStatistics stats;
        int type;
        // Judging by the cases, the initialisers stand for: a single month, the number of books,
        // equal range settings, phone layout. The note needs true, more than one, and false in the
        // first three; the footer depends on the fourth being false.
        RowContext context;
        QList<RowKind> expected;
    } cases[] = {
        { "an empty period shows the summary alone", TimeRangeStatistics(), 0, mobile,
            { RowKind::TopItems } },
        { "every kind of row, expense", full(), 0, mobile,
            { RowKind::TopItems, RowKind::Chart, RowKind::Members, RowKind::Pie, RowKind::Category,
                RowKind::Category, RowKind::TableHeader, RowKind::TimeGroup, RowKind::TimeGroup,
                RowKind::AllBills } },
        { "income: its one category", full(), 1, mobile,
            { RowKind::TopItems, RowKind::Chart, RowKind::Members, RowKind::Pie, RowKind::Category,
                RowKind::TableHeader, RowKind::TimeGroup, RowKind::TimeGroup, RowKind::AllBills } },
        { "one month over two books with different range settings: the note", TimeRangeStatistics(), 0,
            { true, 2, false, true }, { RowKind::Note, RowKind::TopItems } },
        { "same range settings: no note", TimeRangeStatistics(), 0, { true, 2, true, true },
            { RowKind::TopItems } },
        { "a year: no note", TimeRangeStatistics(), 0, { false, 2, false, true }, { RowKind::TopItems } },
        { "one book: no note", TimeRangeStatistics(), 0, { true, 1, false, true }, { RowKind::TopItems } },
        { "wider than a phone: the footer", TimeRangeStatistics(), 0, { false, 1, true, false },
            { RowKind::TopItems, RowKind::Footer } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(kinds(rows(c.stats, c.type, c.context)), c.expected) << c.what;

    // One member shows no member card.
    TimeRangeStatistics one = full();
    one.memberStats->pop_back();
    EXPECT_FALSE(kinds(rows(one, 0, mobile)).contains(RowKind::Members));
    // Ranking rows carry their place and the last one is marked.
    const QList<Row> r = rows(full(), 0, mobile);
    // Positions in this layout: 0 summary, 1 chart, 2 members, 3 pie, 4 and 5 categories, 6 table
    // header, 7 and 8 time groups, 9 all bills. The index restarts at 0 for the ranking and is not
    // the position in the whole list.
    EXPECT_EQ(r[4].index, 0);
    EXPECT_FALSE(r[4].last);
    EXPECT_EQ(r[5].index, 1);
    EXPECT_TRUE(r[5].last);
    EXPECT_TRUE(r[8].last); // the average row ends the table
}

TEST(HomeStatTabRules, TheShownTypeFlipsWhenItsListIsEmpty)
{
    TimeRangeStatistics empty;
    // Just the list of the shown type counts. With both lists empty the type still flips, so two
    // empty results in a row go 0, 1, 0.
    EXPECT_EQ(typeAfterResult(empty, 0), 1);
    EXPECT_EQ(typeAfterResult(empty, 1), 0); // and back again on the next result
    TimeRangeStatistics incomeOnly;
    incomeOnly.incomeCategoryStats = std::vector<CategoryStat> { cate(3, 1, 0, 10) };
    EXPECT_EQ(typeAfterResult(incomeOnly, 0), 1);
    // The income list has an entry, so type 1 is kept although there are no expenses.
    EXPECT_EQ(typeAfterResult(incomeOnly, 1), 1);
    EXPECT_EQ(typeAfterResult(full(), 0), 0);
}

// Special categories are told apart by code. Expense and income share one target for
// reimbursements and for refunds, but interest has a separate target for each side. An unknown
// special code gives NotSupported and does not fall back to the list of category bills.
TEST(HomeStatTabRules, CategoryTapsByKindAndCode)
{
    CategoryStat parent = cate(1, 0, 50);
    // The child is what makes the difference: the plain category below has the same type and no
    // subStats, and it opens its bills.
    parent.subStats = std::vector<CategoryStat> { cate(11, 0, 20) };
    struct Case {
        const char *what;
        CategoryStat stat;
        CategoryTap expected;
    } cases[] = {
        { "a parent with children opens the sub-category sheet", parent, CategoryTap::SubCategories },
        { "a plain category lists its bills", cate(2, 0, 10), CategoryTap::CategoryBills },
        { "fee", special(10021), CategoryTap::FeeBills },
        { "discount", special(20021), CategoryTap::DiscountBills },
        { "reimbursement expense", special(10022), CategoryTap::Reimbursement },
        { "reimbursement income", special(20022), CategoryTap::Reimbursement },
        { "refund expense", special(10023), CategoryTap::RefundDifference },
        { "refund income", special(20023), CategoryTap::RefundDifference },
        { "interest expense", special(-10024), CategoryTap::InterestExpense },
        { "interest income", special(-20024), CategoryTap::InterestIncome },
        { "any other special code", special(30001), CategoryTap::NotSupported },
    };
    for (const Case &c : cases)
        EXPECT_EQ(categoryTap(c.stat), c.expected) << c.what;
}

// The argument's concrete class decides the kind of period: a month, a whole year or a single day.
// The result is optional, and a row without a period of its own gives none.
TEST(HomeStatTabRules, PeriodRowsOpenExactlyTheirPeriod)
{
    MonthStat month;
    month.year = 2024;
    month.month = 2;
    const auto m = periodOfTimeGroup(month);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->year, 2024);
    EXPECT_EQ(m->month, 2);
    YearStat year;
    year.year = 2023;
    const auto y = periodOfTimeGroup(year);
    ASSERT_TRUE(y);
    // The year number alone would not tell a year period from a month within that year.
    EXPECT_TRUE(y->isYearFilter());
    EXPECT_EQ(y->year, 2023);
    DayStat day;
    day.time = 1710410400; // 14 March 2024, mid-morning in Europe
    const auto d = periodOfTimeGroup(day);
    ASSERT_TRUE(d);
    EXPECT_LE(d->getStartDayInSec(), day.time);
    EXPECT_GE(d->getEndDayInSec(), day.time);
    // A local day lasts 25 hours when clocks go back, so the limit lies above that, while a range
    // of two days would still exceed it.
    EXPECT_LT(d->getEndDayInSec() - d->getStartDayInSec(), 26 * 3600) << "one day only";
    MonthStat average;
    // The flag alone has to stop the row from opening, whatever its year and month hold.
    average.isAverage = true;
    EXPECT_FALSE(periodOfTimeGroup(average)) << "the average row opens nothing";
}

TEST(HomeStatTabRules, PreviousValueComesFromTheSameCategory)
{
    TimeRangeStatistics now = full();
    auto before = std::make_shared<TimeRangeStatistics>();
    // The order is the reverse of the current list. A lookup by position would find 7 for category
    // 1, while matching the category finds 9.
    before->spendCategoryStats = std::vector<CategoryStat> { cate(2, 0, 7), cate(1, 0, 9) };
    now.previous = before;
    EXPECT_EQ(previousValue(now, 0, (*now.spendCategoryStats)[0]), 9);
    // The earlier period has no income list at all, which gives no value and not zero.
    EXPECT_EQ(previousValue(now, 1, (*now.incomeCategoryStats)[0]), std::nullopt);
    // Here the statistics have no earlier period to look into.
    EXPECT_EQ(previousValue(full(), 0, (*now.spendCategoryStats)[0]), std::nullopt);
}

// Reads the amount each part stands for, which differs from getValue for a parent shown among its
// own children.
std::vector<double> values(const std::vector<CategoryStat> &list)
{
    std::vector<double> out;
    for (const CategoryStat &s : list)
        out.push_back(SubCategoryStatParts::partValue(s));
    return out;
}

TEST(SubCategoryStatParts, OwnPartAndChildrenInOneOrder)
{
    // No own value: three children, nothing under the parent's name.
    CategoryStat parent = cate(1, 0, 60);
    parent.subStats = std::vector<CategoryStat> { cate(11, 0, 10), cate(12, 0, 30), cate(13, 0, 20) };
    SubCategoryStatParts p = SubCategoryStatParts::build(parent);
    // The input order 10, 30, 20 comes out sorted by falling value, and the parent adds no part
    // because its own value is 0.
    EXPECT_EQ(values(p.items), (std::vector<double> { 30, 20, 10 }));
    EXPECT_EQ(values(p.pieStats), (std::vector<double> { 30, 20, 10 }));

    // Own 30 among children of 50 and 20: 50, own, 20 in both lists; the row
    // is the parent's statistic, the slice holds the own amount alone.
    CategoryStat own = cate(1, 0, 100, 0, 30);
    own.subStats = std::vector<CategoryStat> { cate(11, 0, 20), cate(12, 0, 50) };
    p = SubCategoryStatParts::build(own);
    // The parent's row is sorted by its own 30, not by its total of 100, which would have put it
    // first.
    EXPECT_EQ(values(p.items), (std::vector<double> { 50, 30, 20 }));
    EXPECT_EQ(p.items[1].category->id, 1);
    EXPECT_EQ(p.items[1].getValue(), 100) << "the row keeps the parent's statistic";
    EXPECT_EQ(p.pieStats[1].getValue(), 30);
    // The slice needs a statistic set of its own: with the parent's set it would count the
    // children's 70 a second time.
    EXPECT_EQ(p.pieStats[1].statSet.totalSpend(), 30);
    // Both lists have to agree index by index, since a row and its slice are matched by place.
    for (size_t i = 0; i < p.items.size(); ++i)
        EXPECT_EQ(p.items[i].category->id, p.pieStats[i].category->id) << "same place, same colour";

    // An income category's own part joins the pie as income.
    CategoryStat income = cate(5, 1, 0, 80, 25);
    income.subStats = std::vector<CategoryStat> { cate(51, 1, 0, 55) };
    p = SubCategoryStatParts::build(income);
    // The total of 80 is 55 from the child and 25 of its own, so the own part comes second. Its
    // amount has to land on the income side, or the slice would count as spending.
    EXPECT_EQ(p.pieStats[1].statSet.totalIncome(), 25);
    EXPECT_EQ(p.pieStats[1].statSet.totalSpend(), 0);
    EXPECT_EQ(SubCategoryStatParts::typeOf(income), 1);

    // Nothing at all: no rows, no slices.
    p = SubCategoryStatParts::build(cate(9, 0, 0));
    EXPECT_TRUE(p.items.empty());
    EXPECT_TRUE(p.pieStats.empty());
}

// The count is passed in by the caller and appears from 5 upwards; 4 leaves the title bare.
TEST(SubCategoryStatParts, TitleCountsFromFiveParts)
{
    const CategoryStat food = cate(1, 0, 10);
    EXPECT_EQ(SubCategoryStatParts::title(food, 4), QStringLiteral("C1-子类统计"));
    EXPECT_EQ(SubCategoryStatParts::title(food, 5), QStringLiteral("C1-子类统计 (5)"));
    // A default statistic must still give a title, with an empty name part, and counts as type 0.
    EXPECT_EQ(SubCategoryStatParts::title(CategoryStat(), 0), QStringLiteral("-子类统计"));
    EXPECT_EQ(SubCategoryStatParts::typeOf(CategoryStat()), 0);
}

} // namespace
