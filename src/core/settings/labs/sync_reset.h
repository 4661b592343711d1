#pragma once

#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QString>

// Starting the synchronisation over: the signed-in user's synced bills are
// dropped and pulled again from the beginning; changes not pushed yet stay
// and go out after the pull.
namespace SyncReset {
// Per user, milliseconds since the epoch of the last confirmed reset.
inline const QString kTimeKey = QStringLiteral("reset_sync_time");
constexpr qint64 kLimitMs = 60000;

// False within a minute of this user's last confirmed reset.
bool allowed();

// Notes the time, forgets that user's pull positions and runs a sync that
// pulls from the beginning; only once the pull went through to its last page
// are the synced bills the server did not send dropped. A failure leaves
// every row and says so.
QCoro::Task<Done> run();
} // namespace SyncReset
