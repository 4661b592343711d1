#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

// Runs the event loop until the task ends. A task that does not end within
// `timeoutMs` fails the test instead of hanging it.
class TaskTimeout : public std::runtime_error {
public:
    TaskTimeout()
        : std::runtime_error("awaited task did not finish in time")
    {
    }
};

namespace test_detail {
template<typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
template<> struct Outcome<void> {
    std::exception_ptr error;
    bool done = false;
};

// The loop is held weakly: a task still running when its wait gave up ends
// later, after the waiting frame and its loop are gone.
template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out, QPointer<QEventLoop> loop)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    if (loop)
        loop->quit();
}
} // namespace test_detail

// How long a wait on work that takes its own time (a reply, a load, a
// rebuild) may last: `quietMs` on a quiet machine, stretched by the load per
// core (up to eight times), and by DOVANE_TEST_DEADLINE_SCALE when set. Only
// a failing wait lasts that long, so a loaded CI machine waits instead of failing.
inline int scaledDeadlineMs(int quietMs)
{
    static const double extra = [] {
        bool ok = false;
        const double f = qEnvironmentVariable("DOVANE_TEST_DEADLINE_SCALE").toDouble(&ok);
        return ok && f > 0 ? f : 1.0;
    }();
    double load = 0;
    QFile avg(QStringLiteral("/proc/loadavg"));
    if (avg.open(QIODevice::ReadOnly))
        load = QString::fromLatin1(avg.readLine()).section(QLatin1Char(' '), 0, 0).toDouble();
    const double cores = std::max(1U, std::thread::hardware_concurrency());
    return int(quietMs * std::clamp(load / cores, 1.0, 8.0) * extra);
}

// A wall-clock deadline that follows the machine's load while it runs.
class ScaledDeadline {
public:
    explicit ScaledDeadline(int quietMs)
        : _quietMs(quietMs)
    {
        _clock.start();
        _limit = scaledDeadlineMs(quietMs);
    }
    bool passed()
    {
        if (_clock.elapsed() <= _limit)
            return false;
        // Load that came during the wait lengthens it.
        _limit = std::max(_limit, scaledDeadlineMs(_quietMs));
        return _clock.elapsed() > _limit;
    }
    int remainingMs() const { return int(std::max<qint64>(1, _limit - _clock.elapsed())); }

private:
    QElapsedTimer _clock;
    int _quietMs;
    int _limit;
};

template<typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 15000)
{
    auto out = std::make_shared<test_detail::Outcome<T>>();
    QEventLoop loop;
    auto driver = test_detail::drive<T>(std::move(task), out, QPointer<QEventLoop>(&loop));
    ScaledDeadline deadline(timeoutMs);
    while (!out->done && !deadline.passed()) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
        watchdog.start(deadline.remainingMs());
        loop.exec();
    }
    if (!out->done) {
        ADD_FAILURE() << "awaited task did not finish within " << timeoutMs << " ms (scaled by load)";
        throw TaskTimeout();
    }
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

// Spins the event loop for a while (timers, queued calls, replies), then
// deletes what was deleted later, as QTest::qWait does: a widget dropped by
// an event the test sent itself (a click, a resize) is marked for the
// test's own level, which no loop started here ever reaches, while the
// app's main loop would have deleted it.
inline void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// For work on threads of their own, where the caller runs no event loop (a
// server's worker, a file growing): checks `done()` every few milliseconds
// until it holds or the load-scaled `timeoutMs` passed; whether it holds.
template<typename Pred> bool pollUntil(Pred done, int timeoutMs = 10000)
{
    ScaledDeadline deadline(timeoutMs);
    while (!done()) {
        if (deadline.passed())
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Spins the event loop until `done()` holds or the load-scaled `timeoutMs`
// passed; whether it holds. For work that takes its own time (a debounce, a
// reply), so a loaded machine waits longer instead of failing.
template<typename Pred> bool pumpUntil(Pred done, int timeoutMs = 10000)
{
    ScaledDeadline deadline(timeoutMs);
    while (!done()) {
        if (deadline.passed())
            return false;
        pumpEvents(10);
    }
    return true;
}
