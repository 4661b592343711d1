#pragma once

#include <QString>
#include <QtGlobal>

// Wrong lock codes slow the next try down: after kFreeAttempts wrong codes
// the code panel waits kFirstWaitMs, twice as long after every further one.
// The count and the time of the last wrong code are kept per user in the
// settings store, so quitting the application does not shorten the wait;
// until the machine starts again the wait is measured on its monotonic
// clock, so setting the wall clock neither ends nor freezes it.
class LockAttempts {
public:
    static constexpr int kFreeAttempts = 5;
    static constexpr qint64 kFirstWaitMs = 30000;
    static constexpr qint64 kLongestWaitMs = 24LL * 60 * 60 * 1000;

    // The wait after `failures` wrong codes in a row.
    static qint64 waitAfter(int failures);
    static int failures();
    // How long the panel still refuses codes; 0 when it takes them.
    static qint64 remainingMs();
    static void recordFailure();
    static void reset();
    // Tests: as a new process, which has only the stored wall times.
    static void forgetProcessStateForTest();

    static const QString kFailCountKey; // "securityFailCount"
    static const QString kLastFailKey; // "securityLastFailMs"
    // The monotonic clock at the last wrong code and the machine's start it belongs to.
    static const QString kLastFailMonoKey;
    static const QString kLastFailBootKey;
};
