/*
 * Reads the system's clocks for Clock and keeps the one process-wide instance that setInstance
 * swaps.
 */
#include "common/time/clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSysInfo>

namespace {
std::shared_ptr<Clock> &current()
{
    static std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    return clock;
}
} // namespace

qint64 Clock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::monotonicMs() const
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

QByteArray Clock::bootId() const
{
    static const QByteArray id = QSysInfo::bootUniqueId();
    return id;
}

Clock &Clock::instance()
{
    return *current();
}

void Clock::setInstance(std::shared_ptr<Clock> clock)
{
    // Null is replaced by a new system clock, so instance() has an object to dereference.
    current() = clock ? std::move(clock) : std::make_shared<Clock>();
}
