/*
 * Checks the arithmetic behind the pie chart: the share of the circle each slice is drawn with,
 * how label names are shortened, and how the labels on one side are spread so that they do not
 * overlap. Drawn shares may differ from the real ones, since very small slices are enlarged at the
 * cost of the others.
 */
#include "core/chart/pie_geometry.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(PieGeometry, TinySlicesGetTheMinimumShareAndTheRestIsScaled)
{
    // The two slices below 0.015 are raised to it and take 0.03 together. The other two share the
    // remaining 0.97 in proportion to their sum of 0.995, so 0.5 becomes about 0.487.
    const auto v = calculateVisualPieRatios({ 0.5, 0.495, 0.004, 0.001 }, 1.0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[2], 0.015);
    EXPECT_DOUBLE_EQ(v[3], 0.015);
    EXPECT_DOUBLE_EQ(v[0], 0.5 * 0.97 / 0.995);
    EXPECT_DOUBLE_EQ(v[1], 0.495 * 0.97 / 0.995);
    EXPECT_NEAR(std::accumulate(v.begin(), v.end(), 0.0), 1.0, 1e-12);
}

TEST(PieGeometry, SharesWithoutSmallSlicesOrWithOnePositiveAreReal)
{
    EXPECT_EQ(calculateVisualPieRatios({ 30, 70 }, 100), (std::vector<double> { 0.3, 0.7 }));
    EXPECT_EQ(calculateVisualPieRatios({ 0, 5, 0 }, 5), (std::vector<double> { 0, 1, 0 }));
    EXPECT_EQ(calculateVisualPieRatios({ 0, 0 }, 0), (std::vector<double> { 0, 0 }));
    // A total of 0 gives zeros throughout, even with a positive slice.
    EXPECT_EQ(calculateVisualPieRatios({ 5, -5 }, 0), (std::vector<double> { 0, 0 }));
    // Negative slices take no angle.
    const auto v = calculateVisualPieRatios({ 99.95, 0.05, -1 }, 99);
    // The total of 99 already includes the -1. The slice of 0.05 is far below the minimum and is
    // raised to 0.015.
    EXPECT_EQ(v[2], 0);
    EXPECT_DOUBLE_EQ(v[1], 0.015);
}

TEST(PieGeometry, LabelNamesAreCutAfterEightCharacters)
{
    EXPECT_EQ(formatPieLabelName(QStringLiteral("12345678")), QStringLiteral("12345678"));
    EXPECT_EQ(formatPieLabelName(QStringLiteral("123456789")), QStringLiteral("12345678..."));
    // An emoji of several code points counts once.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    // One such emoji is eight UTF-16 units long, so counting by QString length would cut after the
    // first.
    EXPECT_EQ(formatPieLabelName(family.repeated(8)), family.repeated(8));
    EXPECT_EQ(formatPieLabelName(family.repeated(9)), family.repeated(8) + QStringLiteral("..."));
    // The cap is 42% of the width, held between 60 and 180: 100 would give 42 and 1000 would give
    // 420.
    EXPECT_DOUBLE_EQ(pieLabelWidthCap(100), 60);
    EXPECT_DOUBLE_EQ(pieLabelWidthCap(300), 126);
    EXPECT_DOUBLE_EQ(pieLabelWidthCap(1000), 180);
}

TEST(PieGeometry, SideLabelsStackDownwardAndMoveUpWhenTheyOverflow)
{
    auto labelsAt = [](std::vector<double> tops) {
        std::vector<PieLabelInfo> out;
        for (double t : tops) {
            PieLabelInfo l;
            l.top = t;
            l.height = 20;
            out.push_back(l);
        }
        return out;
    };
    // Returns the tops in the order the call leaves the pointers in, so the results also show the
    // sorting from top to bottom.
    auto arrange = [](std::vector<PieLabelInfo> &labels, double h) {
        std::vector<PieLabelInfo *> side;
        for (auto &l : labels)
            side.push_back(&l);
        arrangePieSide(side, h);
        std::vector<double> tops;
        for (auto *l : side)
            tops.push_back(l->top);
        return tops;
    };
    auto fits = labelsAt({ 50, 0, 52 });
    // Sorted to 0, 50, 52. The first moves down to the margin of 6; the last moves to 74, which is
    // 50 plus its neighbour's height of 20 and a gap of 4.
    EXPECT_EQ(arrange(fits, 200), (std::vector<double> { 6, 50, 74 }));
    // Stacked to 150, 174, 198: the last ends 24 past the bottom margin, so all move up 24.
    auto low = labelsAt({ 150, 170, 190 });
    EXPECT_EQ(arrange(low, 200), (std::vector<double> { 126, 150, 174 }));
    // Too many to fit: moved up, restacked from 6, the rest run past the bottom.
    auto many = labelsAt({ 10, 20, 30, 40, 50 });
    EXPECT_EQ(arrange(many, 80), (std::vector<double> { 6, 30, 54, 78, 102 }));
    std::vector<PieLabelInfo *> none;
    // A side without labels must be accepted.
    arrangePieSide(none, 100);
}
