#include "modules/sync_store.h"

#include "core/json/json_field.h"
#include "modules/bill_writes.h"
#include "modules/shelf_sql.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <map>

namespace SyncStore {

namespace {

std::atomic<int> pageSizeForTest { 0 };
// When tombstones were last dropped (server seconds).
std::atomic<qint64> lastPrune { 0 };

struct Shelf {
    qint64 bookId;
    QString key;
};

// The user's books in pull order: the default book first, then shared books
// by id, so a page's "bookid" says where the next one starts.
std::vector<Shelf> shelvesOf(Sql &db, const QString &userId)
{
    std::vector<Shelf> out { Shelf { -1, shelfOf(-1, userId) } };
    for (const Row &r :
        db.select(QStringLiteral("SELECT m.bookid AS bookid FROM book_member m JOIN book b ON "
                                 "b.bookid = m.bookid WHERE m.userid = ? AND b.deleted = 0 "
                                 "ORDER BY m.bookid"),
            { userId })) {
        const qint64 id = r.value(QStringLiteral("bookid")).toLongLong();
        out.push_back(Shelf { id, shelfOf(id, userId) });
    }
    return out;
}

struct Stored {
    QString shelf;
    QString userId;
    qint64 updatetime = 0;
    bool deleted = false;
};

// The balances follow a pushed change as they follow the device's own save:
// the stored copy's effect comes off, the new one's goes on.
void undoStoredBalance(Sql &db, qint64 id)
{
    const std::optional<Row> r = db.one(QStringLiteral("SELECT body FROM sync_bill WHERE id = ?"), { id });
    if (r)
        BillWrites::applyBalance(db, parseJsonOrDiscarded(r->value(QStringLiteral("body")).toString()), -1);
}

std::optional<Stored> storedBill(Sql &db, qint64 id)
{
    const std::optional<Row> r = db.one(
        QStringLiteral("SELECT shelf, userid, updatetime, deleted FROM sync_bill WHERE id = ?"), { id });
    if (!r)
        return std::nullopt;
    return Stored { r->value(QStringLiteral("shelf")).toString(),
        r->value(QStringLiteral("userid")).toString(), r->value(QStringLiteral("updatetime")).toLongLong(),
        r->value(QStringLiteral("deleted")).toInt() != 0 };
}

qint64 intOr(const Json &bill, const char *key, qint64 fallback)
{
    const auto it = bill.find(key);
    if (it == bill.end())
        return fallback;
    return parseAsInt(*it, fallback);
}

Json idArray(const std::vector<qint64> &ids)
{
    Json out = Json::array();
    for (qint64 id : ids)
        out.push_back(id);
    return out;
}

// Writes the bill's row and, when it left another book, the departure that
// tells that book's members to drop it.
void writeBill(Sql &db, ChangeNumbers &numbers, qint64 id, const std::optional<Stored> &old,
    const QString &shelf, qint64 bookId, const QString &userId, const Json &body, bool deleted, qint64 now)
{
    if (old && old->shelf != shelf) {
        const qint64 goneSeq = numbers.take();
        db.exec(QStringLiteral("DELETE FROM sync_gone WHERE shelf = ? AND id = ?"), { old->shelf, id });
        db.exec(QStringLiteral("INSERT INTO sync_gone (shelf, id, seq, changed_at) VALUES (?, ?, ?, ?)"),
            { old->shelf, id, goneSeq, now });
    }
    db.exec(QStringLiteral("DELETE FROM sync_gone WHERE shelf = ? AND id = ?"), { shelf, id });
    const qint64 seq = numbers.take();
    const QVariantList values { shelf, bookId, userId, dumpJsonText(body), intOr(body, "updatetime", 0),
        intOr(body, "time", 0), intOr(body, "cateid", -1), seq, deleted ? 1 : 0, now };
    if (old) {
        QVariantList v = values;
        v << id;
        db.exec(QStringLiteral(
                    "UPDATE sync_bill SET shelf = ?, bookid = ?, userid = ?, body = ?, updatetime = ?, "
                    "time = ?, cateid = ?, seq = ?, deleted = ?, changed_at = ? WHERE id = ?"),
            v);
    } else {
        QVariantList v { id };
        v << values;
        db.exec(QStringLiteral(
                    "INSERT INTO sync_bill (id, shelf, bookid, userid, body, updatetime, time, cateid, "
                    "seq, deleted, changed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            v);
    }
}

} // namespace

std::string timeKeyOf(qint64 bookId)
{
    return bookId == -1 ? std::string("book-1") : std::to_string(bookId);
}

void setPullPageSizeForTest(int bills)
{
    pageSizeForTest = bills;
}

ShelfReply pull(Sql &db, const QString &userId, const PullCursor &cursor, qint64 nowSeconds, int pageSize)
{
    if (pageSize <= 0)
        pageSize = pageSizeForTest.load() > 0 ? pageSizeForTest.load() : kPullPageSize;
    const std::vector<Shelf> shelves = shelvesOf(db, userId);
    // A run answers the changes up to the number it started at, whatever is
    // pushed meanwhile; those come with the next run.
    qint64 snap = 0;
    if (cursor.pageSign) {
        const std::optional<qint64> s = fieldInt(*cursor.pageSign);
        if (!s || *s < 0)
            return ShelfReply::error(400, QStringLiteral("pagesign"));
        snap = *s;
    } else {
        snap = currentChange(db);
    }
    auto lastOf = [&](qint64 book) {
        const auto it = cursor.lastTimes.find(timeKeyOf(book));
        return it != cursor.lastTimes.end() && it->is_number_integer() ? it->get<qint64>() : qint64(0);
    };
    size_t at = 0;
    if (cursor.pageSign)
        at = size_t(std::find_if(shelves.begin(), shelves.end(), [&](const Shelf &s) {
            return s.bookId >= cursor.bookId;
        }) - shelves.begin());

    QVariantList readable;
    for (const Shelf &s : shelves)
        readable << s.key;
    const QString placeholders = QStringList(readable.size(), QStringLiteral("?")).join(QLatin1Char(','));
    Json changes = Json::array();
    std::vector<qint64> deletes;
    Json lastOut = Json::object();
    qint64 nextBook = cursor.bookId;
    qint64 nextOffset = 0;
    bool more = false;
    int room = pageSize;
    for (bool first = true; at < shelves.size(); ++at, first = false) {
        const Shelf &shelf = shelves[at];
        const qint64 last = lastOf(shelf.bookId);
        // The offset is the change number of the last row answered, so rows
        // changed again meanwhile never shift the rest of the book.
        const qint64 from = first && cursor.pageSign && shelf.bookId == cursor.bookId
            ? std::max(cursor.pageOffset, last)
            : last;
        if (from >= snap) {
            if (snap > last)
                lastOut[timeKeyOf(shelf.bookId)] = snap;
            continue;
        }
        if (room == 0) {
            nextBook = shelf.bookId;
            nextOffset = from;
            more = true;
            break;
        }
        // Each side is limited on its own index first: a limit only over
        // the union would have the planner sort every remaining row of the
        // book for each page. A departure is only for those who cannot
        // follow the bill: when it now lives in a book the caller reads
        // (moved there, merged into it), that book gives its copy or its
        // deletion, and a departure answered beside it would make the device
        // drop the bill it has just taken.
        QVariantList values { shelf.key, from, snap, room + 1, shelf.key, from, snap };
        values << readable;
        values << room + 1 << room + 1;
        const std::vector<Row> rows = db.select(
            QStringLiteral(
                "SELECT id, seq, deleted, body FROM (SELECT id, seq, deleted, body FROM (SELECT id, seq, "
                "deleted, body FROM sync_bill WHERE shelf = ? AND seq > ? AND seq <= ? ORDER BY seq LIMIT ?) "
                "AS b UNION ALL SELECT id, seq, deleted, body FROM (SELECT g.id AS id, g.seq AS seq, 1 AS "
                "deleted, CAST(NULL AS TEXT) AS body FROM sync_gone g WHERE g.shelf = ? AND g.seq > ? AND "
                "g.seq <= ? AND NOT EXISTS (SELECT 1 FROM sync_bill s WHERE s.id = g.id AND s.shelf IN (")
                + placeholders + QStringLiteral(")) ORDER BY g.seq LIMIT ?) AS g) AS u ORDER BY seq LIMIT ?"),
            values);
        const int taken = std::min(int(rows.size()), room);
        qint64 lastSeq = from;
        for (int i = 0; i < taken; ++i) {
            const Row &r = rows[size_t(i)];
            lastSeq = r.value(QStringLiteral("seq")).toLongLong();
            if (r.value(QStringLiteral("deleted")).toInt() != 0) {
                deletes.push_back(r.value(QStringLiteral("id")).toLongLong());
                continue;
            }
            Json bill = parseJsonOrDiscarded(r.value(QStringLiteral("body")).toString());
            if (bill.is_object())
                changes.push_back(std::move(bill));
        }
        room -= taken;
        if (int(rows.size()) > taken) {
            nextBook = shelf.bookId;
            nextOffset = lastSeq;
            more = true;
            break;
        }
        lastOut[timeKeyOf(shelf.bookId)] = snap;
    }
    if (!more) {
        lastOut["-1"] = nowSeconds;
        nextBook = shelves.back().bookId;
        nextOffset = 0;
    }
    const qint64 count = qint64(changes.size() + deletes.size());
    Json page { { "changes", std::move(changes) }, { "deletes", idArray(deletes) }, { "bookid", nextBook },
        { "pageoffset", nextOffset }, { "hasmore", more ? 1 : 0 }, { "pagesign", std::to_string(snap) },
        { "count", count } };
    page["lasttimes"] = std::move(lastOut);
    return ShelfReply::ok(std::move(page));
}

ShelfReply pushBills(Sql &db, const QString &userId, const Json &changed, const std::vector<qint64> &deleted,
    qint64 nowSeconds)
{
    if (!changed.is_array())
        return ShelfReply::error(400, QStringLiteral("changelist"));
    for (const Json &bill : changed)
        if (!bill.is_object() || !bill.contains("id") || !bill["id"].is_number_integer()
            || !bill.contains("bookid") || !bill["bookid"].is_number_integer())
            return ShelfReply::error(400, QStringLiteral("bill"));

    // Tombstones past their keeping time go with the first push of a day.
    if (qint64 was = lastPrune.load();
        nowSeconds - was > 24 * 3600 && lastPrune.compare_exchange_strong(was, nowSeconds))
        prune(db, nowSeconds);

    ChangeNumbers numbers(db, qint64(changed.size() + deleted.size()));
    std::map<qint64, bool> usable;
    std::vector<qint64> newIds, updateIds, delIds, confIds;
    for (const Json &pushed : changed) {
        const qint64 id = pushed["id"].get<qint64>();
        const qint64 book = pushed["bookid"].get<qint64>();
        // A book the user is not a member of: nothing is stored or answered.
        const auto known = usable.find(book);
        if (!(known != usable.end() ? known->second : (usable[book] = mayUseBook(db, book, userId))))
            continue;
        const std::optional<Stored> old = storedBill(db, id);
        if (old && !mayUseShelf(db, old->shelf, userId)) {
            confIds.push_back(id); // another user's id: the device gives its bill a new one
            continue;
        }
        // The latest edit wins: a copy older than the stored one is not
        // stored, so its device pulls the newer one and drops its own.
        if (old && !old->deleted && old->updatetime > intOr(pushed, "updatetime", 0))
            continue;
        Json body = pushed;
        body["status"] = 1;
        const QString owner = old ? old->userId : userId;
        body["userid"] = toStd(owner);
        if (old && !old->deleted)
            undoStoredBalance(db, id);
        writeBill(db, numbers, id, old, shelfOf(book, userId), book, owner, body, false, nowSeconds);
        BillWrites::applyBalance(db, body, 1);
        (old && !old->deleted ? updateIds : newIds).push_back(id);
    }
    for (qint64 id : deleted) {
        const std::optional<Stored> old = storedBill(db, id);
        // Gone already, or not the user's to delete: the device forgets it,
        // the server keeps what it has.
        if (old && !old->deleted && mayUseShelf(db, old->shelf, userId)) {
            undoStoredBalance(db, id);
            db.exec(QStringLiteral("UPDATE sync_bill SET deleted = 1, seq = ?, changed_at = ? WHERE id = ?"),
                { numbers.take(), nowSeconds, id });
        }
        delIds.push_back(id);
    }
    Json set { { "new_ids", idArray(newIds) }, { "update_ids", idArray(updateIds) },
        { "del_ids", idArray(delIds) }, { "conf_ids", idArray(confIds) }, { "has_failed", false } };
    return ShelfReply::ok(Json { { "sync_result", Json { { "bill", std::move(set) } } } });
}

void touchBill(
    Sql &db, qint64 billId, const QString &shelf, const Json &body, bool deleted, qint64 nowSeconds)
{
    const std::optional<Stored> old = storedBill(db, billId);
    const qint64 book = intOr(body, "bookid", -1);
    ChangeNumbers numbers(db);
    writeBill(db, numbers, billId, old, shelf, book,
        old ? old->userId : fromStd(body.value("userid", std::string())), body, deleted, nowSeconds);
}

ShelfReply tagPage(Sql &db, const QString &userId, qint64 lastTimeMs, int page, int pageSize)
{
    if (page < 0)
        return ShelfReply::error(400, QStringLiteral("page"));
    const std::vector<Row> rows = db.select(
        QStringLiteral(
            "SELECT id, groupid, name, sort, bookid, userid, color, createtime, updatetime, status, "
            "deleted FROM tag WHERE userid = ? AND stamp_ms >= ? ORDER BY stamp_ms, id LIMIT ? OFFSET ?"),
        { userId, lastTimeMs - kTagClockMarginMs, pageSize + 1, qint64(page) * pageSize });
    Json update = Json::array();
    Json del = Json::array();
    const bool more = int(rows.size()) > pageSize;
    for (size_t i = 0; i < rows.size() && int(i) < pageSize; ++i) {
        const Row &r = rows[i];
        if (r.value(QStringLiteral("deleted")).toInt() != 0)
            del.push_back(toStd(r.value(QStringLiteral("id")).toString()));
        else
            update.push_back(tagJson(r));
    }
    return ShelfReply::ok(
        Json { { "update", std::move(update) }, { "delete", std::move(del) }, { "hasmore", more ? 1 : 0 } });
}

Json tagJson(const Row &r)
{
    auto textOrNull = [&](const char *key) {
        const QVariant v = r.value(QLatin1String(key));
        return v.isNull() ? Json(nullptr) : Json(toStd(v.toString()));
    };
    Json t = Json::object();
    t["id"] = toStd(r.value(QStringLiteral("id")).toString());
    t["groupid"] = textOrNull("groupid");
    t["name"] = toStd(r.value(QStringLiteral("name")).toString());
    t["sort"] = r.value(QStringLiteral("sort")).toLongLong();
    t["bookid"] = r.value(QStringLiteral("bookid")).toLongLong();
    t["userid"] = toStd(r.value(QStringLiteral("userid")).toString());
    t["color"] = textOrNull("color");
    t["createtime"] = r.value(QStringLiteral("createtime")).toLongLong();
    t["updatetime"] = r.value(QStringLiteral("updatetime")).toLongLong();
    t["status"] = r.value(QStringLiteral("status")).toLongLong();
    return t;
}

void prune(Sql &db, qint64 nowSeconds)
{
    const qint64 before = nowSeconds - kTombstoneKeepSeconds;
    db.exec(QStringLiteral("DELETE FROM sync_bill WHERE deleted = 1 AND changed_at < ?"), { before });
    db.exec(QStringLiteral("DELETE FROM sync_gone WHERE changed_at < ?"), { before });
    db.exec(QStringLiteral("DELETE FROM tag WHERE deleted = 1 AND stamp_ms < ?"), { before * 1000 });
}

} // namespace SyncStore
