#pragma once

#include "core/json/json.h"
#include "core/snyc/base_sync_pull.h"

#include <QCoro/QCoroTask>

#include <optional>

// The data pull: the server's changes of bills and categories, page by page
// per book, with the server driving the cursor. The last times the replies
// carry are kept per user in "syncbook_times_v3" and sent with every request.
// In that map "-1" is the overall pull time; a book's own time is under its
// id, and the default book's (-1) under "book-1", so the two never meet.
class DataSyncPullImpl : public BaseSyncPull {
public:
    static const QString kTimesKey; // "syncbook_times_v3"
    static constexpr int kMaxRequests = 200;
    static constexpr const char *kOverallTimeKey = "-1";
    // The key of a book's own last time in the map.
    static std::string bookTimeKey(qint64 bookId);

    QCoro::Task<PullResult> start();
    // The overall last pull time of the signed-in user, Unix seconds; 0 when none.
    qint64 getLastSyncTimeInSec();
    void reset();
    // Forgets the book's own last time (the next pull brings all its bills);
    // the overall time stays.
    void deleteBook(qint64 bookId);

    // Tests and benchmarks: the pause between the pages of a first pull
    // (normally 100 ms plus up to 149 ms).
    static void setFirstPullPauseForTest(int baseMs, int spreadMs);

protected:
    QString className() const override { return QStringLiteral("DataSyncPullImpl"); }

private:
    QCoro::Task<PullResult> _pullNewData(quint64 run);
    static Json _getBookLastSyncTimes();
    void _saveLastPullTimes(Json stored, const Json &fresh);

    std::optional<QString> _cachedUserId;
    qint64 _cachedTime = -1;
};
