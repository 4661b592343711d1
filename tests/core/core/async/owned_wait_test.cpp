#include "core/async/owned_wait.h"

#include "support/await.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {
// What a waiting task saw; `frames` counts the frames still alive.
struct Seen {
    int frames = 0;
    int resumes = 0;
    std::optional<WaitEnd> end;
};

struct FrameAlive {
    Seen *seen;
    explicit FrameAlive(Seen *s)
        : seen(s)
    {
        ++seen->frames;
    }
    ~FrameAlive() { --seen->frames; }
};

QCoro::Task<> waitFor(QObject *owner, bool onSignal, std::chrono::milliseconds time, Seen *seen)
{
    FrameAlive alive(seen);
    const WaitEnd end = onSignal ? co_await OwnedWait(owner, &QObject::objectNameChanged, time)
                                 : co_await OwnedWait(owner, time);
    ++seen->resumes;
    seen->end = end;
}
} // namespace

TEST(OwnedWait, EndsWithTheTimeTheSignalOrTheOwner)
{
    enum class Then { Nothing, Signal, DeleteOwner, SignalThenDeleteOwner };
    struct Case {
        const char *name;
        bool onSignal;
        Then then;
        WaitEnd expected;
    };
    const Case cases[] = {
        { "time passes", false, Then::Nothing, WaitEnd::Elapsed },
        { "time passes, no signal", true, Then::Nothing, WaitEnd::Elapsed },
        { "the signal", true, Then::Signal, WaitEnd::Signalled },
        { "owner goes during a delay", false, Then::DeleteOwner, WaitEnd::OwnerGone },
        { "owner goes during a signal wait", true, Then::DeleteOwner, WaitEnd::OwnerGone },
        // The signal's delivery is queued: the owner going first wins, once.
        { "owner goes before the signal arrives", true, Then::SignalThenDeleteOwner, WaitEnd::OwnerGone },
    };
    for (const Case &c : cases) {
        Seen seen;
        auto owner = std::make_unique<QObject>();
        // Long enough that only the case's own event ends a signal or owner case.
        const auto time = c.then == Then::Nothing ? std::chrono::milliseconds(10) : std::chrono::minutes(5);
        {
            auto task = waitFor(owner.get(), c.onSignal, time, &seen);
        }
        ASSERT_EQ(seen.frames, 1) << c.name;
        if (c.then == Then::Signal || c.then == Then::SignalThenDeleteOwner)
            owner->setObjectName(QStringLiteral("changed"));
        if (c.then == Then::DeleteOwner || c.then == Then::SignalThenDeleteOwner) {
            owner.reset();
            // Inside the owner's destruction, with no turn of the event loop.
            EXPECT_EQ(seen.frames, 0) << c.name;
        }
        EXPECT_TRUE(pumpUntil([&] { return seen.frames == 0; }, 5000)) << c.name;
        pumpEvents(0);
        EXPECT_EQ(seen.resumes, 1) << c.name;
        EXPECT_EQ(seen.end, c.expected) << c.name;
    }
}

TEST(OwnedWait, AnOwnerAlreadyGoneEndsAtOnce)
{
    Seen seen;
    QPointer<QObject> gone;
    {
        auto task = waitFor(gone.data(), false, std::chrono::minutes(5), &seen);
    }
    EXPECT_EQ(seen.frames, 0);
    EXPECT_EQ(seen.end, WaitEnd::OwnerGone);
}
