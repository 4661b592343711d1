#include "core/auth/lock_attempts.h"

#include "common/time/clock.h"
#include "core/kv/kv.h"

#include <QHash>

#include <algorithm>

namespace {
// Where this process measures a user's wait from on its monotonic clock, for
// the last wrong code it belongs to: a wall clock moved forward does not end
// the wait, nor does one set back freeze it.
struct Anchor {
    qint64 lastFailMs = 0; // the stored wall time it was taken for
    qint64 wait = 0;
    qint64 monotonicStart = 0;
};
QHash<QString, Anchor> &anchors()
{
    static QHash<QString, Anchor> a;
    return a;
}
} // namespace

const QString LockAttempts::kFailCountKey = QStringLiteral("securityFailCount");
const QString LockAttempts::kLastFailKey = QStringLiteral("securityLastFailMs");
const QString LockAttempts::kLastFailMonoKey = QStringLiteral("securityLastFailMonoMs");
const QString LockAttempts::kLastFailBootKey = QStringLiteral("securityLastFailBoot");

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
    const QString key = KV::_getUserKey(kLastFailKey);
    const qint64 mono = Clock::instance().monotonicMs();
    auto it = anchors().find(key);
    if (it == anchors().end() || it->lastFailMs != last || it->wait != wait) {
        // First look in this process. Since the same start of the machine
        // its monotonic clock tells how much of the wait went by; after a
        // restart of it only the wall clock can, never more than the whole
        // wait, and a clock behind the last wrong code counts as none.
        const QByteArray boot = Clock::instance().bootId();
        const std::optional<qint64> failMono = KV::getUserInt(kLastFailMonoKey);
        qint64 passed = 0;
        if (!boot.isEmpty() && failMono && KV::getUserString(kLastFailBootKey) == QString::fromLatin1(boot)
            && mono >= *failMono) {
            passed = std::min(mono - *failMono, wait);
        } else {
            const qint64 now = Clock::instance().nowMs();
            passed = now < last ? 0 : std::min(now - last, wait);
        }
        it = anchors().insert(key, Anchor { last, wait, mono - passed });
    }
    return std::clamp<qint64>(wait - (mono - it->monotonicStart), 0, wait);
}

void LockAttempts::recordFailure()
{
    const int count = failures() + 1;
    const qint64 now = Clock::instance().nowMs();
    const qint64 mono = Clock::instance().monotonicMs();
    KV::saveUserInt(kFailCountKey, count);
    KV::saveUserInt(kLastFailKey, now);
    KV::saveUserInt(kLastFailMonoKey, mono);
    KV::saveUserString(kLastFailBootKey, QString::fromLatin1(Clock::instance().bootId()));
    KV::flush();
    anchors().insert(KV::_getUserKey(kLastFailKey), Anchor { now, waitAfter(count), mono });
}

void LockAttempts::reset()
{
    anchors().remove(KV::_getUserKey(kLastFailKey));
    KV::removeUser(kFailCountKey);
    KV::removeUser(kLastFailKey);
    KV::removeUser(kLastFailMonoKey);
    KV::removeUser(kLastFailBootKey);
}

void LockAttempts::forgetProcessStateForTest()
{
    anchors().clear();
}
