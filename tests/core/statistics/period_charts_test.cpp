/*
 * Feeds hand-made day, month and year rows to the bar and line chart builders and checks the
 * numbers and texts that come out. A builder turns rows into a chart input with points, axis
 * bounds, lift and grid interval; further functions turn that input into rods, tooltips, titles
 * and a layout. Rows mostly go in newest first while groups come out oldest first, so a group
 * index means a calendar position: 0 is the first day of the period or January. Expected dates and
 * strings hold only under the time zone and English texts that the fixture sets up before each
 * test.
 */
#include "core/statistics/chart_mode.h"
#include "core/statistics/period_chart_builders.h"

#include "common/time/local_date.h"
#include "core/core/l10n/text_state_guard.h"
#include "generated/l10n/s_base.h"
#include "period_rows.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Makes a summary row that sits in the same list as the real ones and differs by its isAverage
// flag. Tests mix it in to prove that it adds no bar, no axis height and no total. T must derive
// from TimeGroupStat, since the row is handed back through the base pointer.
template<typename T> std::shared_ptr<TimeGroupStat> average(double spend)
{
    auto s = std::make_shared<T>();
    s->isAverage = true;
    s->statSet.addPureSpend(spend);
    return s;
}

// Turns a braced list into PeriodRows. rows({}) is a present but empty list, which the tests treat
// separately from a default PeriodRows or std::nullopt, where there is no list at all.
PeriodRows rows(std::vector<std::shared_ptr<TimeGroupStat>> list)
{
    return list;
}

// Pins the process-wide settings the charts read. Test bodies may call localSeconds and compare
// formatted text only because SetUp has already run.
class PeriodChartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zone comes first so that everything after it, including the row timestamps, is
        // computed in Berlin time, whose clock changes the calendar test relies on.
        tz = std::make_unique<ScopedTimeZone>(kBerlinTz);
        // Created before S::load, so the guard exists by the time the loaded texts change.
        texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
    }
    void TearDown() override
    {
        // Released in the reverse of the order in SetUp: texts first, then the zone.
        texts.reset();
        tz.reset();
    }
    std::unique_ptr<ScopedTimeZone> tz;
    std::unique_ptr<TextStateGuard> texts;
};

