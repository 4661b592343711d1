/*
 * Checks that a click is accepted only when at least 3,000 ms have passed since the last accepted
 * one, with a manual clock in place of real time.
 */
#include "core/utils/click_interval_guard.h"
#include "support/scoped_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(ClickIntervalGuard, RefusesClicksCloserThanTheInterval)
{
    struct Case {
        qint64 gap;
        bool second;
    };
    for (const Case c : { Case { 2'999, false }, Case { 3'000, true }, Case { 10'000, true } }) {
        ScopedManualClock clock(1'000'000);
        ClickIntervalGuard guard;
        EXPECT_TRUE(guard.accept()) << "the first click is always accepted";
        clock.clock->advanceMs(c.gap);
        EXPECT_EQ(guard.accept(), c.second) << c.gap;
    }
}

TEST(ClickIntervalGuard, ARefusedClickDoesNotMoveTheMark)
{
    ScopedManualClock clock(50'000);
    ClickIntervalGuard guard;
    ASSERT_TRUE(guard.accept());
    clock.clock->advanceMs(2'000);
    EXPECT_FALSE(guard.accept());
    // 2,000 + 1,000 makes 3,000 ms since the accepted click at 50,000; had the refusal moved the
    // mark, only 1,000 ms would count.
    clock.clock->advanceMs(1'000);
    EXPECT_TRUE(guard.accept());
    EXPECT_EQ(guard.lastClickMs(), 53'000);
}
