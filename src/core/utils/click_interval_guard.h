#pragma once

#include <QtGlobal>

// Refuses clicks closer together than a minimum interval (Clock time). The
// first click is always accepted; a click exactly the interval after the last
// accepted one is accepted. A refused click does not move the mark.
class ClickIntervalGuard {
public:
    explicit ClickIntervalGuard(qint64 minimumIntervalMs = 3000)
        : _minimumIntervalMs(minimumIntervalMs)
    {
    }

    bool accept();

    qint64 lastClickMs() const { return _lastClickMs; }
    qint64 minimumIntervalMs() const { return _minimumIntervalMs; }

private:
    qint64 _minimumIntervalMs;
    qint64 _lastClickMs = 0;
};