// The lift is extra headroom above the largest value: a twentieth of it, cut to a whole number.
// 1234.56 / 20 = 61.7 gives 61 and an axis maximum of 1295.56, while 19 / 20 is below one and
// gives 0. Monthly and yearly balance charts get no lift; daily ones do. The grid interval is a
// fifth of the distance from minimum to maximum, so daily balances from -50 to 31 give 81 / 5 =
// 16.2.
TEST_F(PeriodChartsTest, BarBuildersScaleTheAxisByTheLargestValue)
{
    const DateFilter june = DateFilter::newMonthFilter(2024, 6);
    const DateFilter year = DateFilter::newYearFilter(2024);
    struct Case {
        const char *what;
        // Returns an optional so that one table holds all builders: the daily one yields a plain
        // input, the monthly and yearly ones may yield nothing. The lambdas capture the filters by
        // reference, so they must be called while this test's locals are alive.
        std::function<std::optional<PeriodBarInput>()> build;
        int lift;
        double axisMax, axisMin, grid;
    } cases[] = {
        { "daily expense 1,234.56",
            [&] {
                return DailyChartBuilderBar::buildDailyChart(june, std::nullopt,
                    rows({ dayRow(localSeconds(2024, 6, 3, 9), 1234.56),
                        dayRow(localSeconds(2024, 6, 1), 5) }),
                    charttype::kExpense);
            },
            61, 1295.56, 0, 1295.56 / 5 },
        { "daily expense 19 has no lift",
            [&] {
                return DailyChartBuilderBar::buildDailyChart(
                    june, std::nullopt, rows({ dayRow(localSeconds(2024, 6, 3), 19) }), charttype::kExpense);
            },
            0, 19, 0, 19.0 / 5 },
        { "daily balances -50 and 30 keep their lift",
            [&] {
                return DailyChartBuilderBar::buildDailyChart(june, std::nullopt,
                    rows({ dayRow(localSeconds(2024, 6, 3), 50), dayRow(localSeconds(2024, 6, 2), 0, 30) }),
                    charttype::kBalance);
            },
            1, 31, -50, 16.2 },
        { "monthly balances -300 to 200 have no lift",
            [&] {
                return MonthChartBuilderBar::buildChart(year,
                    rows({ monthRow(2024, 7, 0, 200), monthRow(2024, 3, 300), average<MonthStat>(50) }),
                    charttype::kBalance);
            },
            0, 200, -300, 100 },
        { "monthly expense 4,000",
            [&] {
                return MonthChartBuilderBar::buildChart(
                    year, rows({ monthRow(2024, 7, 4000), monthRow(2024, 3, 100) }), charttype::kExpense);
            },
            200, 4200, 0, 840 },
        { "yearly balances 5,000 and -2,000",
            [&] {
                return YearChartBuilderBar::buildChart(
                    rows({ yearRow(2025, 0, 5000), yearRow(2024, 2000) }), charttype::kBalance);
            },
            0, 5000, -2000, 1400 },
    };
    for (const Case &c : cases) {
        const auto in = c.build();
        // Stops the test here when nothing was built, because the lines below dereference the
        // optional.
        ASSERT_TRUE(in) << c.what;
        EXPECT_EQ(in->lift, c.lift) << c.what;
        EXPECT_DOUBLE_EQ(in->axisMax, c.axisMax) << c.what;
        // The minimum of daily inputs is not compared directly; in the daily balance case it shows
        // through the grid interval, which includes the -50.
        if (in->kind != PeriodBarKind::daily) {
            EXPECT_DOUBLE_EQ(in->axisMin, c.axisMin) << c.what;
        }
        // Compared with a tolerance because the division by five need not give the exact double
        // written in the table.
        EXPECT_NEAR(in->gridInterval, c.grid, 1e-9) << c.what;
    }
}

TEST_F(PeriodChartsTest, DailyBarsCoverEveryCalendarDayOfThePeriod)
{
    // June: 30 days, rows on three of them (one row twice: the first counts).
    const auto june = DailyChartBuilderBar::buildDailyChart(DateFilter::newMonthFilter(2024, 6), std::nullopt,
        rows({ dayRow(localSeconds(2024, 6, 30, 20), 7), dayRow(localSeconds(2024, 6, 30, 8), 99),
            dayRow(localSeconds(2024, 6, 9), 3), dayRow(localSeconds(2024, 6, 1), 1),
            average<DayStat>(0.37) }),
        charttype::kExpense);
    ASSERT_EQ(june.groups.size(), 30);
    int zero = 0;
    for (const auto &g : june.groups)
        zero += g.front().y() == 0;
    // 30 days less the three with rows. An average row taken for a day would lower this count.
    EXPECT_EQ(zero, 27);
    // Both rows of the 30th fall on the last group; 7 stands first in the list, so 99 is dropped
    // and not added.
    EXPECT_DOUBLE_EQ(june.groups.back().front().y(), 7);

    // October 2024 in Berlin has a 25-hour day (27th) and March a 23-hour
    // one (31st): days step by date, each listed once with its own row.
    struct Case {
        int month, days, shortOrLongDay;
    } cases[] = { { 10, 31, 27 }, { 3, 31, 31 } };
    for (const Case &c : cases) {
        // A row at 23:30 on the 25-hour day lies 24.5 hours after midnight. Stepping by a fixed 24
        // hours would land at 23:00 on the same date, listing the 27th twice and shifting the days
        // after it. The row on the 26th checks an ordinary day by the same means.
        const auto in
            = DailyChartBuilderBar::buildDailyChart(DateFilter::newMonthFilter(2024, c.month), std::nullopt,
                rows({ dayRow(localSeconds(2024, c.month, c.shortOrLongDay, 23, 30), 4),
                    dayRow(localSeconds(2024, c.month, 26, 23, 30), 2) }),
                charttype::kAll);
        ASSERT_EQ(static_cast<int>(in.groups.size()), c.days) << c.month;
        for (int d = 0; d < c.days; ++d) {
            // x carries epoch seconds, so it is turned back into a local date before comparing;
            // group d must be day d + 1.
            const QDate date = fromSeconds(static_cast<qint64>(in.groups[d].front().x())).date();
            EXPECT_EQ(date, QDate(2024, c.month, d + 1)) << c.month;
            EXPECT_EQ(in.groups[d].size(), 2) << "expense and income rods";
        }
        EXPECT_DOUBLE_EQ(in.groups[c.shortOrLongDay - 1].front().y(), 4) << c.month;
        EXPECT_DOUBLE_EQ(in.groups[25].front().y(), 2) << c.month;
    }

    // A custom month of the book from the 15th; without rows every day is 0.
    const auto custom = DailyChartBuilderBar::buildDailyChart(DateFilter::newMonthFilter(2024, 1),
        BookConfig(QStringLiteral("m15")), std::nullopt, charttype::kIncome);
    ASSERT_EQ(custom.groups.size(), 31);
    EXPECT_EQ(fromSeconds(static_cast<qint64>(custom.groups.front().front().x())).date(), QDate(2024, 1, 15));
    EXPECT_EQ(custom.axisMax, 0);
}

