/*
 * Checks that each offset is compared with the one just before it and that only a flip is
 * reported: 5 to 30 hides, 45 to 20 shows, and 20 to 50 in steps of ten does nothing.
 */
#include "core/utils/scroll_hide_tracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(ScrollHideTracker, TogglesOnlyOnStepsOfMoreThanTen)
{
    ScrollHideTracker t;
    const std::vector<std::pair<double, std::optional<bool>>> steps = {
        { 0, std::nullopt }, { 5, std::nullopt }, { 30, false }, // delta 25
        { 45, std::nullopt }, // delta 15 while hidden
        { 20, true }, // delta -25
        { 30, std::nullopt }, // delta exactly 10
        { 40, std::nullopt }, { 50, std::nullopt }, // slow steps never toggle
    };
    for (const auto &[offset, expected] : steps)
        EXPECT_EQ(t.onOffset(offset), expected) << offset;
    EXPECT_TRUE(t.visible());
}
