/*
 * Checks the pure layout arithmetic of the bar and line charts: label choice, value to pixel
 * mapping, bar and point positions, and the tooltip box. The expected numbers share one layout:
 * the plot keeps 16 free on each side, so a width of 300 leaves 268 for the slots, and y grows
 * downward.
 */
#include "core/chart/chart_geometry.h"

#include "core/chart/time_chart_data.h"

#include <gtest/gtest.h>

using chartgeo::barRects;
using chartgeo::BarSeries;
using chartgeo::barSeries;
using chartgeo::gridValues;
using chartgeo::linePoints;
using chartgeo::pointCentreX;
using chartgeo::slotWidth;
using chartgeo::tooltipBox;
using chartgeo::valueY;
using chartgeo::xLabelIndices;
using chartgeo::xLabelLeft;
using chartgeo::yLabelText;

TEST(ChartGeometry, XLabelsAreSkippedOnNarrowSlotsKeepingFirstAndLast)
{
    // Thirty-one days on a plot 300 wide: slot 268 / 31 ≈ 8.6, every 4th.
    const auto labels = xLabelIndices(31, slotWidth(300, 31));
    // The last label is added although 28 is only two days before it.
    EXPECT_EQ(labels, (std::vector<int> { 0, 4, 8, 12, 16, 20, 24, 28, 30 }));
    // Twelve labels are all kept, even on slots only 2 wide.
    EXPECT_EQ(xLabelIndices(12, 2).size(), 12u);
    EXPECT_EQ(xLabelIndices(20, 30).size(), 20u);
    EXPECT_EQ(xLabelIndices(1, slotWidth(300, 1)), (std::vector<int> { 0 }));
    EXPECT_TRUE(xLabelIndices(0, 0).empty());
}

// A whole number of thousands loses its ".0", so 1000 gives "1K". M is the largest unit, so 1e9
// gives "1000M", and a minus sign stays.
TEST(ChartGeometry, YLabelsDropSignsSeparatorsAndATrailingPointZero)
{
    struct Case {
        double v;
        const char *text;
    } cases[] = { { 0, "0" }, { 1000, "1K" }, { 1500, "1.5K" }, { 2500000, "2.5M" }, { 1e9, "1000M" },
        { -50, "-50" }, { 12.5, "12.5" } };
    for (const auto &c : cases)
        EXPECT_EQ(yLabelText(c.v), QString::fromUtf8(c.text)) << c.v;
}

TEST(ChartGeometry, ValuesMapOntoThePlotHeight)
{
    EXPECT_DOUBLE_EQ(valueY(0, 180, 0, 10), 180);
    EXPECT_DOUBLE_EQ(valueY(10, 180, 0, 10), 0);
    // Zero lies 70 above the minimum in a range of 240, so it sits 52.5 above the bottom, at
    // 127.5.
    EXPECT_DOUBLE_EQ(valueY(0, 180, -70, 170), 180 - 70.0 / 240 * 180);
    EXPECT_DOUBLE_EQ(valueY(5, 180, 3, 3), 180); // a flat range draws at the bottom
    // Five values with both ends included: 240 / 4 gives steps of 60.
    EXPECT_EQ(gridValues(-70, 170), (std::vector<double> { -70, -10, 50, 110, 170 }));
}

TEST(ChartGeometry, TwoBarSeriesTouchAtTheSlotCentre)
{
    const auto series = barSeries(kChartBoth, 10);
    ASSERT_EQ(series.size(), 2u);
    const auto expense = barRects({ 5 }, 10, series[0], 100, 0, 10);
    const auto income = barRects({ 5 }, 10, series[1], 100, 0, 10);
    ASSERT_EQ(expense.size(), 1u);
    ASSERT_EQ(income.size(), 1u);
    EXPECT_DOUBLE_EQ(expense[0].rect.width(), 3);
    EXPECT_DOUBLE_EQ(income[0].rect.width(), 3);
    // The slot starts at 16 and its centre is 21: expense covers 18 to 21 and income 21 to 24.
    EXPECT_DOUBLE_EQ(expense[0].rect.right(), 16 + 5);
    EXPECT_DOUBLE_EQ(income[0].rect.left(), 16 + 5);
    // Widths do not follow the slot: a lone series gets 6 even on a slot of 2, and each of two
    // gets 3 on a slot of 30.
    EXPECT_EQ(barSeries(kChartExpense, 2).front().width, 6);
    EXPECT_EQ(barSeries(kChartBoth, 30).front().width, 3);
}

