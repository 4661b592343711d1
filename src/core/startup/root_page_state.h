#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The root page's app-lock clock and one-off flags. `lastPauseTime` is -1
// when locked (at start, after a failed unlock, after an account change), 0
// when unlocked, else the time (ms) the application went to the background.
class RootPageState {
public:
    static constexpr qint64 kRelockAfterMs = 60000;

    // Whether an unlock is needed for a pause time: below 0 always, 0 never,
    // otherwise when more than a minute has passed.
    static bool needAuth(qint64 pauseTime, qint64 nowMs);

    qint64 lastPauseTime() const { return _lastPauseTime; }
    bool quickOpenDone() const { return _quickOpenDone; }
    bool openedExternally() const { return _openedExternally; }

    // A second signal of the same absence keeps the first time.
    void onPause(qint64 nowMs)
    {
        if (_lastPauseTime <= 0)
            _lastPauseTime = nowMs;
    }
    // True when the page must rebuild (it then shows the lock screen when a
    // lock is set); otherwise the clock is unlocked.
    bool onResume(qint64 nowMs);
    void onAccountChange() { _lastPauseTime = -1; }
    void onAuthFinished(bool success) { _lastPauseTime = success ? 0 : -1; }
    void markOpenedExternally() { _openedExternally = true; }

    bool showsLock(bool lockSet, qint64 nowMs) const { return lockSet && needAuth(_lastPauseTime, nowMs); }

    // The start type, the first time only: "quick_open", "password" or "default".
    std::optional<QString> trackAppStartOnce(bool lockSet, bool quickOpenOn, qint64 nowMs);
    // Whether to go on with quick open now (at most once, and never after an
    // external opening); marks it done.
    bool beginQuickOpen();
    // Asked again after the quick-open delay.
    bool quickOpenStillWanted() const { return !_openedExternally; }

private:
    qint64 _lastPauseTime = -1;
    bool _quickOpenDone = false;
    bool _openedExternally = false;
    bool _appStartTracked = false;
};
