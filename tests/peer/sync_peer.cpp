/*
 * Plays the sync side of an API server: it keeps bills and tags per user and answers the pull,
 * push and tag operations that the constructor registers with ApiPeer. Bills are stored and
 * removed through storeBill() and removeBill(), for pushes and direct calls alike, which add
 * numbered entries to the user's log. pull() reads that log page by page, up to a bound fixed when
 * the run starts, and looks up each bill's present state. Tags have no log; each carries its
 * change time. _mutex guards the data, and takeFault() and the store helpers expect the caller to
 * hold it.
 */
#include "peer/sync_peer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>

namespace {
qint64 serverSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}
qint64 serverMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

Json idArray(const std::vector<qint64> &ids)
{
    Json out = Json::array();
    for (qint64 id : ids)
        out.push_back(id);
    return out;
}

qint64 bookOf(const Json &bill)
{
    return bill.value("bookid", qint64(-1));
}

// The key of a book's last time in "lasttimes". "-1" is the overall pull
// time, so the default book -1 has a key of its own.
std::string timeKeyOf(qint64 book)
{
    return book == -1 ? std::string("book-1") : std::to_string(book);
}
} // namespace

SyncPeer::SyncPeer(StandInServer &, ApiPeer &api)
{
    api.addOperation(
        "syncv2/pull", [this](const PeerRequest &r, const QString &uid) { return pull(r, uid); });
    api.addOperation(
        "bill/syncall", [this](const PeerRequest &r, const QString &uid) { return push(r, uid); });
    api.addOperation(
        "tag/syncall", [this](const PeerRequest &r, const QString &uid) { return tagSync(r, uid); });
}

// Asking uses up one count of an armed fault, so the result has to be kept rather than asked for
// again. A negative count never runs down.
bool SyncPeer::takeFault(SyncFault fault)
{
    auto it = _faults.find(fault);
    if (it == _faults.end() || it->second == 0)
        return false;
    if (it->second > 0)
        --it->second;
    return true;
}

void SyncPeer::failNext(SyncFault fault, int times)
{
    QMutexLocker lock(&_mutex);
    _faults[fault] = times;
}

void SyncPeer::clearFaults()
{
    QMutexLocker lock(&_mutex);
    _faults.clear();
}

void SyncPeer::setAfterTagPage(std::function<void(int)> hook)
{
    QMutexLocker lock(&_mutex);
    _afterTagPage = std::move(hook);
}

void SyncPeer::setAfterPullPage(std::function<void(int)> hook)
{
    QMutexLocker lock(&_mutex);
    _afterPullPage = std::move(hook);
    _pullPages = 0;
}

// _seq is shared by all users and rises with each entry, so one number can mark how far a pull has
// read. The book is remembered even when it becomes empty, because its deletions still have to be
// pulled.
void SyncPeer::logChange(UserData &u, qint64 billId, qint64 bookId)
{
    u.log.push_back(Entry { ++_seq, billId, bookId });
    u.logBooks.insert(bookId);
}

void SyncPeer::storeBill(UserData &u, const QString &userId, Json bill)
{
    const qint64 id = bill["id"].get<qint64>();
    bill["status"] = 1;
    bill["userid"] = toStd(userId);
    const auto old = u.bills.find(id);
    // The old book is read before the bill is replaced below. Bill 7 moving from book 3 to 5 adds
    // the entries (7, 3) and (7, 5), so both books have something new.
    if (old != u.bills.end() && bookOf(old->second) != bookOf(bill))
        logChange(u, id, bookOf(old->second)); // gone from the old book
    logChange(u, id, bookOf(bill));
    u.bills[id] = std::move(bill);
}

// The log entry needs the bill's book, so it is written before the bill is erased. An unknown id
// changes nothing. The id is kept in deleted, by which push() knows that it once belonged to this
// user.
void SyncPeer::removeBill(UserData &u, qint64 id)
{
    const auto it = u.bills.find(id);
    if (it == u.bills.end())
        return;
    logChange(u, id, bookOf(it->second));
    u.bills.erase(it);
    u.deleted.insert(id);
}

void SyncPeer::putBill(const QString &userId, Json bill)
{
    QMutexLocker lock(&_mutex);
    storeBill(_users[userId], userId, std::move(bill));
}

void SyncPeer::deleteBill(const QString &userId, qint64 id)
{
    QMutexLocker lock(&_mutex);
    removeBill(_users[userId], id);
}

