#pragma once

#include "common/time/clock.h"
#include "common/time/local_date.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

// Runs a test in a given time zone and at a given local time, and puts the
// zone and the system clock back afterwards.
class TzGuard {
public:
    explicit TzGuard(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            _old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TzGuard()
    {
        Clock::setInstance(nullptr);
        if (_old)
            setenv("TZ", _old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TzGuard(const TzGuard &) = delete;
    TzGuard &operator=(const TzGuard &) = delete;

    // Stops the clock at that local time.
    void setNow(int year, int month, int day, int hour = 12, int minute = 0)
    {
        Clock::setInstance(
            std::make_shared<ManualClock>(localSeconds(year, month, day, hour, minute) * 1000));
    }

private:
    std::optional<std::string> _old;
};
