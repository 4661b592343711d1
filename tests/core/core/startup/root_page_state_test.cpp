/*
 * Checks the rules for the lock and for one-time start actions by passing times in as plain
 * numbers, so no clock or window is needed. The last pause time carries the lock state: -1 means
 * locked until an unlock succeeds, 0 means unlocked with no absence running, and a positive value
 * is when the absence began. Pause, resume, unlock and account change move the state between
 * these.
 */
#include "core/startup/root_page_state.h"

#include <gtest/gtest.h>

TEST(RootPageState, UnlockRuleAroundTheMinute)
{
    struct Case {
        qint64 pause, now;
        bool need;
    };
    // The limit itself still passes: 61000 - 1000 is exactly 60000 and needs no unlock, while
    // 60001 does.
    const Case cases[] = {
        { -1, 100, true },
        { 0, 100, false },
        { 1000, 61000, false },
        { 1000, 61001, true },
        { 1000, 1000, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pause << " @" << c.now);
        EXPECT_EQ(RootPageState::needAuth(c.pause, c.now), c.need);
    }
}

TEST(RootPageState, BackgroundAndResumeRelockOnlyAfterMoreThanAMinute)
{
    RootPageState s;
    EXPECT_TRUE(s.showsLock(true, 0));
    EXPECT_FALSE(s.showsLock(false, 0));
    s.onAuthFinished(true);
    EXPECT_EQ(s.lastPauseTime(), 0);
    s.onPause(10000);
    EXPECT_FALSE(s.onResume(70000));
    // A resume within the limit ends the absence, so the next pause starts a new one.
    EXPECT_EQ(s.lastPauseTime(), 0);
    s.onPause(10000);
    EXPECT_TRUE(s.onResume(70001));
    EXPECT_EQ(s.lastPauseTime(), 10000) << "keeps its value until the unlock";
    s.onAuthFinished(false);
    EXPECT_EQ(s.lastPauseTime(), -1);
    s.onAuthFinished(true);
    s.onAccountChange();
    EXPECT_TRUE(s.showsLock(true, 0));
}

TEST(RootPageState, ASecondSignalOfTheSameAbsenceDoesNotRestartIt)
{
    RootPageState s;
    s.onAuthFinished(true);
    s.onPause(10000);
    s.onPause(50000); // the window hides after the application went inactive
    EXPECT_TRUE(s.onResume(70001)) << "the absence counts from its first signal";
}

TEST(RootPageState, StartTypeIsSentOnce)
{
    struct Case {
        bool lockSet, quickOpen, unlocked;
        QString type;
    };
    // A lock still closed wins over quick opening, hence "password" in the third case. Once
    // unlocked, the lock no longer counts.
    const Case cases[] = {
        { false, true, false, "quick_open" },
        { false, false, false, "default" },
        { true, true, false, "password" },
        { true, false, true, "default" },
    };
    for (const auto &c : cases) {
        RootPageState s;
        if (c.unlocked)
            s.onAuthFinished(true);
        EXPECT_EQ(s.trackAppStartOnce(c.lockSet, c.quickOpen, 5), c.type);
        EXPECT_EQ(s.trackAppStartOnce(c.lockSet, c.quickOpen, 5), std::nullopt);
    }
}

TEST(RootPageState, QuickOpenRunsAtMostOnceAndNotAfterAnExternalOpening)
{
    RootPageState s;
    EXPECT_TRUE(s.beginQuickOpen());
    EXPECT_FALSE(s.beginQuickOpen());
    // Having begun does not settle it: the wish is asked for again later and can still be
    // withdrawn.
    EXPECT_TRUE(s.quickOpenStillWanted());
    s.markOpenedExternally();
    EXPECT_FALSE(s.quickOpenStillWanted()) << "a shortcut within the delay cancels it";

    RootPageState t;
    t.markOpenedExternally();
    EXPECT_FALSE(t.beginQuickOpen());
}
