/*
 * Checks how the first window size is worked out: the smallest visible width and height over the
 * displays form the upper bound, and stored sizes are clamped between that and a minimum of
 * 400x500. Stored sides that are missing or unusable are replaced one by one with the defaults,
 * 1200 and 700.
 */
#include "core/window/window_size_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
DisplayArea display(double w, double h, double vw, double vh)
{
    return { QSizeF(w, h), QSizeF(vw, vh) };
}
} // namespace

TEST(WindowSizeRules, StoredSizeIsClampedToTheSmallestUsableArea)
{
    struct Case {
        const char *what;
        std::optional<double> w, h;
        std::vector<DisplayArea> displays;
        QSize expected;
    };
    // With two displays the bound is min(1920, 1280) by min(1040, 984), so 1500x1000 becomes
    // 1280x984. Fractions are cut off: 1000.7 gives 1000.
    const Case cases[] = {
        { "first start", {}, {}, { display(1920, 1080, 1920, 1040) }, { 1200, 700 } },
        { "larger than the display", 2500, 1600, { display(1920, 1080, 1920, 1040) }, { 1920, 1040 } },
        { "two displays, each side from its own", 1500, 1000,
            { display(1920, 1080, 1920, 1040), display(1280, 1024, 1280, 984) }, { 1280, 984 } },
        { "portrait display", 1200, 1500, { display(1080, 1920, 1080, 1880) }, { 1080, 1500 } },
        { "smaller than the minimum", 300, 200, { display(1920, 1080, 1920, 1040) }, { 400, 500 } },
        { "no displays keeps the stored size", 1500, 900, {}, { 1500, 900 } },
        { "display without a visible size uses its full size", 2500, 1600,
            { { QSizeF(1600, 900), std::nullopt } }, { 1600, 900 } },
        { "only the height stored", {}, 650, { display(1920, 1080, 1920, 1040) }, { 1200, 650 } },
        { "fractional sizes", 1000.7, 600.2, { display(1920, 1080, 1920, 1040) }, { 1000, 600 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowSizeRules::initialSize(c.w, c.h, WindowSizeRules::smallestVisibleSize(c.displays)),
            c.expected);
    }
}

TEST(WindowSizeRules, DamagedStoredValuesFallBackToTheDefaults)
{
    const QSizeF monitor(1920, 1040);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Ordering comparisons with NaN are false, so a plain clamp would not catch it.
    EXPECT_EQ(WindowSizeRules::initialSize(nan, nan, monitor), QSize(1200, 700));
    EXPECT_EQ(WindowSizeRules::initialSize(inf, -5, monitor), QSize(1200, 700));
    EXPECT_EQ(WindowSizeRules::initialSize(0, 800, monitor), QSize(1200, 800));
}

TEST(WindowSizeRules, NoDisplaysGiveAnInfiniteArea)
{
    // An infinite bound is what lets the stored 1500x900 pass unchanged in the case without
    // displays above.
    const QSizeF s = WindowSizeRules::smallestVisibleSize({});
    EXPECT_TRUE(std::isinf(s.width()));
    EXPECT_TRUE(std::isinf(s.height()));
}

TEST(WindowSizeRules, CentresInTheArea)
{
    EXPECT_EQ(
        WindowSizeRules::centredIn(QSize(1200, 700), QRect(0, 0, 1920, 1040)), QRect(360, 170, 1200, 700));
    // The origin of the area counts too: 1920 + (1280 - 1000) / 2 is 2060 and 40 + (984 - 600) / 2
    // is 232.
    EXPECT_EQ(WindowSizeRules::centredIn(QSize(1000, 600), QRect(1920, 40, 1280, 984)),
        QRect(2060, 232, 1000, 600));
}
