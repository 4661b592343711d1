#pragma once

#include "bean/image_upload_trace.h"
#include "core/database/sql_connection.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Diagnostics of bill-image uploads ("image_upload_trace"), with its own
// statements. Traces older than 30 days go, and at most the newest 500
// stay. When the database cannot be opened, writes do nothing and reads
// give nothing: a diagnostic never disturbs an upload.
class ImageUploadTraceDao {
public:
    static const QString kTable;
    static constexpr qint64 kRetentionMs = 2592000000LL; // 30 days
    static constexpr qint64 kPruneEveryMs = 86400000LL; // one day
    static constexpr int kMaxRows = 500;

    // Stores (or replaces) the trace, then prunes when a day has passed
    // since the last pruning of this process.
    QCoro::Task<> save(ImageUploadTrace trace);
    // Prunes first, always; newest first.
    QCoro::Task<std::vector<ImageUploadTrace>> list(std::optional<QString> status = std::nullopt);
    QCoro::Task<std::optional<ImageUploadTrace>> findById(QString id);
    QCoro::Task<> clear();

    static qint64 retentionCutoff(qint64 ms) { return ms - kRetentionMs; }
    // Body-side steps (database thread).
    static void pruneIfNeeded(SqlConnection &c, qint64 nowMillis);
    static void prune(SqlConnection &c, qint64 nowMillis);

    static void resetPruneTimeForTest();
};
