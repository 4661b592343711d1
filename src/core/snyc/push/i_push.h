#pragma once

#include <QCoro/QCoroTask>

// The outcome of a push run: bills pushed in the passes that went through,
// and whether a pass failed (its bills stay pending).
struct PushResult {
    int count = 0;
    bool failed = false;
    // The server kept a deletion back: it changed the bill since this
    // device's last pull it knows of, so the deletion waits for a run that
    // pulls first.
    bool deletionKept = false;
};

// The push step of the synchroniser.
class IPush {
public:
    virtual ~IPush() = default;
    // `holdDeletions`: deletions stay pending for a later run. A deletion
    // pushed without having seen the server's latest changes could remove a
    // later edit of another device, and a removed bill, unlike an overwritten
    // edit, cannot be given back by that device.
    virtual QCoro::Task<PushResult> start(bool holdDeletions = false) = 0;
    virtual void stop() = 0;
};
