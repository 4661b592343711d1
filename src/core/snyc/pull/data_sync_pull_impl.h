#pragma once

#include "common/json/json.h"
#include "core/snyc/base_sync_pull.h"

#include <QCoro/QCoroTask>

#include <QSet>

#include <memory>
#include <optional>
#include <set>
#include <string>

// A pull from the beginning that, once it went through to the server's last
// page, drops the synced bills the server no longer sent: nothing is dropped
// before the server's copy of the rest is in the table.
struct PullFromStart {
    QSet<qint64> candidates; // the user's synced bills before the pull
    QSet<qint64> seen; // the bills the run received
    std::optional<int> dropped; // set once the run completed and the drop was written
};

// The data pull: the server's changes of bills and categories, page by page
// per book, with the server driving the cursor. The last times the replies
// carry are kept per user in "syncbook_times_v3" and sent with every request.
// In that map "-1" is the overall pull time; a book's own time is under its
// id, and the default book's (-1) under "book-1", so the two never meet.
class DataSyncPullImpl : public BaseSyncPull {
public:
    static const QString kTimesKey; // "syncbook_times_v3"
    // Per user: where a run that stopped before the server's last page goes
    // on (the times that run sent and the server's cursor after the last
    // page in the table).
    static const QString kCursorKey;
    static constexpr int kMaxRequests = 200;
    static constexpr const char *kOverallTimeKey = "-1";
    // The key of a book's own last time in the map.
    static std::string bookTimeKey(qint64 bookId);
    // However far the cursor moves, one run stops here.
    static constexpr int kMaxRunRequests = 25000;

    QCoro::Task<PullResult> start();
    // The overall last pull time of the signed-in user, Unix seconds; 0 when none.
    qint64 getLastSyncTimeInSec();
    void reset();
    // Forgets the book's own last time (the next pull brings all its bills);
    // the overall time stays.
    void deleteBook(qint64 bookId);
    // The next run, and only that one, pulls on behalf of `fromStart`.
    void setPullFromStart(std::shared_ptr<PullFromStart> fromStart) { _fromStart = std::move(fromStart); }

    // Tests and benchmarks: the pause between the pages of a first pull
    // (normally 100 ms plus up to 149 ms).
    static void setFirstPullPauseForTest(int baseMs, int spreadMs);

protected:
    QString className() const override { return QStringLiteral("DataSyncPullImpl"); }

private:
    QCoro::Task<PullResult> _pullNewData(quint64 run);
    static Json _getBookLastSyncTimes();
    void _saveLastPullTimes(const Json &fresh);
    struct PageCursor {
        Json times;
        qint64 bookId = -1;
        qint64 pageOffset = 0;
        std::optional<QString> pageSign;
    };
    static std::optional<PageCursor> _loadCursor();
    void _saveCursor(const PageCursor &cursor);

    std::optional<QString> _cachedUserId;
    qint64 _cachedTime = -1;
    std::shared_ptr<PullFromStart> _fromStart;
    int _cursorSaves = 0;
    // Book time keys forgotten while a run is going ("*" for a reset): that
    // run's times and cursor were read before and must not bring them back.
    std::set<std::string> _forgottenDuringRun;
    bool _running = false;
};
