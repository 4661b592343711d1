/*
 * Checks how statistics rows become chart points and how the chart reacts to the pointer and to
 * rebuilt data. Rows are turned into one point per month or per calendar day, with zero points for
 * the gaps; the points give the value range and the total, and a pointer position is mapped back
 * to a point index. A point's source is either its entry or, for a gap, a text key naming the
 * month or day, and the tests use it to see which points were filled.
 */
#include "core/chart/time_chart_data.h"

#include "common/time/local_date.h"
#include "core/statistics/period_rows.h"
#include "support/scoped_time_zone.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {
QString keyOf(const ChartDataPoint &p)
{
    const auto *text = std::get_if<QString>(&p.source);
    return text ? *text : QStringLiteral("<entry>");
}
} // namespace

TEST(TimeChartData, MonthlyYearWithoutDataHasTwelveZeroPointsAndRangeZeroToTen)
{
    const auto points = processMonthlyPoints({}, 2026, kChartExpense);
    ASSERT_EQ(points.size(), 12u);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(points[m - 1].label, QString::number(m));
        EXPECT_EQ(points[m - 1].value, 0);
    }
    // Month keys carry no leading zero; the day keys further down do.
    EXPECT_EQ(keyOf(points[2]), QStringLiteral("2026-3"));
    // Without any value the range would be flat, so it becomes 0 to 10.
    EXPECT_EQ(calculateMinMaxY(points, kChartExpense), (ChartRange { 0, 10 }));
}

TEST(TimeChartData, MonthlyYearBelowOneChartsTheCurrentYear)
{
    const auto points = processMonthlyPoints({}, -1, kChartExpense);
    EXPECT_EQ(keyOf(points[0]), QStringLiteral("%1-1").arg(QDate::currentDate().year()));
}

TEST(TimeChartData, MonthlyPointsTakeValuesByTypeAndTheLaterEntryOfAMonth)
{
    // Two rows for March: 40 spent and 100 earned replace the earlier 10 and 1 and are not added
    // to them. The day row must not disturb the monthly points.
    const TimeGroupList groups { monthRow(2026, 3, 10, 1), monthRow(2026, 3, 40, 100), dayRow(0, 5) };
    struct Case {
        // Only the chart of both kinds uses the second value, for income. Balance is income minus
        // expense, 100 - 40 = 60.
        int type;
        double value, second;
    } cases[] = { { kChartExpense, 40, 0 }, { kChartIncome, 100, 0 }, { kChartBoth, 40, 100 },
        { kChartBalance, 60, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const auto points = processMonthlyPoints(groups, 2026, c.type);
        EXPECT_EQ(points[2].value, c.value);
        EXPECT_EQ(points[2].secondValue, c.second);
        EXPECT_EQ(keyOf(points[2]), QStringLiteral("<entry>"));
        // April has no row and stays at zero.
        EXPECT_EQ(points[3].value, 0);
    }
}

TEST(TimeChartData, RangeKeepsZeroAndAddsAMarginOfATenth)
{
    auto pts = [](std::vector<std::pair<double, double>> values) {
        std::vector<ChartDataPoint> out;
        for (auto [v, s] : values)
            out.push_back(ChartDataPoint { QString(), v, s, QString() });
        return out;
    };
    // The span from -50 to 150 is 200, so a margin of 20 is added at both ends.
    EXPECT_EQ(calculateMinMaxY(pts({ { -50, 0 }, { 150, 0 } }), kChartBalance), (ChartRange { -70, 170 }));
    // The range starts at 0, not at 50, and gets no margin below because nothing is negative.
    EXPECT_EQ(calculateMinMaxY(pts({ { 50, 0 }, { 100, 0 } }), kChartExpense), (ChartRange { 0, 110 }));
    // The second values count only for both kinds together.
    EXPECT_EQ(calculateMinMaxY(pts({ { 10, 200 } }), kChartBoth), (ChartRange { 0, 220 }));
    EXPECT_EQ(calculateMinMaxY(pts({ { 10, 200 } }), kChartExpense), (ChartRange { 0, 11 }));
    // Zero is the top here, and the margin of 2, a tenth of the span of 20, goes on both sides.
    EXPECT_EQ(calculateMinMaxY(pts({ { -20, 0 } }), kChartBalance), (ChartRange { -22, 2 }));
    // 0.1 + 0.2 + 0.2: the second values are part of the total for both kinds.
    EXPECT_DOUBLE_EQ(chartTotal(pts({ { 0.1, 0.2 }, { 0.2, 0 } }), kChartBoth), 0.5);
}

TEST(TimeChartData, DailyPointsStepByCalendarDayAcrossDaylightSaving)
{
    // Set before any localSeconds call, since those depend on the zone.
    ScopedTimeZone zone(kBerlinTz);
    // 27 October 2024 is 25 hours long: a step of 86,400 seconds from its
    // midnight lands on 23:00 of the same day and shows it twice.
    const qint64 start = localSeconds(2024, 10, 26);
    const qint64 end = localSeconds(2024, 10, 29, 23, 59, 59);
    const auto points
        = processDailyPoints({ dayRow(localSeconds(2024, 10, 28, 15), 7) }, start, end, kChartExpense);
    QStringList labels;
    for (const auto &p : points)
        labels << p.label;
    EXPECT_EQ(labels, (QStringList { "26", "27", "28", "29" }));
    EXPECT_EQ(keyOf(points[1]), QStringLiteral("2024-10-27"));
    // The row is stamped 15:00 and still lands on the 28th: rows are matched by day, not by exact
    // time.
    EXPECT_EQ(points[2].value, 7);
    EXPECT_EQ(keyOf(points[3]), QStringLiteral("2024-10-29"));

    // Spring: 31 March is 23 hours long; no day goes missing.
    const auto spring = processDailyPoints(
        {}, localSeconds(2024, 3, 30), localSeconds(2024, 4, 1, 23, 59, 59), kChartExpense);
    ASSERT_EQ(spring.size(), 3u);
    EXPECT_EQ(keyOf(spring[2]), QStringLiteral("2024-04-01"));
}

TEST(TimeChartData, DailyPointsOfAMonthFilterFollowTheBooksStartDay)
{
    BookConfig config;
    // The month starts on day 5, so March 2026 runs from 5 March to 4 April: 27 days in March and
    // 4 in April make 31 points.
    config.setRangeValue(QStringLiteral("m5"));
    const auto points = processChartPoints({}, DateFilter::create(2026, 3), config, false, kChartExpense);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().label, QStringLiteral("5"));
    EXPECT_EQ(points.back().label, QStringLiteral("4"));
    EXPECT_EQ(points.size(), 31u);
}

