#include "core/snyc/pull/data_sync_pull_impl.h"
#include "core/network/request_origin.h"
#include "utils/logger/logger.h"

#include "core/kv/kv.h"
#include "core/network/api/sync_api.h"
#include "core/snyc/sync_account.h"
#include "core/snyc/sync_state.h"
#include "database/bill_dao.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>

#include <chrono>
#include <vector>

const QString DataSyncPullImpl::kTimesKey = QStringLiteral("syncbook_times_v3");
const QString DataSyncPullImpl::kCursorKey = QStringLiteral("syncbook_cursor_v3");

namespace {
int &pauseBaseMs()
{
    static int v = 100;
    return v;
}
int &pauseSpreadMs()
{
    static int v = 150;
    return v;
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
QString failureToast(const QString &reason)
{
    return QStringLiteral("同步错误:") + reason;
}
QString capToast()
{
    return QStringLiteral("同步错误，请求异常 101");
}
} // namespace

void DataSyncPullImpl::setFirstPullPauseForTest(int baseMs, int spreadMs)
{
    pauseBaseMs() = baseMs;
    pauseSpreadMs() = spreadMs;
}

QCoro::Task<PullResult> DataSyncPullImpl::start()
{
    qCDebug(lcDovane).noquote() << "开始同步[" + className() + "]";
    if (_running || !SyncAccount::signedIn())
        co_return PullResult {};
    const quint64 run = onStart();
    PullResult result;
    try {
        result = co_await _pullNewData(run);
    } catch (const std::exception &e) {
        qCDebug(lcDovane).noquote() << "同步错误" << errorText(e);
        SyncAccount::toast(failureToast(errorText(e)));
        onEnd(run);
        co_return PullResult::fail();
    }
    onEnd(run);
    co_return result;
}

std::string DataSyncPullImpl::bookTimeKey(qint64 bookId)
{
    return bookId == -1 ? std::string("book-1") : std::to_string(bookId);
}

Json DataSyncPullImpl::_getBookLastSyncTimes()
{
    const std::optional<QString> text = KV::getUserString(kTimesKey);
    if (!text)
        return Json::object();
    Json map = parseJsonOrDiscarded(*text);
    return map.is_object() ? map : Json::object();
}

QCoro::Task<PullResult> DataSyncPullImpl::_pullNewData(quint64 run)
{
    const QString uid = SyncAccount::loginUserId();
    QRandomGenerator random(QRandomGenerator::global()->generate());
    _forgottenDuringRun.clear();
    _running = true;
    const auto notRunning = qScopeGuard([this] { _running = false; });
    const Json stored = _getBookLastSyncTimes();
    Json fresh = Json::object();
    const auto overall = stored.find(kOverallTimeKey);
    const bool pause
        = overall == stored.end() || !overall->is_number_integer() || overall->get<qint64>() <= 0;

    qint64 bookId = -1;
    qint64 pageOffset = 0;
    std::optional<QString> pageSign;
    int requests = 0;
    int count = 0;
    bool failed = false;
    bool capped = false;
    bool complete = false;
    // Every page's write is started at once and awaited before the times
    // are stored: times never run ahead of what is in the tables.
    std::vector<QCoro::Task<>> writes;
    std::optional<QString> error;
    const std::shared_ptr<PullFromStart> fromStart = std::exchange(_fromStart, nullptr);
    // A run that stopped before the last page goes on where it stood, with
    // the times it sent: a book too long for one run still completes.
    Json requestTimes = stored;
    // The stopped run's pages end at the change the server stood at back
    // then; this run is complete only once it has the changes since, or a
    // deletion pushed next could remove a bill edited later meanwhile.
    bool resumed = false;
    if (const std::optional<PageCursor> cursor = fromStart ? std::nullopt : _loadCursor()) {
        requestTimes = cursor->times;
        bookId = cursor->bookId;
        pageOffset = cursor->pageOffset;
        pageSign = cursor->pageSign;
        resumed = true;
    }
    // The cursor after each page; one is stored once its page is in the table.
    std::vector<PageCursor> cursors;
    size_t confirmed = 0;

    try {
        while (isActive(run)) {
            ++requests;
            qCDebug(lcDovane).noquote()
                << "==========拉取翻页参数，curBookId=" << bookId << " pageOffset=" << pageOffset;
            const APIResult<EmptyValue> reply = co_await BackgroundRequests::run(
                [&] { return SyncApi().pull(uid, bookId, requestTimes, pageOffset, pageSign); });
            std::optional<SyncResultPull> page;
            if (reply.isSuccess())
                page = SyncResultPull::fromJson(reply.json);
            if (!page) {
                // The request layer has reported it; what came before is kept.
                failed = true;
                break;
            }
            if (fromStart && page->changes)
                for (const Bill &b : *page->changes)
                    fromStart->seen.insert(b.id);
            // Written while the next page is asked for.
            writes.push_back(
                BillDao().savePullResult(BillPullPage { page->changes, page->deletes, page->categories }));
            const SyncParams &p = page->params;
            cursors.push_back(PageCursor { requestTimes, p.bookid, p.pageoffset, p.pagesign });
            // The page before this one was written while this one was asked for.
            if (writes.size() >= 2) {
                const size_t i = confirmed++;
                QCoro::Task<> written = std::move(writes[i]);
                co_await std::move(written);
                _saveCursor(cursors[i]);
            }
            // A last page that arrives as the 200th request ends the pull as
            // any last page does; only a server that still has more and no
            // longer moves its cursor is cut off. A long first pull goes on
            // (to a bound; the next run resumes from the stored cursor).
            const bool stalled = p.bookid == bookId && p.pageoffset == pageOffset && p.pagesign == pageSign;
            if (p.hasmore && ((requests >= kMaxRequests && stalled) || requests >= kMaxRunRequests)) {
                qWarning().noquote() << "==========拉取次数太多，停止 " << requests;
                capped = true;
                failed = true;
                break;
            }
            count += int(p.count);
            bookId = p.bookid;
            pageOffset = p.pageoffset;
            pageSign = p.pagesign;
            syncStateProvider().set(SyncState { true, count });
            if (p.lasttimes && !p.lasttimes->empty())
                for (auto it = p.lasttimes->begin(); it != p.lasttimes->end(); ++it)
                    fresh[it.key()] = it.value();
            if (!p.hasmore && resumed) {
                // Once more from the times reached, from the server's change now.
                resumed = false;
                for (auto it = fresh.begin(); it != fresh.end(); ++it)
                    requestTimes[it.key()] = it.value();
                bookId = -1;
                pageOffset = 0;
                pageSign.reset();
                continue;
            }
            if (!p.hasmore)
                complete = true;
            if (!isActive(run) || !p.hasmore)
                break;
            if (pause) {
                const int ms
                    = pauseBaseMs() + (pauseSpreadMs() > 0 ? int(random.bounded(pauseSpreadMs())) : 0);
                if (ms > 0) {
                    QTimer timer;
                    timer.setSingleShot(true);
                    timer.start(std::chrono::milliseconds(ms));
                    co_await timer;
                }
            }
        }
    } catch (const std::exception &e) {
        error = errorText(e);
    }

    // Await every write, also after an error: a write still queued refers
    // to its task.
    std::optional<QString> writeError;
    for (size_t i = confirmed; i < writes.size(); ++i) {
        try {
            co_await std::move(writes[i]);
            if (!writeError && !complete)
                _saveCursor(cursors[i]);
        } catch (const std::exception &e) {
            if (!writeError)
                writeError = errorText(e);
        }
    }
    if (complete && !writeError)
        KV::removeUser(kCursorKey);
    if (error)
        throw std::runtime_error(error->toStdString());
    if (writeError) {
        // A page that did not reach the table is pulled again next time.
        qWarning().noquote() << "=======同步错误 写入失败" << *writeError;
        SyncAccount::toast(failureToast(*writeError));
        co_return PullResult::fail();
    }
    if (capped)
        SyncAccount::toast(capToast());
    if (fromStart && complete && !failed) {
        QSet<qint64> gone = fromStart->candidates;
        gone.subtract(fromStart->seen);
        auto drop = BillDao().deleteSyncedAmong(QList<qint64>(gone.cbegin(), gone.cend()));
        fromStart->dropped = co_await std::move(drop);
    }
    _saveLastPullTimes(fresh);
    co_return PullResult { count, failed, complete };
}

void DataSyncPullImpl::_saveLastPullTimes(const Json &fresh)
{
    if (fresh.empty() || _forgottenDuringRun.count("*"))
        return;
    // Merged over the map as it is now, not as the run found it: a book
    // forgotten meanwhile stays forgotten.
    Json kept = _getBookLastSyncTimes();
    for (auto it = fresh.begin(); it != fresh.end(); ++it)
        if (!_forgottenDuringRun.count(it.key()))
            kept[it.key()] = it.value();
    if (const auto it = kept.find(kOverallTimeKey); it != kept.end() && it->is_number_integer())
        _cachedTime = it->get<qint64>();
    KV::saveUserString(kTimesKey, dumpJsonText(kept));
}

qint64 DataSyncPullImpl::getLastSyncTimeInSec()
{
    const QString uid = SyncAccount::loginUserId();
    if (!_cachedUserId || *_cachedUserId != uid) {
        _cachedUserId = uid;
        _cachedTime = -1;
    }
    if (_cachedTime >= 0)
        return _cachedTime;
    const Json stored = _getBookLastSyncTimes();
    const auto it = stored.find(kOverallTimeKey);
    _cachedTime = it != stored.end() && it->is_number_integer() ? it->get<qint64>() : 0;
    return _cachedTime;
}

void DataSyncPullImpl::reset()
{
    _cachedUserId.reset();
    _cachedTime = -1;
    if (_running)
        _forgottenDuringRun.insert("*");
    KV::removeUser(kTimesKey);
    KV::removeUser(kCursorKey);
}

std::optional<DataSyncPullImpl::PageCursor> DataSyncPullImpl::_loadCursor()
{
    const std::optional<QString> text = KV::getUserString(kCursorKey);
    if (!text)
        return std::nullopt;
    const Json map = parseJsonOrDiscarded(*text);
    if (!map.is_object() || !map.contains("times") || !map["times"].is_object()
        || !map.value("bookid", Json()).is_number_integer()
        || !map.value("pageoffset", Json()).is_number_integer())
        return std::nullopt;
    PageCursor c;
    c.times = map["times"];
    c.bookId = map["bookid"].get<qint64>();
    c.pageOffset = map["pageoffset"].get<qint64>();
    if (map.contains("pagesign") && map["pagesign"].is_string())
        c.pageSign = fromStd(map["pagesign"].get<std::string>());
    return c;
}

void DataSyncPullImpl::_saveCursor(const PageCursor &cursor)
{
    // Its times predate a forgotten book: the next run starts afresh.
    if (!_forgottenDuringRun.empty())
        return;
    Json map { { "times", cursor.times }, { "bookid", cursor.bookId }, { "pageoffset", cursor.pageOffset } };
    if (cursor.pageSign)
        map["pagesign"] = toStd(*cursor.pageSign);
    KV::saveUserString(kCursorKey, dumpJsonText(map));
    // The store's flush waits for a quiet moment, which a long pull never
    // gives: now and then it is made durable here, so a killed run loses
    // little.
    if (++_cursorSaves % 20 == 0)
        KV::flush();
}

void DataSyncPullImpl::deleteBook(qint64 bookId)
{
    _cachedTime = -1;
    if (_running)
        _forgottenDuringRun.insert(bookTimeKey(bookId));
    // A run stopped inside the book would go on with it.
    KV::removeUser(kCursorKey);
    const std::optional<QString> text = KV::getUserString(kTimesKey);
    Json map = text ? parseJsonOrDiscarded(*text) : Json();
    if (map.is_object()) {
        map.erase(bookTimeKey(bookId));
        KV::saveUserString(kTimesKey, dumpJsonText(map));
    }
    // Callers drop the book's rows next; a position outliving them on disk
    // would keep its bills from coming back.
    KV::flush();
}
