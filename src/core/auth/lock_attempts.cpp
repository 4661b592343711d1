#include "core/auth/lock_attempts.h"

#include "core/clock/clock.h"
#include "core/kv/kv.h"

#include <algorithm>

const QString LockAttempts::kFailCountKey = QStringLiteral("securityFailCount");
const QString LockAttempts::kLastFailKey = QStringLiteral("securityLastFailMs");

qint64 LockAttempts::waitAfter(int failures)
{
    if (failures < kFreeAttempts)
        return 0;
    qint64 wait = kFirstWaitMs;
    for (int i = kFreeAttempts; i < failures && wait < kLongestWaitMs; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

int LockAttempts::failures()
{
    return int(std::max<qint64>(0, KV::getUserInt(kFailCountKey, 0).value_or(0)));
}

qint64 LockAttempts::remainingMs()
{
    const qint64 wait = waitAfter(failures());
    if (wait == 0)
        return 0;
    const qint64 last = KV::getUserInt(kLastFailKey, 0).value_or(0);
    const qint64 now = Clock::instance().nowMs();
    // A clock set back before the last wrong code does not stretch the wait
    // beyond its length, nor end it.
    if (now < last)
        return wait;
    return std::max<qint64>(0, last + wait - now);
}

void LockAttempts::recordFailure()
{
    KV::saveUserInt(kFailCountKey, failures() + 1);
    KV::saveUserInt(kLastFailKey, Clock::instance().nowMs());
    KV::flush();
}

void LockAttempts::reset()
{
    KV::removeUser(kFailCountKey);
    KV::removeUser(kLastFailKey);
}
