// The single statistics page's reads, header cells, bars, tag slices and
// date panel rules over a scratch database in Berlin time.
#include "core/statistics/single_stat_chart_rules.h"
#include "core/statistics/single_stat_filter.h"

#include "bean/billlist/range_bill_list_day.h"
#include "bean/billlist/range_bill_list_month.h"
#include "common/records/tag.h"
#include "core/statistics/stat_db_fixture.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace {

// Adds tags and tagged bills to the scratch database and runs the page's two steps: load reads the
// bills for a filter and a period, and listOf groups them into the rows that the chart rules take.
class SingleStatRulesTest : public StatDbFixture {
protected:
    // Stores the tag at once. Each one gets the group id g1, even t9, so the tag group test shows
    // that a group page goes by the tags listed in its TagGroup and not by the stored group id.
    Tag tag(const char *id, const char *name)
    {
        Tag t;
        t.id = QString::fromLatin1(id);
        t.name = QString::fromLatin1(name);
        t.userid = uid;
        t.groupid = QStringLiteral("g1");
        putRow(QStringLiteral("bill_tags8"), t.toDbJson());
        return t;
    }
    // Only builds the bill in memory; a test must pass it to save before load can find it.
    Bill tagged(qint64 id, int type, double money, qint64 time, QStringList tags)
    {
        Bill b = bill(id, type, money, time);
        BillExtra extra;
        extra.tagIDs = tags;
        b.extra = extra;
        return b;
    }
    // Sorted, so a test compares which bills were read without depending on the order in which
    // they came back. Expected lists must therefore be written in ascending order.
    static QList<qint64> ids(const QList<Bill> &bills)
    {
        QList<qint64> out;
        for (const Bill &b : bills)
            out << b.id;
        std::sort(out.begin(), out.end());
        return out;
    }
    // Waits for the read to finish. A failed read marks the test as failed and yields an empty
    // load, so the test runs on without taking a value from a failed result.
    SingleStatLoad load(
        const SingleStatFilter &f, const DateFilter &d, std::optional<BookConfig> c = std::nullopt)
    {
        Result<SingleStatLoad> r = awaitTask(SingleStatRules::load(f, d, c));
        EXPECT_TRUE(r.ok());
        return r.ok() ? r.value() : SingleStatLoad {};
    }
    // Follows the grouping that load chose: month rows if byMonth is set, day rows otherwise.
    // tagStat is handed on to the list, and refresh must run before any chart rule reads it.
    static std::unique_ptr<BillListCore> listOf(const SingleStatLoad &l)
    {
        std::unique_ptr<BillListCore> list;
        if (l.byMonth)
            list = std::make_unique<RangeBillListMonth>(std::nullopt, l.tagStat);
        else
            list = std::make_unique<RangeBillListDay>(false, l.tagStat);
        list->refresh(l.bills);
        return list;
    }
};