TEST_F(PeriodChartsTest, MonthlyAndYearlyGroups)
{
    // The year filter always spans twelve groups, and index is month minus one. The March 2023 row
    // comes after the March 2024 one, so a bar of 10 shows that 999 was neither used nor added.
    const auto months = MonthChartBuilderBar::buildChart(DateFilter::newYearFilter(2024),
        rows({ monthRow(2024, 7, 20, 5), monthRow(2024, 3, 10), monthRow(2023, 3, 999),
            average<MonthStat>(15) }),
        charttype::kAll);
    ASSERT_TRUE(months);
    ASSERT_EQ(months->groups.size(), 12);
    int zero = 0;
    for (const auto &g : months->groups)
        zero += g[0].y() == 0 && g[1].y() == 0;
    // A month counts as empty only if both its expense and income are 0, which leaves out March
    // and July.
    EXPECT_EQ(zero, 10);
    EXPECT_DOUBLE_EQ(months->groups[2][0].y(), 10) << "the first row of a month counts";
    EXPECT_DOUBLE_EQ(months->groups[6][1].y(), 5);

    // Yearly groups come from the rows themselves, so the missing 2023 gets no bar, unlike empty
    // months and days. The axis is 30 plus a lift of 1; the average of 5000 would have pushed it
    // far higher.
    const auto years = YearChartBuilderBar::buildChart(
        rows({ yearRow(2025, 30), yearRow(2024, 20), yearRow(2022, 10), average<YearStat>(5000) }),
        charttype::kExpense);
    ASSERT_TRUE(years);
    std::vector<int> xs;
    for (const auto &g : years->groups)
        xs.push_back(static_cast<int>(g.front().x()));
    EXPECT_EQ(xs, (std::vector<int> { 2022, 2024, 2025 })) << "oldest first, no gap years";
    EXPECT_DOUBLE_EQ(years->axisMax, 31) << "the average does not widen the axis";

    // Both forms of "no rows" must give no chart. The daily line builder belongs to this group,
    // whereas the daily bar builder returns zero bars instead, so callers have to handle the two
    // differently.
    for (const PeriodRows &empty : { PeriodRows(), rows({}) }) {
        EXPECT_FALSE(MonthChartBuilderBar::buildChart(DateFilter::newYearFilter(2024), empty, 0));
        EXPECT_FALSE(YearChartBuilderBar::buildChart(empty, 0));
        EXPECT_FALSE(MonthChartBuilderLine(0.5).buildChart(DateFilter::newYearFilter(2024), empty, 0));
        EXPECT_FALSE(DailyChartBuilderLine(1).buildDailyChart(
            DateFilter::newMonthFilter(2024, 6), std::nullopt, empty, 0));
    }
}

