// The statistics summary: which cells show, their taps, tips and grid, and
// the date rule of the yearly share card.
#include "core/statistics/stat_summary_rules.h"

#include "core/core/l10n/text_state_guard.h"
#include "core/session/session_context.h"
#include "generated/l10n/s_base.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Captions and values are compared as English literals, so the English (US) texts are loaded
// before each test body runs. Nothing else is prepared here: the rules take their figures as
// arguments, so the tests fill plain statistics objects by hand.
class StatSummaryRulesTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale::of("en", QStringLiteral("US"))); }
    // A member is built before SetUp() runs and destroyed after the test body, so the guard spans
    // the whole time in which the English texts are loaded.
    TextStateGuard texts;

    static QStringList captions(const QList<SummaryCell> &cells)
    {
        QStringList out;
        for (const SummaryCell &c : cells)
            out << c.caption;
        return out;
    }
    // Builds the group that carries the average: isAverage marks it, count is the number of days
    // and spend the average amount. The tests put it second in timeGroupStats, behind an ordinary
    // DayStat.
    static std::shared_ptr<TimeGroupStat> average(double spend, qint64 count)
    {
        auto day = std::make_shared<DayStat>();
        day->isAverage = true;
        day->averageCount = count;
        day->statSet.addPureSpend(spend);
        return day;
    }
};

// Cells are added up step by step on statistics that grow: three with nothing set, four with an
// average, seven once a transfer, an excluded amount and images are there. The order of the
// captions is part of the rule, since later checks address cells by index.
TEST_F(StatSummaryRulesTest, CellsShowTheAlwaysThreeThenEveryAmountThatIsNotZero)
{
    TimeRangeStatistics zero;
    const auto cells = StatSummaryRules::cells(zero, std::nullopt);
    EXPECT_EQ(captions(cells), (QStringList { "Expense", "Income", "Balance" }));
    EXPECT_EQ(cells[0].valueText, QStringLiteral("0.00")) << "zero carries no minus";
    EXPECT_EQ(cells[2].valueText, QStringLiteral("0.00"));
    EXPECT_FALSE(StatSummaryRules::hasToggle(int(cells.size())));

    // The 100 goes into the expense cell, which is there anyway, so the count rises from three to
    // four through the average group alone.
    TimeRangeStatistics s;
    s.statSet.addPureSpend(100);
    s.timeGroupStats
        = std::vector<std::shared_ptr<TimeGroupStat>> { std::make_shared<DayStat>(), average(50, 2) };
    EXPECT_EQ(StatSummaryRules::cells(s, std::nullopt).size(), 4) << "the average is the fourth cell";
    EXPECT_FALSE(StatSummaryRules::hasToggle(4));

    // Three further non-zero amounts add one cell each, 4 + 3 = 7. The excluded amount is
    // negative, so a test for "greater than zero" would lose its cell; it shows as 12.50 without
    // the sign.
    s.statSet.addTransfer(30);
    s.statSet.addTotalFlagNotCount(-12.5); // a flagged refund counts by its size
    s.statSet.imageCount = 3;
    const auto more = StatSummaryRules::cells(s, std::nullopt);
    EXPECT_EQ(captions(more),
        (QStringList {
            "Expense", "Income", "Balance", "Average Expense", "Transfer", "Exclude from I&E", "Images" }));
    // What arg means depends on tap: for TypeSheet it holds the bill type as an int, and for
    // FlagSheet it is 0 here.
    EXPECT_EQ(more[4].tap, SummaryTap::TypeSheet);
    EXPECT_EQ(more[4].arg, int(Bill::Transfer));
    EXPECT_EQ(more[5].valueText, QStringLiteral("12.50"));
    EXPECT_EQ(more[5].tap, SummaryTap::FlagSheet);
    EXPECT_EQ(more[5].arg, 0);
    EXPECT_EQ(more[6].valueText, QStringLiteral("3"));
    EXPECT_EQ(more[6].a11yLabel, QStringLiteral("Images, 3"));
    EXPECT_FALSE(more[6].amount) << "the image count is not money";
    EXPECT_TRUE(StatSummaryRules::hasToggle(int(more.size())));
    // The flag asks for the folded grid: of seven cells four stay when it is true and all seven
    // when it is false. This fits hasToggle(), which is false at four cells, where folding would
    // hide nothing.
    EXPECT_EQ(StatSummaryRules::shownCount(int(more.size()), true), 4);
    EXPECT_EQ(StatSummaryRules::shownCount(int(more.size()), false), 7);
}

