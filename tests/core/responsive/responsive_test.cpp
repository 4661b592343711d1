/*
 * Fixes the numbers behind the adaptive layout: which widths count as mobile, tablet or desktop,
 * and the columns, ratios and footer heights that follow from them. The functions take the window
 * size as an argument, some with the width of a pane as well, so plain numbers are enough and no
 * window is opened. The tables hold values on and right beside the breakpoints. The device pixel
 * ratio is the exception: it is kept between calls, so its test resets it before and after.
 */
#include "responsive/responsive.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
// One width with everything expected of it. A small tablet is also a tablet, so both flags are set
// in those rows.
struct WidthCase {
    double width;
    bool mobile, tablet, desktop, smallTablet;
    Responsive::Layout layout;
    int columns;
    double gridRatio;
    double chartRatio;
};
} // namespace

// With constraints equal to the width, every width class looks at that width.
TEST(Responsive, WidthClassesGridAndChartRatiosAtTheBreakpoints)
{
    using L = Responsive::Layout;
    // The class changes on the breakpoint itself: 499 is mobile and 500 a tablet, 1099.9 a tablet
    // and 1100 a desktop. 768 divides the tablets into three and four columns. The grid ratio of
    // phones works the other way round: 375 still has 2.4, and 375.5 has 3.3.
    const WidthCase cases[] = {
        { 370, true, false, false, false, L::Mobile, 2, 2.4, 2.0 },
        { 375, true, false, false, false, L::Mobile, 2, 2.4, 2.0 },
        { 375.5, true, false, false, false, L::Mobile, 2, 3.3, 2.0 },
        { 450, true, false, false, false, L::Mobile, 2, 3.3, 2.0 },
        { 499, true, false, false, false, L::Mobile, 2, 3.3, 2.0 },
        { 500, false, true, false, true, L::Tablet, 3, 2.8, 3.6 },
        { 600, false, true, false, true, L::Tablet, 3, 2.8, 3.6 },
        { 767.9, false, true, false, true, L::Tablet, 3, 2.8, 3.6 },
        { 768, false, true, false, false, L::Tablet, 4, 3.0, 3.6 },
        { 900, false, true, false, false, L::Tablet, 4, 3.0, 3.6 },
        { 1099.9, false, true, false, false, L::Tablet, 4, 3.0, 3.6 },
        { 1100, false, false, true, false, L::Desktop, 6, 2.4, 4.8 },
        { 1200, false, false, true, false, L::Desktop, 6, 2.4, 4.8 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const QSizeF window(c.width, 800);
        // The width is passed explicitly because isMobile without it looks at the shorter side,
        // which for the wider rows would be the height of 800.
        EXPECT_EQ(Responsive::isMobile(window, c.width), c.mobile);
        EXPECT_EQ(Responsive::isTablet(window), c.tablet);
        EXPECT_EQ(Responsive::isDesktop(window), c.desktop);
        EXPECT_EQ(Responsive::isSmallTablet(window), c.smallTablet);
        EXPECT_EQ(Responsive::layoutFor(window), c.layout);
        const auto [columns, ratio] = ResponsiveExt::getGridItemColumnAndRatio(window);
        EXPECT_EQ(columns, c.columns);
        EXPECT_DOUBLE_EQ(ratio, c.gridRatio);
        EXPECT_DOUBLE_EQ(ResponsiveExt::getChartRatio(window), c.chartRatio);
    }
}

TEST(Responsive, PaneConstraintsAreAskedButTheWindowChoosesTheLayout)
{
    // A pane of 450 in a window of 1200 is mobile when asked about, yet layoutFor sees only the
    // window and stays with the desktop layout.
    const QSizeF window(1200, 800);
    EXPECT_TRUE(Responsive::isMobile(window, 450.0));
    EXPECT_FALSE(Responsive::isDesktop(window, 450.0));
    EXPECT_EQ(Responsive::layoutFor(window), Responsive::Layout::Desktop);
    // An unbounded pane falls back to the window width.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(Responsive::isDesktop(window, inf));
    EXPECT_DOUBLE_EQ(Responsive::layoutWidth(window, inf), 1200);
}

TEST(Responsive, MobileWithoutConstraintsLooksAtTheShorterSide)
{
    // A wide but short window is mobile; at the minimum height of 500 only a
    // window narrower than 500 is.
    EXPECT_TRUE(Responsive::isMobile(QSizeF(1200, 480)));
    EXPECT_FALSE(Responsive::isMobile(QSizeF(500, 500)));
    EXPECT_TRUE(Responsive::isMobile(QSizeF(499, 500)));
    // The slide ratio follows the same test: 1200 by 480 counts as mobile and gets 0.7, while 1200
    // by 700 gets 0.5.
    EXPECT_DOUBLE_EQ(Responsive::getItemSlideRatio(QSizeF(1200, 480)), 0.7);
    EXPECT_DOUBLE_EQ(Responsive::getItemSlideRatio(QSizeF(1200, 700)), 0.5);
    // The flag raises the ratio from 0.7 to 0.85 on a mobile window. A window 900 wide stays at
    // 0.5 even with the flag set.
    EXPECT_DOUBLE_EQ(Responsive::getAssetItemSlideRatio(QSizeF(450, 700), true), 0.85);
    EXPECT_DOUBLE_EQ(Responsive::getAssetItemSlideRatio(QSizeF(450, 700), false), 0.7);
    EXPECT_DOUBLE_EQ(Responsive::getAssetItemSlideRatio(QSizeF(900, 700), true), 0.5);
}

TEST(Responsive, SquareBroadAndLandscapeShapes)
{
    struct Case {
        QSizeF size;
        bool tinySquare, broad, landscape;
    };
    // Several rows differ by a single step: 360 by 414 is a tiny square and 360 by 415 is not, 460
    // by 672 is broad and 460 by 672.5 is not. 707 by 440 is broad too, so a broad screen stays
    // one when turned on its side. A size of zero must give false for all three.
    const Case cases[] = {
        { { 360, 414 }, true, false, false },
        { { 360, 415 }, false, false, false },
        { { 414, 360 }, true, false, true },
        { { 460, 672 }, false, true, false },
        { { 460, 672.5 }, false, false, false },
        { { 440, 707.9 }, false, true, false },
        { { 707, 440 }, false, true, true },
        { { 665, 940 }, false, true, false },
        { { 441, 707 }, false, false, false },
        { { 0, 0 }, false, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        EXPECT_EQ(Responsive::isTinySquareScreen(c.size), c.tinySquare);
        EXPECT_EQ(Responsive::isBroadScreen(c.size), c.broad);
        EXPECT_EQ(Responsive::isLandscape(c.size), c.landscape);
    }
}

// The flag matters only in the wide window, where it raises the footer from 64 to 150; at a width
// of 450 the height is 12 either way.
TEST(Responsive, ListFooterHeightFollowsTheWindowWidth)
{
    EXPECT_DOUBLE_EQ(Responsive::listFooterHeight(QSizeF(1200, 700), false), 64);
    EXPECT_DOUBLE_EQ(Responsive::listFooterHeight(QSizeF(1200, 700), true), 150);
    EXPECT_DOUBLE_EQ(Responsive::listFooterHeight(QSizeF(450, 700), false), 12);
    EXPECT_DOUBLE_EQ(Responsive::listFooterHeight(QSizeF(450, 700), true), 12);
}

TEST(Responsive, DevicePixelRatioIsReadOnceAndKept)
{
    // An earlier caller in the same process may already have filled the kept value, so it is
    // cleared first.
    Responsive::resetDevicePixelRatioForTest();
    int reads = 0;
    // The comma expression counts the call and then returns the ratio. The second reader would
    // give 2.0, but it must not run, so 1.5 comes back and the count stays at 1.
    EXPECT_DOUBLE_EQ(Responsive::devicePixelRatio([&] { return ++reads, 1.5; }), 1.5);
    EXPECT_DOUBLE_EQ(Responsive::devicePixelRatio([&] { return ++reads, 2.0; }), 1.5);
    EXPECT_EQ(reads, 1);
    Responsive::resetDevicePixelRatioForTest();
}
