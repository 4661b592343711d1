#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <memory>

// The one source of "now" for every rule that reads the clock, so throttles,
// debounces and expiries can be tested with a clock the test moves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const;
    // Milliseconds of the system's monotonic clock: it only runs forward,
    // whatever the wall clock is set to, and every process reads the same
    // one until the machine starts again; its zero means nothing.
    virtual qint64 monotonicMs() const;
    // Names this run of the machine (empty where the platform tells none):
    // two readings of monotonicMs compare only under one id.
    virtual QByteArray bootId() const;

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
    QByteArray bootId() const override { return _boot; }
    // Sets the wall clock only, as a user changing the time does.
    void setMs(qint64 ms) { _ms = ms; }
    // The machine started again: a new id, its monotonic clock from zero.
    void reboot(QByteArray id)
    {
        _boot = std::move(id);
        _mono = 0;
    }
    // Time passes: both clocks move.
    void advanceMs(qint64 ms)
    {
        _ms += ms;
        _mono += ms;
    }

private:
    qint64 _ms;
    qint64 _mono = 0;
    QByteArray _boot = "boot-1";
};

inline qint64 nowMs()
{
    return Clock::instance().nowMs();
}
inline qint64 nowSeconds()
{
    return Clock::instance().nowSeconds();
}