// A touched bar is drawn higher by the lift, yet the tooltip must show the real value. The largest
// value, here 100, stays where it is. That makes a drawn height of 100 ambiguous: it is either the
// unraised tallest bar or 95 + 5, and the tooltip has to tell them apart.
TEST_F(PeriodChartsTest, TouchedGroupIsRaisedAndItsTooltipShowsItsOwnValues)
{
    // Expense days of 100, 95 (= the largest minus the lift) and 0; lift 5, axis maximum 105.
    const auto in = DailyChartBuilderBar::buildDailyChart(DateFilter::newMonthFilter(2024, 6), std::nullopt,
        rows({ dayRow(localSeconds(2024, 6, 2), 95), dayRow(localSeconds(2024, 6, 1), 100) }),
        charttype::kExpense);
    ASSERT_EQ(in.lift, 5);
    ASSERT_EQ(in.axisMax, 105);
    struct Case {
        const char *what;
        int touched;
        double drawn;
        BarRod::Paint paint;
        const char *tooltip;
    } cases[] = {
        { "the tallest is not raised", 0, 100, BarRod::Paint::touched, "2024-06-01\nExpense 100.00" },
        { "raised to the old maximum, still its own value", 1, 100, BarRod::Paint::touched,
            "2024-06-02\nExpense 95.00" },
        { "an empty day is raised by the lift", 2, 5, BarRod::Paint::touched, "2024-06-03\nExpense 0.00" },
    };
    for (const Case &c : cases) {
        const auto groups = buildBarDataList(in, c.touched);
        EXPECT_DOUBLE_EQ(groups[c.touched].rods[0].drawn, c.drawn) << c.what;
        EXPECT_EQ(groups[c.touched].rods[0].paint, c.paint) << c.what;
        EXPECT_EQ(barTooltipText(in, groups[c.touched]), QString::fromUtf8(c.tooltip)) << c.what;
    }
    // -1 means that no group is touched.
    const auto untouched = buildBarDataList(in, -1);
    EXPECT_EQ(untouched[2].rods[0].paint, BarRod::Paint::faded) << "a zero day is faded";
    EXPECT_EQ(untouched[0].rods[0].paint, BarRod::Paint::series);
    EXPECT_DOUBLE_EQ(untouched[0].rods[0].width, 6);
    EXPECT_FALSE(untouched[0].rods[0].background) << "daily bars have no background rod";

    // The helper on its own.
    EXPECT_DOUBLE_EQ(getBarToolTipValue(true, 5, 105, 115), 100);
    EXPECT_DOUBLE_EQ(getBarToolTipValue(true, 5, 110, 115), 110);
    EXPECT_DOUBLE_EQ(getBarToolTipValue(false, 5, 110, 115), 110);
    EXPECT_DOUBLE_EQ(getBarToolTipValue(true, 5, 110, 115, true), 105) << "known raise wins";

    // Both kinds per month: expense, income and balance lines.
    const auto all = MonthChartBuilderBar::buildChart(
        DateFilter::newYearFilter(2024), rows({ monthRow(2024, 3, 40, 100) }), charttype::kAll);
    const auto groups = buildBarDataList(*all, 2);
    EXPECT_EQ(barTooltipText(*all, groups[2]),
        QStringLiteral("3/2024\nExpense 40.00\nIncome 100.00\nBalance 60.00"));
}

