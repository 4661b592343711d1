#pragma once

#include "common/json/json.h"
#include "core/snyc/base_sync_pull.h"

#include <QCoro/QCoroTask>

// The tags pull: the user's changed and deleted tags since the stored time,
// by page index, at most 40 pages a run.
class TagsSyncPullImpl : public BaseSyncPull {
public:
    static const QString kTimeKey; // "tags_sync_time"
    static constexpr int kMaxPages = 40;

    // `force` is only logged.
    QCoro::Task<PullResult> start(bool force = false);

    // Deletions first, then the changed tags (each replacing its row).
    static QCoro::Task<> saveSyncResult(Json page);

protected:
    QString className() const override { return QStringLiteral("TagsSyncPullImpl"); }

private:
    QCoro::Task<PullResult> doSync();
};