TEST(TimeChartData, HitTestMapsPointerToPoint)
{
    // Canvas 325 wide: plot 300, inner 268.
    struct Case {
        // Measured from the canvas edge: the first 25 are the Y label band, then comes the plot
        // with its margin of 16. Bars pick the slot the pointer is in, 268 / 12 or about 22.3
        // wide. Lines have 11 gaps between 12 points and round to the nearest, so 4.6 gaps give 5
        // and 4.4 give 4.
        double x;
        int n;
        ChartType type;
        bool outside;
        int index;
    } cases[] = {
        { 20, 12, ChartType::bar, true, -1 }, // in the Y label band
        { 326, 12, ChartType::bar, true, -1 },
        { 25 + 16, 12, ChartType::bar, false, 0 },
        { 25 + 16 + 268.0 / 12 * 3 + 1, 12, ChartType::bar, false, 3 },
        { 25 + 299, 12, ChartType::bar, false, 11 }, // clamped
        { 25 + 2, 12, ChartType::bar, false, 0 }, // left of the first slot, clamped
        { 25 + 16 + 268.0 / 11 * 4.6, 12, ChartType::line, false, 5 }, // to the nearest point
        { 25 + 16 + 268.0 / 11 * 4.4, 12, ChartType::line, false, 4 },
        { 25 + 200, 1, ChartType::line, false, 0 }, // one point: every touch selects it
        { 25 + 200, 1, ChartType::bar, false, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        const ChartHit hit = chartHitTest(c.x, 325, c.n, c.type);
        EXPECT_EQ(hit.outside, c.outside);
        EXPECT_EQ(hit.index, c.index);
    }
    // Without points there is nothing to select, wherever the pointer is.
    EXPECT_EQ(chartHitTest(100, 325, 0, ChartType::bar).index, -1);
}

TEST(TimeChartData, TypeAfterTheCallerRebuilds)
{
    struct Case {
        // The current type survives a rebuild unless the bill type changed, as from 0 to 1, or the
        // chart leaves the monthly view while showing balance.
        int cur;
        bool oldMonthly, newMonthly;
        int oldType, newType, expected;
    } cases[] = {
        { kChartBalance, true, false, 0, 0, kChartExpense }, // balance exists only monthly
        { kChartBalance, true, true, 0, 0, kChartBalance },
        { kChartBoth, true, false, 0, 0, kChartBoth },
        { kChartBoth, true, true, 0, 1, kChartIncome }, // a new billType wins
        { kChartBalance, false, true, 0, 0, kChartBalance },
    };
    for (const auto &c : cases)
        EXPECT_EQ(chartTypeAfterRebuild(c.cur, c.oldMonthly, c.newMonthly, c.oldType, c.newType), c.expected);
    // The monthly list has the extra code -2 for balance, placed before the -1 for both kinds.
    EXPECT_EQ(chartTypeCodes(true), (std::vector<int> { 0, 1, -2, -1 }));
    EXPECT_EQ(chartTypeCodes(false), (std::vector<int> { 0, 1, -1 }));
}