// A tip opens only when its total has a part besides the plain amounts. Interest, a transfer fee
// or refunded spending makes the expense cell tappable, and refund income does so for the income
// cell; neither affects the other cell.
TEST_F(StatSummaryRulesTest, SpendAndIncomeCellsOpenTheirTipsOnlyWithAnExplainingPart)
{
    struct Case {
        const char *name;
        std::function<void(StatSet &)> fill;
        SummaryTap spend;
        SummaryTap income;
        // Counts the lines that spendTip() returns when called directly. It gives text even where
        // the cell has no tap, so the plain case expects two lines together with SummaryTap::None.
        int spendTipLines;
    };
    const std::vector<Case> cases {
        { "plain amounts",
            [](StatSet &s) {
                s.addPureSpend(10);
                s.addPureIncome(5);
            },
            SummaryTap::None, SummaryTap::None, 2 },
        { "only debt interest", [](StatSet &s) { s.addZhaiwuLixiSpend(4); }, SummaryTap::SpendTip,
            SummaryTap::None, 2 },
        { "fee and refund",
            [](StatSet &s) {
                s.addTransferFee(2);
                s.addRefundSpend(3);
            },
            SummaryTap::SpendTip, SummaryTap::None, 4 },
        { "refund income", [](StatSet &s) { s.addRefundIncome(7); }, SummaryTap::None, SummaryTap::IncomeTip,
            2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case keeps the amounts of one case from adding to the next.
        TimeRangeStatistics s;
        c.fill(s.statSet);
        const auto cells = StatSummaryRules::cells(s, std::nullopt);
        EXPECT_EQ(cells[0].tap, c.spend);
        EXPECT_EQ(cells[1].tap, c.income);
        // The balance cell keeps its tip in all four cases, also where both cells before it have
        // none.
        EXPECT_EQ(cells[2].tap, SummaryTap::BalanceTip);
        EXPECT_EQ(StatSummaryRules::spendTip(s.statSet, std::nullopt).split('\n').size(), c.spendTipLines);
    }
}

TEST_F(StatSummaryRulesTest, TipsJoinLabelAndValueAndTheBalanceShowsItsSum)
{
    StatSet s;
    s.addPureSpend(150);
    s.addPureIncome(100);
    EXPECT_EQ(StatSummaryRules::balanceTip(s, std::nullopt),
        QStringLiteral("Total Income: 100.00\nTotal Expenses: 150.00\nBalance: 100.00 - 150.00 = -50.00"));

    TimeRangeStatistics stats;
    stats.statSet = s;
    // The figures agree with each other: 150.00 spent over 10 days is 15.00 a day. The day count
    // in the tip comes from averageCount of the average group, not from the number of groups,
    // which is two.
    stats.timeGroupStats
        = std::vector<std::shared_ptr<TimeGroupStat>> { std::make_shared<DayStat>(), average(15, 10) };
    EXPECT_EQ(StatSummaryRules::averageTip(stats, std::nullopt),
        QStringLiteral("Days: 10\nTotal Expenses: 150.00\nAverage Expense: 15.00"));
    TimeRangeStatistics none;
    EXPECT_FALSE(StatSummaryRules::averageTip(none, std::nullopt)) << "no time groups: the tap does nothing";
}

// Both the window and the number of cells decide. At width 700 four cells stay in two columns and
// a fifth switches to four, while at width 400 even seven cells keep two. In landscape at 1100
// three cells are enough for four columns.
TEST_F(StatSummaryRulesTest, TheGridHasFourColumnsOnWideWindowsAndForManyCellsOnTablets)
{
    struct Case {
        double width;
        bool landscape;
        int cells;
        int columns;
        // Zero goes with the two-column layout; the four-column cases expect a positive ratio,
        // which grows from 1.5 to 3 with the width.
        double ratio;
    };
    for (const Case &c : std::vector<Case> {
             { 400, false, 7, 2, 0 },
             { 700, false, 4, 2, 0 },
             { 700, false, 5, 4, 1.5 },
             { 900, true, 5, 4, 2.5 },
             { 1100, true, 3, 4, 3 },
         }) {
        const auto g = StatSummaryRules::grid(c.width, c.landscape, c.cells);
        EXPECT_EQ(g.columns, c.columns) << c.width << " " << c.cells;
        EXPECT_DOUBLE_EQ(g.ratio, c.ratio) << c.width << " " << c.cells;
    }
}

TEST_F(StatSummaryRulesTest, TheYearCardIsDueLateInDecemberAndEarlyInTheNextYear)
{
    // Noon keeps the moment well inside its calendar day.
    auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); };
    const DateFilter y2025 = DateFilter::newYearFilter(2025);
    struct Case {
        DateFilter filter;
        QDateTime now;
        // The year whose card is due, or -1 when there is none.
        int expected;
    };
    // For 2025 the card first appears on 21 December 2025 and is still due on 28 February 2026. An
    // older year such as 2023 counts in late December too. A year that has not begun, or has only
    // just begun, gives -1, and so do a month filter and the unrestricted filter, whatever the
    // day.
    const std::vector<Case> cases {
        { y2025, at(2025, 12, 20), -1 },
        { y2025, at(2025, 12, 21), 2025 },
        { y2025, at(2025, 12, 31), 2025 },
        { DateFilter::newYearFilter(2023), at(2025, 12, 25), 2023 },
        { y2025, at(2026, 1, 1), 2025 },
        { y2025, at(2026, 2, 28), 2025 },
        { DateFilter::newYearFilter(2026), at(2026, 2, 10), -1 },
        { y2025, at(2025, 3, 1), -1 },
        { DateFilter::create(2025, 12), at(2025, 12, 28), -1 },
        { DateFilter(), at(2025, 12, 28), -1 },
        { DateFilter::newYearFilter(2026), at(2025, 12, 28), -1 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkShouldShowYearStat(c.filter, c.now), c.expected)
            << c.filter.year << "/" << c.filter.month << " on " << c.now.toString().toStdString();
}

} // namespace