TEST(ChartGeometry, NegativeBarsHangBelowZeroAndTinyBarsAreSkipped)
{
    // Height and range are both 240, so one unit is one pixel and zero lies at 170. The values 0
    // and 0.0001 yield no bar, so the result can be shorter than the input.
    const auto bars = barRects({ 150, -50, 0, 0.0001 }, 20, BarSeries {}, 240, -70, 170);
    ASSERT_EQ(bars.size(), 2u);
    const double zero = valueY(0, 240, -70, 170);
    EXPECT_TRUE(bars[0].roundTop);
    EXPECT_DOUBLE_EQ(bars[0].rect.bottom(), zero);
    EXPECT_FALSE(bars[1].roundTop);
    EXPECT_DOUBLE_EQ(bars[1].rect.top(), zero);
    EXPECT_DOUBLE_EQ(bars[1].rect.height(), 50);
    // Second slot: margin 16, one slot of 20, then 7 to centre a bar of 6.
    EXPECT_DOUBLE_EQ(bars[1].rect.left(), 20 + 16 + 7);
}

TEST(ChartGeometry, LinePointsAndLabelCentres)
{
    const auto single = linePoints({ 4 }, 300, 180, 0, 10);
    ASSERT_EQ(single.size(), 1u);
    // A lone point sits at the left margin, not in the middle.
    EXPECT_DOUBLE_EQ(single[0].x(), 16);
    const auto two = linePoints({ 0, 10 }, 300, 180, 0, 10);
    EXPECT_DOUBLE_EQ(two[1].x(), 16 + 268);
    EXPECT_DOUBLE_EQ(two[1].y(), 0);
    // Bars are centred in their slot: 268 / 4 = 67, so index 2 gives 16 + 134 + 33.5 = 183.5.
    EXPECT_DOUBLE_EQ(pointCentreX(2, 4, 300, true), 16 + 2 * 67 + 33.5);
    EXPECT_DOUBLE_EQ(pointCentreX(0, 1, 300, false), 16);
    // The end labels stay inside the plot.
    EXPECT_DOUBLE_EQ(xLabelLeft(0, 12, 5, 20, 300), 0);
    // Centred on 295 the label would start at 285 and end at 305, so it is moved left to 280.
    EXPECT_DOUBLE_EQ(xLabelLeft(11, 12, 295, 20, 300), 280);
    EXPECT_DOUBLE_EQ(xLabelLeft(5, 12, 100, 20, 300), 90);
}

TEST(ChartGeometry, TooltipStaysBelowTheAnchorLimitAndInsideThePlot)
{
    // A point near the top: the box ends at 50 - 12 and may leave the canvas.
    const QRectF top = tooltipBox(150, 3, 60, 40, 300);
    // The anchor y of 3 is raised to 50. The box adds 16 to the width and 18 to the height of its
    // content, so it spans -20 to 38.
    EXPECT_DOUBLE_EQ(top.bottom(), 38);
    EXPECT_DOUBLE_EQ(top.height(), 58);
    EXPECT_LT(top.top(), 0);
    EXPECT_DOUBLE_EQ(top.width(), 76);
    // At the sides the box keeps 4 from the edge; centred on 10 it would start at -28.
    EXPECT_DOUBLE_EQ(tooltipBox(10, 120, 60, 40, 300).left(), 4);
    EXPECT_DOUBLE_EQ(tooltipBox(290, 120, 60, 40, 300).right(), 296);
    EXPECT_DOUBLE_EQ(tooltipBox(150, 120, 60, 40, 300).bottom(), 108);
}
