/*
 * Brings database file trouble to a single handler on the application's thread. A report is sorted
 * on the calling thread, then queued, and the queued part claims a once-only flag before it calls
 * the handler. Handler and flags live in one process-wide state.
 */
#include "core/database/db_alerts.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <mutex>

namespace {
struct State {
    std::mutex mutex;
    std::function<void(DbAlerts::Alert)> handler;
    std::atomic<bool> repairOffered { false };
    std::atomic<bool> newerNoticed { false };
};

State &state()
{
    static State s;
    return s;
}

// Returns a copy so the handler runs without the mutex held; it can then call setHandler itself
// without a deadlock.
std::function<void(DbAlerts::Alert)> currentHandler()
{
    std::lock_guard lock(state().mutex);
    return state().handler;
}
} // namespace

void DbAlerts::setHandler(std::function<void(Alert)> handler)
{
    std::lock_guard lock(state().mutex);
    state().handler = std::move(handler);
}

bool DbAlerts::claimRepairOffer()
{
    // exchange returns the old value in one atomic step, so of several callers just one gets true.
    return !state().repairOffered.exchange(true);
}

void DbAlerts::report(const DbError &error)
{
    Alert alert;
    if (error.isCorruption())
        alert = Alert::Damaged;
    else if (error.kind() == DbError::Kind::NewerVersion)
        alert = Alert::NewerVersion;
    else
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !currentHandler())
        return;
    QMetaObject::invokeMethod(
        app,
        [alert] {
            // Asked again because the handler may have been cleared while the call was queued.
            // This comes before the claim, so a dropped report doesn't use up the one alert.
            const auto handler = currentHandler();
            if (!handler)
                return;
            const bool first
                = alert == Alert::Damaged ? claimRepairOffer() : !state().newerNoticed.exchange(true);
            if (first)
                handler(alert);
        },
        Qt::QueuedConnection);
}

void DbAlerts::resetForTest()
{
    setHandler({});
    state().repairOffered = false;
    state().newerNoticed = false;
}
