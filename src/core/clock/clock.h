#pragma once

#include <QtGlobal>
#include <memory>

// The one source of "now" for every rule that reads the clock, so throttles,
// debounces and expiries can be tested with a clock the test moves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const;

    qint64 nowSeconds() const { return nowMs() / 1000; }

    static Clock &instance();
    // Tests install their own clock; passing nullptr restores the system clock.
    static void setInstance(std::shared_ptr<Clock> clock);
};

// A clock that stands still until told to move.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 ms = 0)
        : _ms(ms)
    {
    }
    qint64 nowMs() const override { return _ms; }
    void setMs(qint64 ms) { _ms = ms; }
    void advanceMs(qint64 ms) { _ms += ms; }

private:
    qint64 _ms;
};

inline qint64 nowMs()
{
    return Clock::instance().nowMs();
}
inline qint64 nowSeconds()
{
    return Clock::instance().nowSeconds();
}
