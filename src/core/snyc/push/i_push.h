#pragma once

#include <QCoro/QCoroTask>

// The outcome of a push run: bills pushed in the passes that went through,
// and whether a pass failed (its bills stay pending).
struct PushResult {
    int count = 0;
    bool failed = false;
};

// The push step of the synchroniser.
class IPush {
public:
    virtual ~IPush() = default;
    virtual QCoro::Task<PushResult> start() = 0;
    virtual void stop() = 0;
};
