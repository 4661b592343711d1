/*
 * Holds the process-wide clock in a function-local static, built on first use, so a replacement
 * takes effect at the next instance() call.
 */
#include "core/clock/clock.h"

#include <QDateTime>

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

Clock &Clock::instance()
{
    return *current();
}

void Clock::setInstance(std::shared_ptr<Clock> clock)
{
    current() = clock ? std::move(clock) : std::make_shared<Clock>();
}