TEST_F(SingleStatRulesTest, ATagGroupWithoutTagsHasNoBillsAndNoSlices)
{
    setNow(2024, 3, 20);
    const Tag food = tag("t1", "Food"), trip = tag("t2", "Trip"), other = tag("t9", "Other");
    // Bill 4 has no tag and bill 3 only t9, so either one in a result would show that the tag
    // condition was dropped or too wide.
    save({ tagged(1, 0, 10, at(2024, 3, 2), { "t1" }), tagged(2, 0, 30, at(2024, 3, 3), { "t1", "t2" }),
        tagged(3, 0, 5, at(2024, 3, 4), { "t9" }), bill(4, 0, 99, at(2024, 3, 5)) });

    // An empty tag list must select nothing. If it were taken as no condition at all, the four
    // bills of March would come back.
    TagGroup empty;
    empty.id = QStringLiteral("g0");
    const SingleStatLoad none = load(SingleStatFilter::ofTagGroup(empty), DateFilter::create(2024, 3));
    EXPECT_TRUE(none.bills.isEmpty()) << "not every bill of the user";
    EXPECT_TRUE(SingleStatChartRules::tagSlices(empty, *listOf(none), 0, false).isEmpty());

    TagGroup group;
    group.id = QStringLiteral("g1");
    group.tags = QList<Tag> { food, trip };
    const SingleStatLoad loaded = load(SingleStatFilter::ofTagGroup(group), DateFilter::create(2024, 3));
    EXPECT_EQ(ids(loaded.bills), (QList<qint64> { 1, 2 }));
    EXPECT_TRUE(loaded.tagStat);
    const auto list = listOf(loaded);
    const auto slices = SingleStatChartRules::tagSlices(group, *list, 0, false);
    ASSERT_EQ(slices.size(), 2) << "a tag outside the group adds no slice";
    // Keyed by tag id because the order of the slices is not part of what is checked.
    QMap<QString, double> values;
    for (const auto &s : slices)
        values.insert(s.tagId, s.value);
    // Bill 1 gives 10 and bill 2 gives 30. Bill 2 adds its full 30 to t2 as well, so the slices
    // sum to 70 although only 40 was spent.
    EXPECT_DOUBLE_EQ(values.value("t1"), 40) << "a bill with two tags counts in both";
    EXPECT_DOUBLE_EQ(values.value("t2"), 30);
    // Asked with 1, the income side, the rule still answers 0, because these bills hold expenses
    // only.
    const auto show = SingleStatChartRules::pieShowType(*list, 1);
    // Stops the test here if there is no answer, since the next lines dereference it.
    ASSERT_TRUE(show);
    EXPECT_EQ(show->type, 0) << "only expenses: the expense side, no switch";
    EXPECT_FALSE(show->showSwitch);
    // With the last argument true, a label ends in the slice's amount. Either slice may come
    // first, so both are tried for the 40 of t1.
    const auto money = SingleStatChartRules::tagSlices(group, *list, 0, true);
    EXPECT_TRUE(
        money[0].label.endsWith(QStringLiteral(" 40")) || money[1].label.endsWith(QStringLiteral(" 40")));
    (void)other;
}

TEST_F(SingleStatRulesTest, RelatedTagsNarrowToBillsCarryingEveryChosenTag)
{
    setNow(2024, 3, 20);
    const Tag food = tag("t1", "Food");
    // Only the stored rows are needed for these two, so the returned tags are dropped.
    tag("t2", "Trip");
    tag("t3", "Kids");
    save({ tagged(1, 0, 10, at(2024, 3, 2), { "t1" }), tagged(2, 0, 30, at(2024, 3, 3), { "t1", "t2" }),
        tagged(3, 0, 5, at(2024, 3, 4), { "t1", "t2", "t3" }) });
    const SingleStatLoad loaded = load(SingleStatFilter::ofTag(food), DateFilter::create(2024, 3));
    EXPECT_EQ(ids(loaded.bills), (QList<qint64> { 1, 2, 3 }));
    const QList<Tag> tags = SingleStatRules::extractTagsFromBills(loaded.bills);
    // The bills carry six tag ids between them, but each tag is returned once.
    ASSERT_EQ(tags.size(), 3);
    // The tag that the page was opened for leads the list of related tags.
    EXPECT_EQ(SingleStatRules::orderRelatedTags(tags, TagsFilter::newSingle(food)).first().id,
        QStringLiteral("t1"));
    // A bill must carry all the chosen tags: bill 2 has t2 but not t3 and drops out, which leaves
    // bill 3.
    EXPECT_EQ(
        ids(SingleStatRules::applyAdditionalTagFilter(loaded.bills, { "t2", "t3" })), (QList<qint64> { 3 }));
    // Choosing no extra tag keeps the whole list, unlike a tag group without tags, which matches
    // nothing.
    EXPECT_EQ(ids(SingleStatRules::applyAdditionalTagFilter(loaded.bills, {})), (QList<qint64> { 1, 2, 3 }));
}

