#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// How an OwnedWait ended.
enum class WaitEnd { Elapsed, Signalled, OwnerGone };

// A wait of a coroutine that belongs to `owner` and ends with it.
//
// A coroutine suspended on a plain QTimer outlives its owner until the time
// runs out; one suspended on QCoro's wait for a signal of its owner is never
// resumed once the owner is gone, and its frame, with all it holds, stays for
// ever. This one resumes at once when the owner is destroyed, from inside the
// owner's destruction, with WaitEnd::OwnerGone: the coroutine must then end
// without touching the owner (its members are already gone).
//
//     if (co_await OwnedWait(this, 1500ms) != WaitEnd::Elapsed)
//         co_return;
class OwnedWait {
public:
    // After `time`, unless `owner` goes first.
    OwnedWait(QObject *owner, std::chrono::milliseconds time)
        : _owner(owner)
        , _time(time)
    {
    }

    // At `signal` of `owner` (delivered on a later turn of the event loop, as
    // QCoro's own signal wait does), after `timeout`, or when `owner` goes.
    template<typename T, typename Signal>
    OwnedWait(T *owner, Signal signal, std::chrono::milliseconds timeout)
        : _owner(owner)
        , _time(timeout)
        , _connectSignal([owner, signal](QObject *context, std::function<void()> fire) {
            return QObject::connect(owner, signal, context, std::move(fire), Qt::QueuedConnection);
        })
    {
    }

    // Moved only before it is awaited (QCoro's promise passes it on); the
    // connections made while suspended point at this object.
    OwnedWait(OwnedWait &&) noexcept = default;
    OwnedWait &operator=(OwnedWait &&) = delete;

    bool await_ready() const noexcept { return !_owner; }

    void await_suspend(std::coroutine_handle<> caller)
    {
        // The connections live with the timer, which lives with this wait:
        // whichever fires first ends the others.
        _timer = std::make_unique<QTimer>();
        _timer->setSingleShot(true);
        QTimer *timer = _timer.get();
        const auto finish = [this, timer, caller](WaitEnd end) {
            timer->stop();
            QObject::disconnect(_elapsed);
            QObject::disconnect(_gone);
            QObject::disconnect(_signalled);
            _end = end;
            caller.resume();
        };
        _elapsed = QObject::connect(timer, &QTimer::timeout, timer, [finish] { finish(WaitEnd::Elapsed); });
        _gone = QObject::connect(
            _owner.data(), &QObject::destroyed, timer, [finish] { finish(WaitEnd::OwnerGone); });
        if (_connectSignal)
            _signalled = _connectSignal(timer, [finish] { finish(WaitEnd::Signalled); });
        timer->start(_time);
    }

    WaitEnd await_resume() const noexcept { return _end; }

private:
    QPointer<QObject> _owner;
    std::chrono::milliseconds _time;
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> fire)> _connectSignal;
    std::unique_ptr<QTimer> _timer;
    QMetaObject::Connection _elapsed;
    QMetaObject::Connection _gone;
    QMetaObject::Connection _signalled;
    WaitEnd _end = WaitEnd::OwnerGone;
};