void SyncPeer::seedBills(const QString &userId, const std::vector<Json> &bills)
{
    // One lock for the whole list, so that no pull sees only a part of it.
    QMutexLocker lock(&_mutex);
    UserData &u = _users[userId];
    for (const Json &b : bills)
        storeBill(u, userId, b);
}

void SyncPeer::addForeignBillId(qint64 id)
{
    QMutexLocker lock(&_mutex);
    _foreign.insert(id);
}

void SyncPeer::putTag(const QString &userId, Json tag)
{
    QMutexLocker lock(&_mutex);
    const QString id = fromStd(tag["id"].get<std::string>());
    _users[userId].tags[id] = TagState { std::move(tag), serverMs() };
}

void SyncPeer::deleteTag(const QString &userId, const QString &id)
{
    QMutexLocker lock(&_mutex);
    // The null tag marks a deletion and has a time of its own, so tagSync() can report it under
    // "delete".
    _users[userId].tags[id] = TagState { Json(nullptr), serverMs() };
}

std::vector<Json> SyncPeer::bills(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    std::vector<Json> out;
    const auto u = _users.find(userId);
    if (u != _users.end())
        for (const auto &[id, b] : u->second.bills)
            out.push_back(b);
    return out;
}

Json SyncPeer::tags(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    Json out = Json::array();
    const auto u = _users.find(userId);
    if (u != _users.end())
        for (const auto &[id, t] : u->second.tags)
            if (!t.tag.is_null())
                out.push_back(t.tag);
    return out;
}

// ---- pull ----------------------------------------------------------------