TEST_F(SingleStatRulesTest, ACategoryPageCountsItsSubCategoriesAndAveragesByElapsedDays)
{
    setNow(2024, 3, 10);
    category(1, "Food", 0);
    // Lunch is a level 2 category under Food (parent 1), so its bills belong on Food's page, while
    // Rent's do not.
    category(2, "Lunch", 0, 1, 2);
    category(3, "Rent", 0);
    // Bills 1 and 2 are the expected ones. Bill 3 is in Rent, and bill 4 is in Lunch but dated
    // February, so each tests one condition alone.
    save({ bill(1, 0, 20, at(2024, 3, 2), 1), bill(2, 0, 15, at(2024, 3, 3), 2),
        bill(3, 0, 500, at(2024, 3, 4), 3), bill(4, 0, 7, at(2024, 2, 28), 2) });
    // Built by hand with the same id as the stored row. The sub-category is not mentioned here, so
    // the read has to find it by itself.
    Category food(0);
    food.id = 1;
    food.bookId = 1;
    food.userid = uid;
    food.name = QStringLiteral("Food");
    const SingleStatFilter f = SingleStatFilter::ofCategory(food);
    EXPECT_EQ(f.title(), QStringLiteral("Category-Food"));
    const DateFilter march = DateFilter::create(2024, 3);
    const SingleStatLoad loaded = load(f, march);
    EXPECT_EQ(ids(loaded.bills), (QList<qint64> { 1, 2 }));
    EXPECT_FALSE(loaded.byMonth);
    const auto list = listOf(loaded);

    // Keyed by caption, so that an absent cell can be checked with contains, whatever the order of
    // the cells.
    QMap<QString, SingleStatHeaderCell> cells;
    for (const auto &c : SingleStatChartRules::headerCells(f, march, *list))
        cells.insert(c.caption, c);
    // 20 from Food itself plus 15 from Lunch.
    EXPECT_EQ(cells.value("Total Expenses").value, QStringLiteral("35.00"));
    EXPECT_FALSE(cells.contains("Balance")) << "no income";
    EXPECT_EQ(cells.value("Total count").value, QStringLiteral("2"));
    EXPECT_EQ(cells.value("Average").value, QStringLiteral("17.50"));
    // The tip writes the total with one decimal but the average with two.
    EXPECT_EQ(cells.value("Average").tipMessage,
        QStringLiteral("Total amount: 35.0\nBill count: 2\nAverage: 35.0/2=17.50"));
    ASSERT_TRUE(cells.contains("Ave daily"));
    // 35 spent by 10 March gives 35 / 10 = 3.50; dividing by the 31 days of the month would give
    // 1.13.
    EXPECT_EQ(cells.value("Ave daily").value, QStringLiteral("3.50"))
        << "the current month divides by today's day";

    const SingleStatBarChart bars = SingleStatChartRules::buildDayBars(0, 2024, 3, *list);
    EXPECT_EQ(bars.bars.size(), 31);
    // Bars start at index 0 for day 1, so index 1 is 2 March with its bill of 20.
    EXPECT_DOUBLE_EQ(bars.bars[1].value, 20);
    EXPECT_FALSE(bars.bars[1].background);
    EXPECT_TRUE(bars.bars[0].background) << "a day without bills gets the faint column";
    // The axis ends above the highest bar, at 25 for a maximum of 20.
    EXPECT_DOUBLE_EQ(bars.axisMax, 25);
    EXPECT_FALSE(bars.noData);

    // Another month of the year: the month's length; a range: no per-period average.
    const SingleStatLoad range = load(f,
        DateFilter().setTimeRangeFilter(
            QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0))));
    // The range from January to March is grouped by month, where the single month above was
    // grouped by day.
    EXPECT_TRUE(range.byMonth);
    for (const auto &c : SingleStatChartRules::headerCells(f, range.date, *listOf(range)))
        EXPECT_NE(c.caption, QStringLiteral("Ave daily"));
}

