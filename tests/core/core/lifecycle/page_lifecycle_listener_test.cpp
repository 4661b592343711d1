#include "core/lifecycle/page_lifecycle_listener.h"
#include "support/scoped_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using State = AppLifecycleState;

struct Recorder {
    std::vector<qint64> resumes;
    int pauses = 0;
    PageLifecycleListener listener { [this](qint64 away) { resumes.push_back(away); }, [this] { ++pauses; } };
};
} // namespace

// Without a pause before it a resume used to report now + 1 ms (decades).
TEST(PageLifecycleListener, FirstResumeWithoutAPauseReportsNoAbsence)
{
    ScopedManualClock clock(1'700'000'000'000);
    Recorder r;
    r.listener.didChangeAppLifecycleState(State::inactive);
    r.listener.didChangeAppLifecycleState(State::resumed);
    ASSERT_EQ(r.resumes.size(), 1u);
    EXPECT_EQ(r.resumes[0], 0);
    EXPECT_EQ(r.pauses, 0);
}

TEST(PageLifecycleListener, ResumeReportsTheTimeSinceLeaving)
{
    ScopedManualClock clock(10'000);
    Recorder r;
    r.listener.didChangeAppLifecycleState(State::paused);
    clock.clock->advanceMs(4'500);
    r.listener.didChangeAppLifecycleState(State::resumed);
    ASSERT_EQ(r.resumes.size(), 1u);
    EXPECT_EQ(r.resumes[0], 4'500);
    EXPECT_EQ(r.pauses, 1);
}

// Inactive, hidden, paused: on pause at hidden and at paused; the time of
// leaving is the one taken at paused, while the absence reported on resume
// runs from the first step out of the front (inactive).
TEST(PageLifecycleListener, HiddenCountsOnlyAfterInactiveOrResumed)
{
    ScopedManualClock clock(1'000);
    Recorder r;
    r.listener.didChangeAppLifecycleState(State::inactive);
    clock.clock->setMs(2'000);
    r.listener.didChangeAppLifecycleState(State::hidden);
    EXPECT_EQ(r.listener.timeOfLeaving(), 2'000);
    clock.clock->setMs(3'000);
    r.listener.didChangeAppLifecycleState(State::paused);
    EXPECT_EQ(r.pauses, 2);
    EXPECT_EQ(r.listener.timeOfLeaving(), 3'000);
    // Paused to hidden does not move the time.
    clock.clock->setMs(5'000);
    r.listener.didChangeAppLifecycleState(State::hidden);
    EXPECT_EQ(r.pauses, 2);
    EXPECT_EQ(r.listener.timeOfLeaving(), 3'000);
    r.listener.didChangeAppLifecycleState(State::detached);
    EXPECT_EQ(r.listener.lastState(), State::detached);
    clock.clock->setMs(9'000);
    r.listener.didChangeAppLifecycleState(State::resumed);
    EXPECT_EQ(r.resumes, std::vector<qint64>({ 8'000 }));
}

// Qt on a Linux desktop reports only active and inactive (focus to another
// window, or minimised): an hour like that is an hour away.
TEST(PageLifecycleListener, DesktopInactiveAndBackReportsTheTimeAway)
{
    ScopedManualClock clock(50'000);
    Recorder r;
    r.listener.didChangeAppLifecycleState(appLifecycleStateFromQt(Qt::ApplicationActive));
    r.listener.didChangeAppLifecycleState(appLifecycleStateFromQt(Qt::ApplicationInactive));
    clock.clock->advanceMs(3'600'001);
    // A second inactive report does not restart the absence.
    r.listener.didChangeAppLifecycleState(appLifecycleStateFromQt(Qt::ApplicationInactive));
    r.listener.didChangeAppLifecycleState(appLifecycleStateFromQt(Qt::ApplicationActive));
    clock.clock->advanceMs(10);
    r.listener.didChangeAppLifecycleState(appLifecycleStateFromQt(Qt::ApplicationInactive));
    clock.clock->advanceMs(25);
    r.listener.didChangeAppLifecycleState(appLifecycleStateFromQt(Qt::ApplicationActive));
    EXPECT_EQ(r.resumes, std::vector<qint64>({ 0, 3'600'001, 25 }));
    EXPECT_EQ(r.pauses, 0) << "losing the focus is not a pause of the app lock";
    EXPECT_EQ(r.listener.awaySince(), -1);
}

TEST(PageLifecycleListener, WithoutAPauseCallbackOnlyTheTimeMoves)
{
    ScopedManualClock clock(100);
    std::vector<qint64> resumes;
    PageLifecycleListener listener([&](qint64 away) { resumes.push_back(away); });
    listener.didChangeAppLifecycleState(State::resumed);
    listener.didChangeAppLifecycleState(State::paused);
    clock.clock->advanceMs(50);
    listener.didChangeAppLifecycleState(State::resumed);
    EXPECT_EQ(resumes, std::vector<qint64>({ 0, 50 }));
}

TEST(PageLifecycleListener, QtStatesMapOntoTheLifecycle)
{
    EXPECT_EQ(appLifecycleStateFromQt(Qt::ApplicationActive), State::resumed);
    EXPECT_EQ(appLifecycleStateFromQt(Qt::ApplicationInactive), State::inactive);
    EXPECT_EQ(appLifecycleStateFromQt(Qt::ApplicationHidden), State::hidden);
    EXPECT_EQ(appLifecycleStateFromQt(Qt::ApplicationSuspended), State::paused);
}