// Bar corners are listed top pair first, then bottom pair, and the rounded pair is at the end away
// from zero.
TEST_F(PeriodChartsTest, RodShapesAndWidths)
{
    const auto balance = MonthChartBuilderBar::buildChart(DateFilter::newYearFilter(2024),
        rows({ monthRow(2024, 3, 300), monthRow(2024, 4, 0, 200) }), charttype::kBalance);
    const auto groups = buildBarDataList(*balance, -1);
    EXPECT_EQ(groups[2].rods[0].corners, (BarCorners { 0, 0, 4, 4 })) << "negative: bottom corners rounded";
    EXPECT_EQ(groups[3].rods[0].corners, (BarCorners { 4, 4, 0, 0 }));
    // The background rod reaches the axis end on the side of the value's sign: down to -300 for
    // March, up to 200 for April.
    EXPECT_EQ(groups[2].rods[0].background, -300);
    EXPECT_EQ(groups[3].rods[0].background, 200);

    std::vector<std::shared_ptr<TimeGroupStat>> twelve;
    // Runs from 2024 down to 2013, twelve rows, newest first.
    for (int y = 2024; y > 2012; --y)
        twelve.push_back(yearRow(y, 10));
    const auto years = YearChartBuilderBar::buildChart(twelve, charttype::kExpense);
    EXPECT_DOUBLE_EQ(buildBarDataList(*years, -1).front().rods[0].width, 8);
    // A config passed in overrides the default rod width and spacing, and it narrows both as the
    // number of years grows: 12 and 3 for twelve years, 6 and 1 for thirty-one.
    const auto home = YearChartBuilderBar::buildChart(twelve, charttype::kAll, ChartConfigs::yearlyHome(12));
    const auto homeGroups = buildBarDataList(*home, -1);
    EXPECT_DOUBLE_EQ(homeGroups.front().rods[0].width, 12);
    EXPECT_DOUBLE_EQ(homeGroups.front().barsSpace, 3);
    EXPECT_DOUBLE_EQ(ChartConfigs::yearlyHome(31).rodWidth, 6);
    EXPECT_DOUBLE_EQ(ChartConfigs::yearlyHome(31).barsSpace, 1);

    // Yearly widths shrink in steps as groups increase; 40 and 41 sit on either side of one step,
    // 4 against 2. A second series also narrows monthly rods, from 8 to 6.
    struct Width {
        PeriodBarKind kind;
        int series, groups;
        double width;
    } widths[] = { { PeriodBarKind::monthly, 1, 12, 8 }, { PeriodBarKind::monthly, 2, 12, 6 },
        { PeriodBarKind::yearly, 1, 10, 12 }, { PeriodBarKind::yearly, 1, 15, 8 },
        { PeriodBarKind::yearly, 1, 20, 6 }, { PeriodBarKind::yearly, 1, 40, 4 },
        { PeriodBarKind::yearly, 1, 41, 2 } };
    for (const Width &w : widths)
        EXPECT_DOUBLE_EQ(defaultRodWidth(w.kind, w.series, w.groups), w.width) << w.groups;
}

TEST_F(PeriodChartsTest, AxisTitlesAndLabels)
{
    // An interval of 0 gives no titles, but the width for them stays reserved.
    const LeftChartTitles none = buildLeftChartTitle(0, 0, 500);
    EXPECT_TRUE(none.titles.empty());
    EXPECT_DOUBLE_EQ(none.reservedWidth, 45);
    const LeftChartTitles hundreds = buildLeftChartTitle(100, 0, 350);
    // The values are 0, 100, 200, 300 and 350. The last is no multiple of the interval and is
    // added for the axis end.
    ASSERT_EQ(hundreds.titles.size(), 5);
    EXPECT_TRUE(hundreds.titles[0].text.isEmpty()) << "no title on the zero line";
    EXPECT_EQ(hundreds.titles[1].text, QStringLiteral("100.0"));
    EXPECT_DOUBLE_EQ(hundreds.titles.back().value, 350) << "the axis maximum has a title";

    // Sixteen years are thinned to every third one, with the first and last both labelled; six
    // years keep all their labels.
    std::vector<int> labelled;
    for (int y = 2010; y <= 2025; ++y)
        if (yearLabelShown(y, 2010, 2025))
            labelled.push_back(y);
    EXPECT_EQ(labelled, (std::vector<int> { 2010, 2013, 2016, 2019, 2022, 2025 }));
    for (int y = 2020; y <= 2025; ++y)
        EXPECT_TRUE(yearLabelShown(y, 2020, 2025));

    const auto month = DailyChartBuilderBar::buildDailyChart(
        DateFilter::newMonthFilter(2024, 6), std::nullopt, std::nullopt, charttype::kExpense);
    EXPECT_TRUE(showsBottomTitles(month));
    EXPECT_EQ(bottomLabel(month, 0), QStringLiteral("01"));
    EXPECT_EQ(bottomLabel(month, 1), QString());
    EXPECT_EQ(bottomLabel(month, 2), QStringLiteral("03"));
    // A free range of days hides the bottom titles, even one as short as these ten days.
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2024, 6, 1), localDateTime(2024, 6, 10));
    EXPECT_FALSE(showsBottomTitles(
        DailyChartBuilderBar::buildDailyChart(range, std::nullopt, std::nullopt, charttype::kExpense)));

    const TouchedIndicator thin = defaultTouchedIndicators(0.5);
    EXPECT_DOUBLE_EQ(thin.lineWidth, 2);
    EXPECT_DOUBLE_EQ(thin.dotRadius, 4);
    EXPECT_DOUBLE_EQ(buildLineBarDataList({ {} }, { 0 }, 0.5).front().dotRadius, 1.5);
    EXPECT_DOUBLE_EQ(buildLineBarDataList({ {} }, { 0 }, 1).front().dotRadius, 2);
    EXPECT_EQ(ChartHelper::getBarBorderRadius(), (BarCorners { 2, 2, 0, 0 }));
}