TEST_F(SingleStatRulesTest, AccountAndMemberPagesReadTheirBillsAndNeverAverage)
{
    setNow(2024, 3, 10);
    // The account can stand on either side of a bill: bill 1 names it as assetid and bill 2 as
    // targetid, and its page must show both.
    Bill a = bill(1, 0, 10, at(2024, 3, 2));
    a.assetid = 7;
    Bill b = bill(2, 1, 40, at(2024, 3, 3));
    b.targetid = 7;
    Bill c = bill(3, 0, 5, at(2024, 3, 4));
    // Belongs to another user and names no account, so only the member page may return it.
    c.userid = QStringLiteral("u2");
    save({ a, b, c });
    Asset account;
    account.assetId = 7;
    const DateFilter march = DateFilter::create(2024, 3);
    const SingleStatLoad byAccount = load(SingleStatFilter::ofAsset(account), march);
    EXPECT_EQ(ids(byAccount.bills), (QList<qint64> { 1, 2 }));
    // The prefix covers both "Average" and "Ave daily", the two captions that the category page
    // shows.
    for (const auto &cell :
        SingleStatChartRules::headerCells(SingleStatFilter::ofAsset(account), march, *listOf(byAccount)))
        EXPECT_FALSE(cell.caption.startsWith(QStringLiteral("Ave"))) << cell.caption.toStdString();

    const SingleStatLoad byMember
        = load(SingleStatFilter::ofMember(BookMember(1, QStringLiteral("Bo"), QStringLiteral("u2"))), march);
    EXPECT_EQ(ids(byMember.bills), (QList<qint64> { 3 }));
}

TEST_F(SingleStatRulesTest, BarsOfAYearAndOfALeapFebruary)
{
    setNow(2024, 6, 10);
    save({ bill(1, 0, 100, at(2024, 2, 29)), bill(2, 0, 40, at(2024, 5, 1)), bill(3, 5, 0, at(2024, 7, 1)) });
    // Filled directly through refresh instead of load, so exactly the bills given here reach the
    // bars.
    RangeBillListDay feb(false);
    feb.refresh(QList<Bill> { bill(1, 0, 100, at(2024, 2, 29)) });
    const SingleStatBarChart days = SingleStatChartRules::buildDayBars(0, 2024, 2, feb);
    EXPECT_EQ(days.bars.size(), 29);
    // Labels are keyed by day number and mark the first day, one near the middle and the last. A
    // leap February must end at 29, not 28.
    EXPECT_EQ(days.bottomLabels.keys(), (QList<int> { 1, 14, 29 }));
    EXPECT_EQ(days.bottomLabels.value(1), QStringLiteral("01"));

    RangeBillListMonth year(std::nullopt);
    year.refresh(QList<Bill> { bill(1, 0, 100, at(2024, 2, 29)), bill(2, 0, 40, at(2024, 5, 1)) });
    const SingleStatBarChart months = SingleStatChartRules::buildMonthBars(0, year);
    EXPECT_EQ(months.bars.size(), 12);
    // Index 0 is January, which has no bill; index 1 is February with its 100.
    EXPECT_TRUE(months.bars[0].background);
    EXPECT_FALSE(months.bars[1].background);
    EXPECT_DOUBLE_EQ(months.axisMax, 120);
    EXPECT_DOUBLE_EQ(SingleStatChartRules::buildMonthBars(1, year).maxValue, 1000)
        << "no income: scaled to 1000";
    // The scale of 1000 does not mean that there is data; noData is what tells an empty chart from
    // a filled one.
    EXPECT_TRUE(SingleStatChartRules::buildMonthBars(1, year).noData);
    EXPECT_EQ(
        SingleStatChartRules::dayTooltip(2024, 2, 9, 0, 12.5), QStringLiteral("2024-02-09\nExpense 12.50"));
    // Slice 13 gets the colour of slice 0 again, so the colours repeat and a long tag list never
    // runs out of them.
    EXPECT_EQ(SingleStatChartRules::tagSliceColor(0, 13), SingleStatChartRules::tagSliceColor(0, 0));
}

