#pragma once

#include "core/snyc/sync_state.h"

#include <QString>

// What the sync views show, apart from their widgets.
namespace SyncDisplay {
// The first-sync card exists only until an overall pull time is stored.
inline bool entryVisible(qint64 lastSyncSec)
{
    return lastSyncSec <= 0;
}
// The card's status line for the published state; `offline`: the last
// exchange with the server failed for want of a network, which the card says
// instead of any toast of the synchronisation.
QString entryStatusText(const SyncState &state, bool offline = false);
// A tap starts a run only 3 seconds or more after the last pull.
inline bool tapStartsSync(qint64 nowSec, qint64 lastSyncSec)
{
    return nowSec - lastSyncSec >= 3;
}
// The app-bar action takes space only while a run is in progress.
inline bool actionVisible(const SyncState &state)
{
    return state.running;
}
} // namespace SyncDisplay
