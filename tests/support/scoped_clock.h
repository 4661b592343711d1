#pragma once

#include "common/time/clock.h"

#include <memory>

// Installs a manual clock for the life of a test and restores the system clock.
class ScopedManualClock {
public:
    explicit ScopedManualClock(qint64 ms)
        : clock(std::make_shared<ManualClock>(ms))
    {
        Clock::setInstance(clock);
    }
    ~ScopedManualClock() { Clock::setInstance(nullptr); }
    ScopedManualClock(const ScopedManualClock &) = delete;
    ScopedManualClock &operator=(const ScopedManualClock &) = delete;

    std::shared_ptr<ManualClock> clock;
};