namespace {

// The steady clock isn't moved by changes to the system time, so spans can be compared with each
// other.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::vector<std::pair<qint64, qint64>> SyncPeer::pullSpans() const
{
    QMutexLocker lock(&_spanMutex);
    return _pullSpans;
}

PeerResponse SyncPeer::pull(const PeerRequest &r, const QString &userId)
{
    // Declared before the lock and so destroyed after it: the span includes the wait for _mutex,
    // and it is recorded on each way out, errors as well.
    struct Charge {
        SyncPeer &peer;
        qint64 start = steadyNs();
        ~Charge()
        {
            const qint64 end = steadyNs();
            peer._pullNs += end - start;
            QMutexLocker lock(&peer._spanMutex);
            peer._pullSpans.emplace_back(start, end);
        }
    } charge { *this };
    QMutexLocker lock(&_mutex);
    UserData &u = _users[userId];
    const Json lastTimes = parseJsonOrDiscarded(r.formField(QStringLiteral("lasttimes")));
    if (!lastTimes.is_object())
        return apiError(400, QStringLiteral("lasttimes"));
    bool okBook = false;
    bool okOffset = false;
    const qint64 requestedBook = r.formField(QStringLiteral("bookid")).toLongLong(&okBook);
    const qint64 requestedOffset = r.formField(QStringLiteral("pageoffset")).toLongLong(&okOffset);
    if (!okBook || !okOffset)
        return apiError(400, QStringLiteral("cursor"));
    const QString sign = r.formField(QStringLiteral("pagesign"));

    // Sends the same cursor back with an empty page, so a client that goes by hasmore alone would
    // never get further.
    if (takeFault(SyncFault::EndlessHasMore)) {
        Json page { { "changes", Json::array() }, { "deletes", Json::array() }, { "bookid", requestedBook },
            { "pageoffset", requestedOffset }, { "hasmore", 1 }, { "count", 0 } };
        if (!sign.isNull())
            page["pagesign"] = toStd(sign);
        return apiOk(page);
    }

    // A run starts at the log's end as it is now and keeps that bound.
    const qint64 snap = sign.isNull() ? _seq : sign.toLongLong();
    const std::set<qint64> &books = u.logBooks;
    auto lastOf = [&](qint64 book) {
        const auto it = lastTimes.find(timeKeyOf(book));
        return it != lastTimes.end() && it->is_number_integer() ? it->get<qint64>() : qint64(0);
    };
    // Gives the ids changed in a book after the client's last time and up to the run's bound, each
    // once and in rising order, so an offset keeps its meaning from page to page. The reference
    // points into _idsMemo and holds only until the next call.
    auto idsOf = [&](qint64 book) -> const std::vector<qint64> & {
        const qint64 last = lastOf(book);
        IdsMemo &m = _idsMemo;
        // Each change makes the log longer, so its size shows whether the kept list is still
        // current. Without the memo each page would scan the whole log again.
        if (m.userId == userId && m.book == book && m.last == last && m.snap == snap
            && m.logSize == u.log.size())
            return m.ids;
        std::set<qint64> ids;
        for (const Entry &e : u.log)
            if (e.bookId == book && e.seq > last && e.seq <= snap)
                ids.insert(e.billId);
        m = IdsMemo { userId, book, last, snap, u.log.size(), std::vector<qint64>(ids.begin(), ids.end()) };
        return m.ids;
    };

    Json lastOut = Json::object();
    // Book -1 is both the start mark and the default book. Without a pagesign it starts a run at
    // the first book; with one it resumes the default book at the given offset. A book that has no
    // log entries ends the run at once.
    auto it = requestedBook == -1 && sign.isNull() ? books.begin() : books.find(requestedBook);
    qint64 offset = requestedBook == -1 && sign.isNull() ? 0 : requestedOffset;
    Json changes = Json::array();
    std::vector<qint64> deletes;
    qint64 nextBook = requestedBook;
    qint64 nextOffset = 0;
    bool more = false;
    // Books with nothing new are passed over within the same page.
    while (it != books.end()) {
        const qint64 book = *it;
        const std::vector<qint64> &ids = idsOf(book);
        if (offset < qint64(ids.size())) {
            // With a page size of 100 and 250 ids, offset 100 sends entries 100 to 199 and returns
            // 200 as the next offset; offset 200 finishes the book.
            const qint64 end = std::min<qint64>(qint64(ids.size()), offset + _pageSize);
            for (qint64 i = offset; i < end; ++i) {
                const auto b = u.bills.find(ids[size_t(i)]);
                if (b == u.bills.end())
                    deletes.push_back(ids[size_t(i)]);
                else if (bookOf(b->second) == book)
                    changes.push_back(b->second);
                // else: moved; its new book carries it
            }
            if (end < qint64(ids.size())) {
                nextBook = book;
                nextOffset = end;
                more = true;
                break;
            }
        }
        // Reached only when the book is done. A book cut off above gets no new time, so the client
        // doesn't take its remaining entries as already pulled.
        lastOut[timeKeyOf(book)] = snap;
        ++it;
        offset = 0;
        if (it == books.end())
            break;
        // A page that carries something stops at the end of its book even with room left. The next
        // page can turn out empty when the later books hold nothing new.
        if (!changes.empty() || !deletes.empty()) {
            nextBook = *it;
            nextOffset = 0;
            more = true;
            break;
        }
    }
    // This time is the clock in seconds, while the books' times are log numbers.
    if (!more)
        lastOut["-1"] = serverSeconds();
    const qint64 count = qint64(changes.size() + deletes.size());
    Json page { { "changes", changes }, { "deletes", idArray(deletes) }, { "bookid", nextBook },
        { "pageoffset", nextOffset }, { "hasmore", more ? 1 : 0 }, { "pagesign", std::to_string(snap) },
        { "count", count } };
    if (!lastOut.empty())
        page["lasttimes"] = lastOut;
    if (takeFault(SyncFault::MissingDeletes))
        page.erase("deletes");
    // The page count starts at 1 after the hook is set, and the hook runs with _mutex still held.
    if (_afterPullPage)
        _afterPullPage(++_pullPages);
    return apiOk(page);
}

// ---- push ----------------------------------------------------------------

PeerResponse SyncPeer::push(const PeerRequest &r, const QString &userId)
{
    QMutexLocker lock(&_mutex);
    UserData &u = _users[userId];
    const Json v = parseJsonOrDiscarded(r.formField(QStringLiteral("v")));
    if (!v.is_object() || !v.contains("bills") || !v["bills"].is_object())
        return apiError(400, QStringLiteral("参数错误"));
    const Json &b = v["bills"];
    Json changed = Json::array();
    // changelist is JSON text inside a string, dellist a plain array. Either may be missing and
    // then counts as empty.
    if (b.contains("changelist")) {
        if (!b["changelist"].is_string())
            return apiError(400, QStringLiteral("changelist"));
        changed = parseJsonOrDiscarded(fromStd(b["changelist"].get<std::string>()));
        if (!changed.is_array())
            return apiError(400, QStringLiteral("changelist"));
    }
    std::vector<qint64> deleted;
    if (b.contains("dellist")) {
        if (!b["dellist"].is_array())
            return apiError(400, QStringLiteral("dellist"));
        for (const Json &id : b["dellist"]) {
            if (!id.is_number_integer())
                return apiError(400, QStringLiteral("dellist"));
            deleted.push_back(id.get<qint64>());
        }
    }
    // The input is checked in full before the first store, so a 400 leaves the bills as they were.
    for (const Json &bill : changed)
        if (!bill.is_object() || !bill.contains("id") || !bill["id"].is_number_integer()
            || !bill.contains("bookid") || !bill["bookid"].is_number_integer())
            return apiError(400, QStringLiteral("bill"));

    // The changes and deletions are carried out, but the answer names no ids, so the client can't
    // tell from it what was accepted.
    if (takeFault(SyncFault::NullBillSet)) {
        for (const Json &bill : changed)
            storeBill(u, userId, bill);
        for (qint64 id : deleted)
            removeBill(u, id);
        return apiOk(Json { { "sync_result", Json { { "bill", nullptr } } } });
    }
    const bool hasFailed = takeFault(SyncFault::HasFailed);
    // When HasFailed applies, PartialAck isn't asked and keeps its count for a later push.
    const bool partial = hasFailed || takeFault(SyncFault::PartialAck);
    const bool conflict = takeFault(SyncFault::Conflict);
    size_t budget = changed.size() + deleted.size();
    // Half, rounded up, with changes before deletions: 3 changes and 2 deletions give 3, so both
    // deletions are left undone and appear in no list.
    if (partial)
        budget = (budget + 1) / 2;

    std::vector<qint64> newIds, updateIds, delIds, confIds;
    for (const Json &bill : changed) {
        if (budget == 0)
            break;
        --budget;
        const qint64 id = bill["id"].get<qint64>();
        // Looked up before storeBill(), which would make the id known. A deleted id still counts
        // as ours, so Conflict spares it, and when stored again it is listed as new.
        const bool known = u.bills.count(id) > 0;
        const bool ours = known || u.deleted.count(id) > 0;
        if (_foreign.count(id) || (conflict && !ours)) {
            confIds.push_back(id);
            continue;
        }
        storeBill(u, userId, bill);
        (known ? updateIds : newIds).push_back(id);
    }
    for (qint64 id : deleted) {
        if (budget == 0)
            break;
        --budget;
        removeBill(u, id);
        delIds.push_back(id); // also when already gone: a repeated deletion is done
    }
    Json set { { "new_ids", idArray(newIds) }, { "update_ids", idArray(updateIds) },
        { "del_ids", idArray(delIds) }, { "conf_ids", idArray(confIds) }, { "has_failed", hasFailed } };
    return apiOk(Json { { "sync_result", Json { { "bill", set } } } });
}

// ---- tags ----------------------------------------------------------------

PeerResponse SyncPeer::tagSync(const PeerRequest &r, const QString &userId)
{
    std::function<void(int)> after;
    int page = 0;
    PeerResponse response;
    {
        QMutexLocker lock(&_mutex);
        const UserData &u = _users[userId];
        const qint64 lastTime = r.formField(QStringLiteral("lasttime")).toLongLong();
        page = r.formField(QStringLiteral("page")).toInt();
        // Changed at or after the time asked for: a change in the same
        // millisecond as the client's mark comes again, harmlessly.
        std::vector<std::pair<qint64, QString>> order;
        for (const auto &[id, t] : u.tags)
            if (t.stampMs >= lastTime)
                order.emplace_back(t.stampMs, id);
        // Sorted by time and then by id, so tags with equal times keep the same order from page to
        // page.
        std::sort(order.begin(), order.end());
        Json update = Json::array();
        Json del = Json::array();
        // Pages count from 0: with a page size of 10, page 2 starts at entry 20.
        const size_t from = size_t(page) * size_t(_tagPageSize);
        for (size_t i = from; i < order.size() && i < from + size_t(_tagPageSize); ++i) {
            const TagState &t = u.tags.at(order[i].second);
            if (t.tag.is_null())
                del.push_back(toStd(order[i].second));
            else
                update.push_back(t.tag);
        }
        const bool more = order.size() > from + size_t(_tagPageSize);
        response = apiOk(Json { { "update", update }, { "delete", del }, { "hasmore", more ? 1 : 0 } });
        after = _afterTagPage;
    }
    // Called after the lock is released, so the hook can use putTag() or deleteTag() to change
    // tags between two pages.
    if (after)
        after(page);
    return response;
}
