#include "core/auth/lock_attempts.h"

#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "support/scoped_clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LockAttemptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("tok"));
        KV::resetForTest(file());
        KV::init();
    }
    void TearDown() override
    {
        KV::resetForTest();
        SessionContext::instance().setAccount(QString(), std::nullopt);
    }
    QString file() const { return dir.filePath(QStringLiteral("kv.json")); }
    // Quits and starts again: the store is read back from its file.
    void restart()
    {
        ASSERT_TRUE(KV::flush());
        KV::resetForTest(file());
        KV::init();
    }
    QTemporaryDir dir;
    ScopedManualClock clock { 1700000000000 };
};

TEST_F(LockAttemptsTest, TheWaitStartsAfterFiveWrongCodesAndDoublesAfterEachFurtherOne)
{
    struct Case {
        int failures;
        qint64 waitMs;
    };
    for (const Case c : { Case { 0, 0 }, Case { 4, 0 }, Case { 5, 30000 }, Case { 6, 60000 },
             Case { 7, 120000 }, Case { 10, 960000 }, Case { 40, LockAttempts::kLongestWaitMs } })
        EXPECT_EQ(LockAttempts::waitAfter(c.failures), c.waitMs) << c.failures << " wrong codes";
}

TEST_F(LockAttemptsTest, TheWaitRunsOnTheClockAndOutlivesARestart)
{
    for (int i = 0; i < 4; ++i)
        LockAttempts::recordFailure();
    EXPECT_EQ(LockAttempts::remainingMs(), 0) << "four wrong codes cost nothing";
    LockAttempts::recordFailure();
    EXPECT_EQ(LockAttempts::remainingMs(), 30000);
    clock.clock->advanceMs(10000);
    restart();
    EXPECT_EQ(LockAttempts::failures(), 5);
    EXPECT_EQ(LockAttempts::remainingMs(), 20000) << "quitting does not shorten the wait";
    clock.clock->advanceMs(20000);
    EXPECT_EQ(LockAttempts::remainingMs(), 0);
    LockAttempts::recordFailure();
    EXPECT_EQ(LockAttempts::remainingMs(), 60000);
    // A clock put back before the last wrong code does not end the wait.
    clock.clock->advanceMs(-3600000);
    EXPECT_EQ(LockAttempts::remainingMs(), 60000);
    LockAttempts::reset();
    EXPECT_EQ(LockAttempts::failures(), 0);
    EXPECT_EQ(LockAttempts::remainingMs(), 0);
}

// Moving the wall clock neither ends the wait nor stops it counting down:
// only time that really passed counts, also across a restart of the
// application. After the machine's restart, with the clock behind the last
// wrong code, the wait is taken once in full.
TEST_F(LockAttemptsTest, AClockChangeNeitherShortensNorFreezesTheWait)
{
    LockAttempts::reset();
    for (int i = 0; i < 5; ++i)
        LockAttempts::recordFailure();
    const qint64 start = clock.clock->nowMs();
    const struct {
        const char *step;
        qint64 wallMs; // the wall clock set to start + this
        qint64 passMs; // then this much time really passes
        qint64 remainingMs;
    } steps[] = {
        { "a day forward", 86400000, 0, 30000 },
        { "ten seconds pass", 86400000, 10000, 20000 },
        { "a day back", -86400000, 0, 20000 },
        { "and time passes", -86400000, 5000, 15000 },
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        clock.clock->setMs(start + s.wallMs);
        clock.clock->advanceMs(s.passMs);
        EXPECT_EQ(LockAttempts::remainingMs(), s.remainingMs);
    }
    // The application quit and started again, the clock a day ahead: the
    // machine's monotonic clock still tells what really passed.
    restart();
    LockAttempts::forgetProcessStateForTest();
    clock.clock->setMs(start + 86400000);
    EXPECT_EQ(LockAttempts::remainingMs(), 15000) << "a new process goes on with the wait";
    // After the machine itself started again only the wall clock is left.
    clock.clock->reboot("boot-2");
    clock.clock->setMs(start - 86400000);
    restart();
    LockAttempts::forgetProcessStateForTest();
    EXPECT_EQ(LockAttempts::remainingMs(), 30000) << "behind the last wrong code: the whole wait";
    clock.clock->advanceMs(30000);
    EXPECT_EQ(LockAttempts::remainingMs(), 0) << "which then runs out";
}

TEST_F(LockAttemptsTest, EachUserCountsTheirOwnWrongCodes)
{
    for (int i = 0; i < 5; ++i)
        LockAttempts::recordFailure();
    SessionContext::instance().setAccount(QStringLiteral("u2"), QStringLiteral("tok2"));
    EXPECT_EQ(LockAttempts::failures(), 0);
    EXPECT_EQ(LockAttempts::remainingMs(), 0);
}

} // namespace