TEST_F(PeriodChartsTest, LineCharts)
{
    // The row also has an income of 250, but an expense chart draws one series. Monthly lines
    // divide 4000 by four, where the bar charts divide by five.
    const auto expense = MonthChartBuilderLine(0.5).buildChart(
        DateFilter::newYearFilter(2024), rows({ monthRow(2024, 7, 4000), monthRow(2024, 3, 100, 250) }), 0);
    ASSERT_TRUE(expense);
    EXPECT_DOUBLE_EQ(expense->gridInterval, 1000) << "a quarter of the span, no lift";
    ASSERT_EQ(expense->series.size(), 1);
    EXPECT_EQ(expense->series[0].points.size(), 12);
    EXPECT_EQ(expense->series[0].colorType, 0);

    const auto all = MonthChartBuilderLine(0.5).buildChart(
        DateFilter::newYearFilter(2024), rows({ monthRow(2024, 3, 100, 250) }), charttype::kAll);
    ASSERT_EQ(all->series.size(), 2);
    EXPECT_EQ(
        lineTooltipText(*all, 2), QStringLiteral("3/2024\nExpense 100.00\nIncome 250.00\nBalance 150.00"));
    // Valid indexes end at 11; one past the last month yields an empty text, not an out-of-range
    // read.
    EXPECT_EQ(lineTooltipText(*all, 12), QString());

    // One row still draws the whole month.
    const auto daily = DailyChartBuilderLine(1).buildDailyChart(DateFilter::newMonthFilter(2024, 6),
        std::nullopt, rows({ dayRow(localSeconds(2024, 6, 4), 0, 20), dayRow(localSeconds(2024, 6, 3), 50) }),
        charttype::kBalance);
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->series[0].points.size(), 30);
    EXPECT_EQ(daily->series[0].colorType, 3);
    EXPECT_DOUBLE_EQ(daily->largest, 20);
    EXPECT_DOUBLE_EQ(daily->smallest, -50);
    // The span from -50 to 20 is 70, and daily lines split it into five, unlike the four parts of
    // the monthly line chart.
    EXPECT_DOUBLE_EQ(daily->gridInterval, 14);
    EXPECT_EQ(lineTooltipText(*daily, 2), QStringLiteral("2024-06-03\nBalance -50.00"));
    const auto labels = lineBottomLabels(*daily);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().second, QStringLiteral("01"));
}

