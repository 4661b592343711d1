#pragma once

#include <QString>

// The outcome of a pull: changed records reported over the run, and
// whether the run failed (its times were then not moved).
struct PullResult {
    int count = 0;
    bool failed = false;
    // The run went through to the server's last page: everything pushed
    // before it began is here.
    bool complete = false;

    static PullResult success(int count) { return { count, false }; }
    static PullResult fail() { return { 0, true }; }
};

// Common part of the pullers: a running flag that keeps a second start out
// and that `stop` clears.
class BaseSyncPull {
public:
    virtual ~BaseSyncPull() = default;
    bool isRunning() const { return _running; }
    void stop();

protected:
    virtual QString className() const = 0;
    // Each run gets a number; a stopped run that is still finishing its
    // page neither goes on nor clears the flag of a run started after it.
    quint64 onStart()
    {
        _running = true;
        return ++_run;
    }
    void onEnd(quint64 run)
    {
        if (run == _run)
            _running = false;
    }
    bool isActive(quint64 run) const { return _running && run == _run; }

    bool _running = false;
    quint64 _run = 0;
};