TEST_F(SingleStatRulesTest, TheDatePanelRefusesHalfARangeAndKnowsItsPresets)
{
    // A January day makes both presets cross the year's end: last month is December 2024, and the
    // two years are 2024 and 2025.
    const QDate jan(2025, 1, 15);
    EXPECT_EQ(CategoryDatePanelRules::presetFilter(CategoryDatePanelRules::LastMonth, jan),
        DateFilter::create(2024, 12));
    EXPECT_EQ(CategoryDatePanelRules::twoYearTitle(jan), QStringLiteral("2024-2025"));
    const DateFilter twoYears = CategoryDatePanelRules::presetFilter(CategoryDatePanelRules::TwoYears, jan);
    // The filter that a preset produces must be recognised as that same preset when it is read
    // back.
    EXPECT_TRUE(
        CategoryDatePanelRules::presetSelected(CategoryDatePanelRules::TwoYears, twoYears, false, jan));
    EXPECT_FALSE(
        CategoryDatePanelRules::presetSelected(CategoryDatePanelRules::TwoYears, twoYears, true, jan))
        << "no preset shows while a custom range exists";
    // All time is the empty DateFilter.
    EXPECT_TRUE(
        CategoryDatePanelRules::presetSelected(CategoryDatePanelRules::AllTime, DateFilter(), false, jan));

    // Each pick returns a new filter that builds on the one passed in, and confirmCustom returns
    // nothing until both ends are set.
    const DateFilter onlyStart = CategoryDatePanelRules::pickStart(std::nullopt, QDate(2024, 5, 1));
    EXPECT_FALSE(CategoryDatePanelRules::confirmCustom(onlyStart)) << "only a start is not all time";
    const DateFilter onlyEnd = CategoryDatePanelRules::pickEnd(std::nullopt, QDate(2024, 5, 9));
    EXPECT_FALSE(CategoryDatePanelRules::confirmCustom(onlyEnd));
    const auto both = CategoryDatePanelRules::confirmCustom(
        CategoryDatePanelRules::pickEnd(onlyStart, QDate(2024, 5, 9)));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->start->date(), QDate(2024, 5, 1));
    EXPECT_EQ(both->end->date(), QDate(2024, 5, 9));
    // Both days lie in May 2024, yet the choice stays a custom range and does not turn into the
    // month of May.
    EXPECT_FALSE(both->isMonthFilter());

    BookConfig fifth(QStringLiteral("m5"));
    EXPECT_TRUE(CategoryDatePanelRules::showsMonthStartRow(fifth));
    // A book set to m1 is treated like one without any config: neither shows the row.
    EXPECT_FALSE(CategoryDatePanelRules::showsMonthStartRow(BookConfig(QStringLiteral("m1"))));
    EXPECT_FALSE(CategoryDatePanelRules::showsMonthStartRow(std::nullopt));
}

// Pure arithmetic on two charts, so it needs neither the database nor the fixture's clock.
TEST(SingleStatBarsBetween, HeightsAndAxisMoveInAStraightLineAndNewBarsGrowFromZero)
{
    SingleStatBarChart from;
    from.bars = { { 1, 100, false }, { 2, 0, true } };
    from.maxValue = 100;
    from.axisMax = 125;
    SingleStatBarChart to;
    // Bar 2 changes from a background column to a real one, and bar 3 has no counterpart in the
    // old chart.
    to.bars = { { 1, 300, false }, { 2, 50, false }, { 3, 80, false } };
    to.maxValue = 300;
    to.axisMax = 375;
    to.noData = false;
    struct Case {
        double t;
        QList<double> values;
        double axisMax;
    };
    // Halfway, 100 to 300 gives 200, 0 to 50 gives 25, and the axis goes from 125 to 250. The new
    // third bar counts as 0 at the start, so it stands at 40. All three bars are there from t = 0
    // on.
    const std::vector<Case> cases {
        { 0, { 100, 0, 0 }, 125 }, { 0.5, { 200, 25, 40 }, 250 }, { 1, { 300, 50, 80 }, 375 },
        { 2, { 300, 50, 80 }, 375 }, // past the end stays at the end
    };
    for (const Case &c : cases) {
        const SingleStatBarChart at = SingleStatChartRules::barsBetween(from, to, c.t);
        QList<double> values;
        for (const SingleStatBar &b : at.bars)
            values << b.value;
        // The lists are compared exactly, which works because a step of 0.5 between these values
        // gives whole numbers without rounding.
        EXPECT_EQ(values, c.values) << c.t;
        EXPECT_DOUBLE_EQ(at.axisMax, c.axisMax) << c.t;
        EXPECT_FALSE(at.bars.at(1).background) << "rods and texts are the new chart's";
        EXPECT_FALSE(at.noData);
    }
}

} // namespace
