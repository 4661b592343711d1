#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>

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

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out, QEventLoop *loop)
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

template<typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 15000)
{
    auto out = std::make_shared<test_detail::Outcome<T>>();
    QEventLoop loop;
    auto driver = test_detail::drive<T>(std::move(task), out, &loop);
    if (!out->done) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
        watchdog.start(timeoutMs);
        loop.exec();
    }
    if (!out->done) {
        ADD_FAILURE() << "awaited task did not finish within " << timeoutMs << " ms";
        throw TaskTimeout();
    }
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

// Spins the event loop for a while (timers, queued calls, replies).
inline void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Spins the event loop until `done()` holds or `timeoutMs` passed; whether it
// holds. For work that takes its own time (a debounce, a reply), so a loaded
// machine waits longer instead of failing.
template<typename Pred> bool pumpUntil(Pred done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        pumpEvents(10);
    }
    return true;
}
