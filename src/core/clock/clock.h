#pragma once

#include <QtGlobal>
#include <memory>

// The one source of "now" for every rule that reads the clock, so throttles,
// debounces and expiries can be tested with a clock the test moves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const;
    // Milliseconds of a clock that only runs forward while this process
    // lives, whatever the wall clock is set to; its zero means nothing.
    virtual qint64 monotonicMs() const;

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
    qint64 monotonicMs() const override { return _mono; }
    // Sets the wall clock only, as a user changing the time does.
    void setMs(qint64 ms) { _ms = ms; }
    // Time passes: both clocks move.
    void advanceMs(qint64 ms)
    {
        _ms += ms;
        _mono += ms;
    }

private:
    qint64 _ms;
    qint64 _mono = 0;
};

inline qint64 nowMs()
{
    return Clock::instance().nowMs();
}
inline qint64 nowSeconds()
{
    return Clock::instance().nowSeconds();
}