// A single row of 0 gives a period whose smallest and largest values coincide, so scaling by their
// difference would divide by zero.
TEST_F(PeriodChartsTest, EmptyDataGivesAFlatChartWithoutNaN)
{
    for (int type : { charttype::kExpense, charttype::kIncome, charttype::kAll, charttype::kBalance }) {
        const auto in = DailyChartBuilderBar::buildDailyChart(DateFilter::newMonthFilter(2024, 6),
            std::nullopt, rows({ dayRow(localSeconds(2024, 6, 3), 0) }), type);
        EXPECT_EQ(in.lift, 0);
        EXPECT_EQ(in.gridInterval, 0);
        const auto groups = buildBarDataList(in, 3);
        const PeriodBarLayout layout = layoutBars(in, groups, QSizeF(300, 100));
        EXPECT_DOUBLE_EQ(layout.range.min, 0);
        // The layout falls back to a range of 0 to 1, which keeps the rod rectangles finite.
        EXPECT_DOUBLE_EQ(layout.range.max, 1);
        for (int r = 0; r < static_cast<int>(groups[3].rods.size()); ++r) {
            const QRectF rect = layout.rodRect(groups[3], 3, r);
            EXPECT_TRUE(std::isfinite(rect.top()) && std::isfinite(rect.height())) << type;
        }
        // With a step of 0 a loop from minimum to maximum would never advance, so no lines or
        // titles are produced.
        EXPECT_TRUE(gridLineValues(in.gridInterval, 0, 1).empty());
        EXPECT_TRUE(buildLeftChartTitle(in.gridInterval, 0, 1).titles.empty());
    }
    // NaN fails every ordered comparison and has no integer value, so both the grid and the
    // whole-number lift have to handle it explicitly.
    EXPECT_TRUE(gridLineValues(std::nan(""), 0, 1).empty());
    EXPECT_EQ(chartLift(std::nan("")), 0);
}

TEST_F(PeriodChartsTest, CardRules)
{
    // Mode 0 is lines and 1 is bars. Signed-in users get lines up to and including the cut-off
    // second, or when no registration time is known; one second later gives bars. Being signed out
    // gives bars whatever the time.
    const qint64 cutoff = localSeconds(2022, 12, 12);
    EXPECT_EQ(ChartMode::defaultMode(true, cutoff), 0) << "registered exactly at the cut-off: lines";
    EXPECT_EQ(ChartMode::defaultMode(true, cutoff + 1), 1);
    EXPECT_EQ(ChartMode::defaultMode(true, std::nullopt), 0);
    EXPECT_EQ(ChartMode::defaultMode(false, cutoff - 100), 1) << "signed out: bars";
    EXPECT_EQ(ChartMode::next(0), 1);
    EXPECT_EQ(ChartMode::next(1), 0);
    // A mode outside 0 and 1 goes back to 0.
    EXPECT_EQ(ChartMode::next(7), 0);

    // The index is the position of the type in chartSwitchCodes. -1 is third for daily charts but
    // fourth for monthly ones, where -2 takes the third place. A type not in the list, such as -2
    // for daily or 9 for yearly, selects the last entry.
    struct Switch {
        PeriodChartKind kind;
        int type, index;
    } switches[] = { { PeriodChartKind::daily, 0, 0 }, { PeriodChartKind::daily, 1, 1 },
        { PeriodChartKind::daily, -1, 2 }, { PeriodChartKind::daily, -2, 2 },
        { PeriodChartKind::monthly, -2, 2 }, { PeriodChartKind::monthly, -1, 3 },
        { PeriodChartKind::yearly, 9, 3 } };
    for (const Switch &s : switches)
        EXPECT_EQ(chartSwitchSelectedIndex(s.kind, s.type), s.index) << s.type;
    EXPECT_EQ(chartSwitchCodes(PeriodChartKind::daily), (std::vector<int> { 0, 1, -1 }));
    EXPECT_EQ(chartSwitchCodes(PeriodChartKind::yearly), (std::vector<int> { 0, 1, -2, -1 }));

    // The totals skip the average of 15: expenses are 10 + 20 = 30, both kinds together add the
    // income of 1 to make 31, and the balance is 1 - 30 = -29.
    const PeriodRows month = rows({ dayRow(localSeconds(2024, 6, 2), 10, 1),
        dayRow(localSeconds(2024, 6, 1), 20), average<DayStat>(15) });
    EXPECT_DOUBLE_EQ(chartSemanticsTotal(month, charttype::kExpense), 30);
    EXPECT_DOUBLE_EQ(chartSemanticsTotal(month, charttype::kAll), 31);
    EXPECT_DOUBLE_EQ(chartSemanticsTotal(month, charttype::kBalance), -29);
    EXPECT_DOUBLE_EQ(chartSemanticsTotal(std::nullopt, charttype::kIncome), 0);
}

} // namespace
