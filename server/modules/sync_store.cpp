#include "modules/sync_store.h"

#include "common/json/json_field.h"
#include "common/money/amount_rule.h"
#include "common/records/bill.h"
#include "modules/bill_writes.h"
#include "modules/shelf_sql.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <set>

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
    qint64 bookId = -1;
    qint64 seq = 0;
    QString pushedBy; // the token digest of the push that wrote it; empty for the server's own changes
};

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

// What one request writes to bills: kept here as each bill's last state and
// each departure's, and written in a few statements at the end instead of
// several per bill. The rows it reads are read at once the same way.
class PushWrites {
    static inline const QString kUpsertBill = QStringLiteral(
        " ON CONFLICT (id) DO UPDATE SET shelf = excluded.shelf, bookid = excluded.bookid, userid = "
        "excluded.userid, body = excluded.body, updatetime = excluded.updatetime, time = excluded.time, "
        "cateid = excluded.cateid, seq = excluded.seq, deleted = excluded.deleted, changed_at = "
        "excluded.changed_at, pushed_by = excluded.pushed_by");

public:
    PushWrites(Sql &db, qint64 now)
        : _db(db)
        , _now(now)
    {
    }

    // Reads the stored rows of these ids, with the bodies of the live ones
    // (an edit takes the stored copy's balance off first: one statement for
    // all rather than one a bill).
    // These ids are read: those no row is read for are not stored.
    void expect(const std::vector<qint64> &ids)
    {
        for (qint64 id : ids)
            _stored.emplace(id, std::nullopt);
    }
    // A row of kStoredColumns from column `at` on.
    template<class Row> void take(const Row &q, int at)
    {
        const qint64 id = q.value(at).toLongLong();
        _stored[id] = Stored { q.value(at + 1).toString(), q.value(at + 2).toString(),
            q.value(at + 3).toLongLong(), q.value(at + 4).toInt() != 0, q.value(at + 5).toLongLong(),
            q.value(at + 6).toLongLong(), q.value(at + 7).toString() };
        if (!q.value(at + 8).isNull())
            _bodies[id] = q.value(at + 8).toString();
    }
    static inline const QString kStoredColumns
        = QStringLiteral("id, shelf, userid, updatetime, deleted, bookid, seq, pushed_by, CASE WHEN deleted "
                         "= 0 THEN body END");

    void load(const std::vector<qint64> &ids)
    {
        expect(ids);
        const auto read = [this](const QSqlQuery &q) { take(q, 0); };
        const QString select
            = QStringLiteral("SELECT ") + kStoredColumns + QStringLiteral(" FROM sync_bill ");
        if (_db.postgres()) {
            if (!ids.empty())
                _db.each(select + QStringLiteral("WHERE id = ANY(?::bigint[])"), { idArrayValue(ids) }, read);
            return;
        }
        for (const QVariantList &values : paddedIdLists(ids))
            _db.each(select + QStringLiteral("WHERE id IN (") + placeholders(size_t(values.size()))
                    + QLatin1Char(')'),
                values, read);
    }

    // The bill as stored, with this request's changes.
    std::optional<Stored> current(qint64 id)
    {
        if (const auto w = _rows.find(id); w != _rows.end())
            return Stored { w->second.shelf, w->second.userId, w->second.updatetime, w->second.deleted,
                w->second.bookId, w->second.seq, w->second.pushedBy };
        if (const auto d = _deletes.find(id); d != _deletes.end())
            return d->second;
        auto s = _stored.find(id);
        if (s == _stored.end()) {
            load({ id });
            s = _stored.find(id);
        }
        return s->second;
    }

    // The balances follow a pushed change as they follow the device's own
    // save: the current copy's effect comes off before the new one goes on.
    void undoBalance(qint64 id)
    {
        if (const std::optional<Json> body = bodyOf(id))
            BillWrites::applyBalance(_db, *body, -1);
    }

    // The bill's current body.
    std::optional<Json> bodyOf(qint64 id)
    {
        if (const auto w = _rows.find(id); w != _rows.end())
            return parseJsonOrDiscarded(w->second.body);
        if (const auto b = _bodies.find(id); b != _bodies.end())
            return parseJsonOrDiscarded(b->second);
        if (const std::optional<Row> r
            = _db.one(QStringLiteral("SELECT body FROM sync_bill WHERE id = ?"), { id }))
            return parseJsonOrDiscarded(r->value(QStringLiteral("body")).toString());
        return std::nullopt;
    }

    // The bill's row and, when it left another book, the departure that
    // tells that book's members to drop it.
    void write(ChangeNumbers &numbers, qint64 id, const QString &shelf, qint64 bookId, const QString &userId,
        const Json &body, bool deleted, const QString &pushedBy = QString())
    {
        const std::optional<Stored> old = current(id);
        if (old && old->shelf != shelf)
            _gone[{ old->shelf, id }] = numbers.take();
        _gone[{ shelf, id }] = std::nullopt;
        // Written again after a deletion in this request: the row is the
        // last word (one statement writes each row once).
        _deletes.erase(id);
        _deleteSeq.erase(id);
        const qint64 seq = numbers.take();
        _rows[id] = Written { shelf, bookId, userId, dumpJsonText(body), intOr(body, "updatetime", 0),
            intOr(body, "time", 0), intOr(body, "cateid", -1), seq, deleted, pushedBy };
        notePushed(pushedBy, seq);
    }

    // Marks a stored bill deleted by a push of `pushedBy`, its body kept.
    void remove(ChangeNumbers &numbers, qint64 id, const QString &pushedBy)
    {
        const qint64 seq = numbers.take();
        notePushed(pushedBy, seq);
        if (const auto w = _rows.find(id); w != _rows.end()) {
            w->second.deleted = true;
            w->second.seq = seq;
            w->second.pushedBy = pushedBy;
            return;
        }
        std::optional<Stored> old = current(id);
        if (!old)
            return;
        old->deleted = true;
        old->pushedBy = pushedBy;
        _deletes[id] = *old;
        _deleteSeq[id] = seq;
    }

    // The highest change number written for a device's push; 0 when none.
    qint64 pushedUpTo() const { return _pushedUpTo; }

    // A statement of the caller's that goes with the last writes: on
    // PostgreSQL in the same statement, one round trip for all.
    struct Also {
        QString sql;
        QVariantList values;
    };

    // `thenCommit` (PostgreSQL): these writes are the transaction's last,
    // and its commit goes with them.
    void flush(const std::optional<Also> &also = std::nullopt, bool thenCommit = false)
    {
        if (_db.postgres())
            flushPostgres(also, thenCommit);
        else
            flushSqlite(also);
        _rows.clear();
        _deletes.clear();
        _deleteSeq.clear();
        _stored.clear();
        _bodies.clear();
        _gone.clear();
    }

private:
    void flushSqlite(const std::optional<Also> &also)
    {
        flushGone();
        std::vector<std::pair<qint64, const Written *>> rows;
        for (const auto &[id, w] : _rows)
            rows.emplace_back(id, &w);
        forEachRun(rows.size(), [&](size_t at, size_t n) {
            QVariantList v;
            for (size_t i = at; i < at + n; ++i) {
                const Written &w = *rows[i].second;
                v << rows[i].first << w.shelf << w.bookId << w.userId << w.body << w.updatetime << w.time
                  << w.cateid << w.seq << (w.deleted ? 1 : 0) << _now
                  << (w.pushedBy.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(w.pushedBy));
            }
            _db.exec(
                QStringLiteral("INSERT INTO sync_bill (id, shelf, bookid, userid, body, updatetime, time, "
                               "cateid, seq, deleted, changed_at, pushed_by) VALUES ")
                    + rowPlaceholders(12, n) + kUpsertBill,
                v);
        });
        for (const auto &[id, seq] : _deleteSeq) {
            const QString &by = _deletes[id].pushedBy;
            _db.exec(
                QStringLiteral(
                    "UPDATE sync_bill SET deleted = 1, seq = ?, changed_at = ?, pushed_by = ? WHERE id = ?"),
                { seq, _now, by.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(by), id });
        }
        if (also)
            _db.exec(also->sql, also->values);
    }

    // One statement for the request's writes, its lists each in one value
    // (so one text, prepared once, whatever their lengths); each round trip
    // is a wait for the database under load. The steps touch different
    // rows, as the statements of one need.
    void flushPostgres(const std::optional<Also> &also, bool thenCommit)
    {
        const auto textOrNull = [](const QString &t) { return t.isEmpty() ? Json(nullptr) : Json(toStd(t)); };
        QStringList steps;
        QVariantList values;
        std::map<QString, std::vector<qint64>> byShelf;
        Json kept = Json::array();
        for (const auto &[key, seq] : _gone) {
            byShelf[key.first].push_back(key.second);
            if (seq)
                kept.push_back(Json { { "shelf", toStd(key.first) }, { "id", key.second }, { "seq", *seq },
                    { "changed_at", _now } });
        }
        for (const auto &[shelf, ids] : byShelf) {
            steps << QStringLiteral("DELETE FROM sync_gone WHERE shelf = ? AND id = ANY(?::bigint[])");
            values << shelf << idArrayValue(ids);
        }
        if (!_deleteSeq.empty()) {
            Json list = Json::array();
            for (const auto &[id, seq] : _deleteSeq) {
                const auto d = _deletes.find(id);
                list.push_back(Json { { "id", id }, { "seq", seq },
                    { "pushed_by", textOrNull(d != _deletes.end() ? d->second.pushedBy : QString()) } });
            }
            steps << QStringLiteral(
                "UPDATE sync_bill SET deleted = 1, seq = r.seq, changed_at = ?, pushed_by = "
                "r.pushed_by FROM json_to_recordset(?::json) AS r(id BIGINT, seq BIGINT, "
                "pushed_by TEXT) WHERE sync_bill.id = r.id");
            values << _now << dumpJsonText(list);
        }
        if (also) {
            steps << also->sql;
            values << also->values;
        }
        QString last = QStringLiteral("SELECT 1");
        if (!_rows.empty()) {
            Json list = Json::array();
            for (const auto &[id, w] : _rows)
                list.push_back(Json { { "id", id }, { "shelf", toStd(w.shelf) }, { "bookid", w.bookId },
                    { "userid", toStd(w.userId) }, { "body", toStd(w.body) }, { "updatetime", w.updatetime },
                    { "time", w.time }, { "cateid", w.cateid }, { "seq", w.seq },
                    { "deleted", w.deleted ? 1 : 0 }, { "changed_at", _now },
                    { "pushed_by", textOrNull(w.pushedBy) } });
            last = QStringLiteral(
                       "INSERT INTO sync_bill (id, shelf, bookid, userid, body, updatetime, time, "
                       "cateid, seq, deleted, changed_at, pushed_by) SELECT * FROM "
                       "json_to_recordset(?::json) AS r(id BIGINT, shelf TEXT, bookid BIGINT, userid "
                       "TEXT, body TEXT, updatetime BIGINT, time BIGINT, cateid BIGINT, seq BIGINT, "
                       "deleted INTEGER, changed_at BIGINT, pushed_by TEXT)")
                + kUpsertBill;
            values << dumpJsonText(list);
        } else if (steps.isEmpty()) {
            return;
        }
        QString sql;
        for (qsizetype i = 0; i < steps.size(); ++i)
            sql += (i == 0 ? QStringLiteral("WITH ") : QStringLiteral(", "))
                + QStringLiteral("w%1 AS (").arg(i) + steps[i] + QLatin1Char(')');
        std::vector<Sql::Part> parts { { sql + (sql.isEmpty() ? QString() : QStringLiteral(" ")) + last,
            values } };
        // After the departures' deletion: a statement changes a row once.
        if (!kept.empty())
            parts.push_back(
                { QStringLiteral("INSERT INTO sync_gone (shelf, id, seq, changed_at) SELECT * FROM "
                                 "json_to_recordset(?::json) AS r(shelf TEXT, id BIGINT, seq BIGINT, "
                                 "changed_at BIGINT)"),
                    { dumpJsonText(kept) } });
        if (thenCommit) {
            _db.message(parts, {}, true);
            return;
        }
        for (const Sql::Part &p : parts)
            _db.exec(p.sql, p.binds);
    }

    struct Written {
        QString shelf;
        qint64 bookId = -1;
        QString userId;
        QString body;
        qint64 updatetime = 0;
        qint64 time = 0;
        qint64 cateid = -1;
        qint64 seq = 0;
        bool deleted = false;
        QString pushedBy;
    };

    // Every departure touched is dropped, then those that stay are written.
    void flushGone()
    {
        std::map<QString, std::vector<qint64>> byShelf;
        std::vector<std::pair<const std::pair<QString, qint64> *, qint64>> kept;
        for (const auto &[key, seq] : _gone) {
            byShelf[key.first].push_back(key.second);
            if (seq)
                kept.emplace_back(&key, *seq);
        }
        for (const auto &[shelf, ids] : byShelf)
            forEachRun(ids.size(), [&, &shelf = shelf, &ids = ids](size_t at, size_t n) {
                QVariantList v { shelf };
                for (size_t i = at; i < at + n; ++i)
                    v << ids[i];
                _db.exec(QStringLiteral("DELETE FROM sync_gone WHERE shelf = ? AND id IN (") + placeholders(n)
                        + QLatin1Char(')'),
                    v);
            });
        forEachRun(kept.size(), [&](size_t at, size_t n) {
            QVariantList v;
            for (size_t i = at; i < at + n; ++i)
                v << kept[i].first->first << kept[i].first->second << kept[i].second << _now;
            _db.exec(QStringLiteral("INSERT INTO sync_gone (shelf, id, seq, changed_at) VALUES ")
                    + rowPlaceholders(4, n),
                v);
        });
        _gone.clear();
    }

    void notePushed(const QString &pushedBy, qint64 seq)
    {
        if (!pushedBy.isEmpty())
            _pushedUpTo = std::max(_pushedUpTo, seq);
    }

    Sql &_db;
    qint64 _now;
    qint64 _pushedUpTo = 0;
    std::map<qint64, std::optional<Stored>> _stored; // as read
    std::map<qint64, QString> _bodies; // of the live rows read
    std::map<qint64, Written> _rows;
    std::map<qint64, Stored> _deletes; // stored bills deleted, not otherwise written
    std::map<qint64, qint64> _deleteSeq;
    std::map<std::pair<QString, qint64>, std::optional<qint64>> _gone; // none: dropped
};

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
    // pushed meanwhile; those come with the next run. The device's own
    // pushes it answers up to the last it made before the run, also past
    // that number: on PostgreSQL the number stays below another device's
    // open write, and a pull right after a push would miss what the device
    // has just pushed. The times answered stay at the run's number, so the
    // open write is not stepped over (the next run brings it) and no other
    // device's change past them is answered. The sign carries both:
    // "number" or "number:reach".
    qint64 snap = 0;
    qint64 reach = 0;
    if (cursor.pageSign) {
        const QStringList parts = cursor.pageSign->split(QLatin1Char(':'));
        const std::optional<qint64> s = fieldInt(parts.front());
        const std::optional<qint64> r = parts.size() == 2 ? fieldInt(parts.back()) : s;
        if (parts.size() > 2 || !s || !r || *s < 0 || *r < *s)
            return ShelfReply::error(400, QStringLiteral("pagesign"));
        snap = *s;
        reach = *r;
    } else {
        snap = currentChange(db);
        reach = snap;
        if (!cursor.tokenDigest.isEmpty())
            if (const std::optional<Row> r
                = db.one(QStringLiteral("SELECT seq FROM sync_push_mark WHERE token_digest = ?"),
                    { cursor.tokenDigest }))
                reach = std::max(reach, r->value(QStringLiteral("seq")).toLongLong());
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
    const QString readableList = placeholders(size_t(readable.size()));
    // SQLite hands a blob over as its bytes; text it would turn into UTF-16
    // first, and the answer back into UTF-8.
    const QString bodyColumn = db.postgres() ? QStringLiteral("body") : QStringLiteral("CAST(body AS BLOB)");
    QByteArray changes = "[";
    qint64 changeCount = 0;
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
        if (from >= reach) {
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
        // Departures first, from their own index (few, and no text), then
        // the book's rows from theirs, merged by change number as they come:
        // a single statement over the union had the database sort every
        // row's text for each page. A departure is only for those who
        // cannot follow the bill: when it now lives in a book the caller
        // reads (moved there, merged into it), that book gives its copy or
        // its deletion, and a departure answered beside it would make the
        // device drop the bill it has just taken.
        struct Departure {
            qint64 seq;
            qint64 id;
        };
        std::vector<Departure> gone;
        QVariantList goneValues { shelf.key, from, snap };
        goneValues << readable << room + 1;
        db.each(QStringLiteral(
                    "SELECT g.seq, g.id FROM sync_gone g WHERE g.shelf = ? AND g.seq > ? AND g.seq <= ? "
                    "AND NOT EXISTS (SELECT 1 FROM sync_bill s WHERE s.id = g.id AND s.shelf IN (")
                + readableList + QStringLiteral(")) ORDER BY g.seq LIMIT ?"),
            goneValues, [&](const QSqlQuery &r) {
                gone.push_back(Departure { r.value(0).toLongLong(), r.value(1).toLongLong() });
            });
        int got = 0;
        qint64 lastSeq = from;
        size_t nextGone = 0;
        // Rows past the page only say that there is more.
        auto departuresBefore = [&](qint64 seq) {
            for (; nextGone < gone.size() && gone[nextGone].seq < seq; ++nextGone)
                if (++got <= room) {
                    lastSeq = gone[nextGone].seq;
                    deletes.push_back(gone[nextGone].id);
                }
        };
        db.each(QStringLiteral("SELECT seq, id, deleted, ") + bodyColumn
                + QStringLiteral(" FROM sync_bill WHERE shelf = ? AND seq > ? AND seq <= ? AND (seq <= ? OR "
                                 "pushed_by = ?) ORDER BY seq LIMIT ?"),
            { shelf.key, from, reach, snap, cursor.tokenDigest, room + 1 }, [&](const QSqlQuery &r) {
                const qint64 seq = r.value(0).toLongLong();
                departuresBefore(seq);
                if (++got > room)
                    return;
                lastSeq = seq;
                if (r.value(2).toInt() != 0) {
                    deletes.push_back(r.value(1).toLongLong());
                    return;
                }
                // The stored text goes out as it is: it was written from a
                // bill object, so reading and writing it again gives the same.
                const QVariant v = r.value(3);
                const QByteArray body
                    = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
                if (!body.startsWith('{'))
                    return;
                changes += changes.size() > 1 ? "," : "";
                changes += body;
                ++changeCount;
            });
        departuresBefore(std::numeric_limits<qint64>::max());
        const int taken = std::min(got, room);
        room -= taken;
        if (got > taken) {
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
    changes += ']';
    const qint64 count = changeCount + qint64(deletes.size());
    Json page { { "deletes", idArray(deletes) }, { "bookid", nextBook }, { "pageoffset", nextOffset },
        { "hasmore", more ? 1 : 0 },
        { "pagesign",
            reach > snap ? std::to_string(snap) + ':' + std::to_string(reach) : std::to_string(snap) },
        { "count", count } };
    if (!cursor.tokenDigest.isEmpty() && db.store()) {
        // What the device has is what it asks from: its times are stored only
        // once the pages they cover are in its tables. What this page answers
        // it may never get (a lost answer, a device killed before writing it),
        // so it counts from the device's next pull on. Claims beyond the
        // change number now are taken as now.
        // Only the caller's books: the times are the caller's text.
        Json marks = Json::object();
        for (const Shelf &shelf : shelves)
            if (const qint64 last = lastOf(shelf.bookId); last > 0)
                marks[timeKeyOf(shelf.bookId)] = std::min(last, snap);
        // The pull reads; the marks are written once its transaction ended.
        db.atEnd([store = db.store(), token = cursor.tokenDigest, marks = std::move(marks), nowSeconds] {
            try {
                store->transaction(
                    Store::Kind::Write, [&](Sql &w) { notePulled(w, token, marks, nowSeconds); });
            } catch (const std::exception &e) {
                qWarning("pull marks not kept: %s", e.what());
            }
        });
    }
    page["lasttimes"] = std::move(lastOut);
    ShelfReply reply = ShelfReply::ok(std::move(page));
    reply.dataText.emplace_back("changes", std::move(changes));
    return reply;
}

namespace {

// The amounts of an extra are numbers when present: the app's reader takes
// text there as 0, which would store what the device never meant.
bool extraAmountsAreNumbers(const Json &bill)
{
    const Json extra = BillWrites::extraOf(bill);
    auto numberOrNone = [](const Json &v, const char *key) {
        const auto it = v.find(key);
        return it == v.end() || it->is_null() || it->is_number();
    };
    for (const char *key : { "transfee", "refundv", "baoxiaov" })
        if (!numberOrNone(extra, key))
            return false;
    const auto curr = extra.find("curr");
    if (curr != extra.end() && curr->is_object())
        for (const char *key : { "sv", "tv", "bv" })
            if (!numberOrNone(*curr, key))
                return false;
    return true;
}

// The pushed bill when it reads as the app's own bill with every amount in
// range; anything else is never stored.
bool readsAsBill(const Json &pushed)
{
    if (!pushed.is_object() || !pushed.contains("id") || !pushed["id"].is_number_integer()
        || !pushed.contains("bookid") || !pushed["bookid"].is_number_integer()
        || !extraAmountsAreNumbers(pushed))
        return false;
    try {
        const std::optional<Bill> bill = Bill::fromJson(pushed);
        return bill && AmountRule::billInRange(*bill);
    } catch (const std::exception &) {
        return false;
    }
}

// The user of a live token, in a statement that reads the token's row
// itself (values: the digest, the time now).
const QString kLiveTokenUser
    = QStringLiteral("(SELECT user_id FROM tokens WHERE token_digest = ? AND expires_at > ?)");

// The change number of each book the device last pulled up to.
class PullMarks {
public:
    PullMarks(Sql &db, const QString &tokenDigest)
        : _db(db)
        , _token(tokenDigest)
    {
    }
    qint64 of(qint64 bookId)
    {
        const auto known = _marks.find(bookId);
        if (known != _marks.end())
            return known->second;
        if (_all)
            return 0;
        const std::optional<Row> r
            = _db.one(QStringLiteral("SELECT seq FROM sync_pull_mark WHERE token_digest = ? AND bookid = ?"),
                { _token, bookId });
        return _marks[bookId] = r ? r->value(QStringLiteral("seq")).toLongLong() : 0;
    }
    // The device's marks, read beforehand: once all are known, a book
    // without one has none.
    void know(qint64 bookId, qint64 seq) { _marks[bookId] = seq; }
    void allKnown() { _all = true; }

private:
    Sql &_db;
    QString _token;
    std::map<qint64, qint64> _marks;
    bool _all = false;
};

} // namespace

ShelfReply pushBills(Sql &db, const QString &knownUserId, const Json &changed,
    const std::vector<qint64> &deleted, qint64 nowSeconds, const QString &tokenDigest, bool endsTransaction,
    const TokenToRead *token)
{
    QString userId = knownUserId;
    // The token is read before anything else is decided or answered.
    const auto readTokenAlone = [&] {
        const std::optional<Row> r
            = db.one(QStringLiteral(
                         "SELECT user_id, expires_at FROM tokens WHERE token_digest = ? AND expires_at > ?"),
                { token->digest, token->nowSeconds });
        const std::optional<QString> user = token->take(r
                ? std::optional<std::pair<QString, qint64>>({ r->value(QStringLiteral("user_id")).toString(),
                    r->value(QStringLiteral("expires_at")).toLongLong() })
                : std::nullopt);
        if (user)
            userId = *user;
        return user.has_value();
    };
    if (!changed.is_array()) {
        if (token && !readTokenAlone())
            return ShelfReply::error(kStopped, QString());
        return ShelfReply::error(400, QStringLiteral("changelist"));
    }
    // A malformed bill is refused alone: the others of the push still go.
    std::vector<const Json *> readable;
    for (const Json &bill : changed)
        if (readsAsBill(bill))
            readable.push_back(&bill);

    std::vector<qint64> ids(deleted);
    for (const Json *bill : readable)
        ids.push_back((*bill)["id"].get<qint64>());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The bills are locked before they are read, so two pushes of one bill
    // (two devices, two members, or two users' devices that made the same
    // id) never both decide on what they read. SQLite's writers take turns
    // (the counter locks first); on PostgreSQL each id is locked, in
    // ascending order so two pushes never wait for each other both ways.
    // A move takes two numbers.
    ChangeNumbers numbers(db, qint64(2 * readable.size() + deleted.size()));
    PushWrites writes(db, nowSeconds);
    PullMarks marks(db, tokenDigest);
    // PostgreSQL: the user's books, read with the locks.
    std::optional<std::set<qint64>> memberOf;
    std::optional<std::pair<QString, qint64>> tokenRow;
    if (db.postgres() && !ids.empty()) {
        // One round trip for BEGIN, the locks and then, once they are held
        // (a statement of its own, so it reads what committed before them),
        // the numbers, the stored rows, the user's books, the device's
        // marks and, when still to be read, its token (whose user the books
        // are read for).
        memberOf.emplace();
        writes.expect(ids);
        numbers.reserveBy([&](const QString &sequence, qint64 count) {
            std::vector<qint64> got;
            const QString id = idArrayValue(ids);
            QVariantList values { count, id };
            if (token)
                values << token->digest << token->nowSeconds;
            else
                values << userId;
            values << tokenDigest;
            if (token)
                values << token->digest << token->nowSeconds;
            db.message(
                { { QStringLiteral("SELECT count(pg_advisory_xact_lock(x)) FROM (SELECT x FROM "
                                   "unnest(?::bigint[]) AS x ORDER BY x OFFSET 0) AS ascending"),
                      { id } },
                    { QStringLiteral("SELECT 0 AS kind, nextval('") + sequence
                            + QStringLiteral(
                                "') AS n, NULL::bigint, NULL::text, NULL::text, NULL::bigint, "
                                "NULL::integer, NULL::bigint, NULL::bigint, NULL::text, "
                                "NULL::text FROM generate_series(1, ?) UNION ALL SELECT 1, NULL, ")
                            + PushWrites::kStoredColumns
                            + QStringLiteral(
                                " FROM sync_bill WHERE id = ANY(?::bigint[]) UNION ALL SELECT 2, m.bookid, "
                                "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM book_member m "
                                "JOIN book b ON b.bookid = m.bookid WHERE m.userid = ")
                            + (token ? kLiveTokenUser : QStringLiteral("?"))
                            + QStringLiteral(
                                " AND b.deleted = 0 UNION ALL SELECT 3, bookid, seq, NULL, NULL, NULL, NULL, "
                                "NULL, NULL, NULL, NULL FROM sync_pull_mark WHERE token_digest = ?")
                            + (token ? QStringLiteral(" UNION ALL SELECT 4, expires_at, NULL, user_id, NULL, "
                                                      "NULL, NULL, NULL, NULL, NULL, NULL FROM tokens WHERE "
                                                      "token_digest = ? AND expires_at > ?")
                                     : QString()),
                        values } },
                [&](const MessageRow &q) {
                    switch (q.value(0).toInt()) {
                    case 0:
                        got.push_back(q.value(1).toLongLong());
                        break;
                    case 1:
                        writes.take(q, 2);
                        break;
                    case 2:
                        memberOf->insert(q.value(1).toLongLong());
                        break;
                    case 3:
                        marks.know(q.value(1).toLongLong(), q.value(2).toLongLong());
                        break;
                    default:
                        tokenRow.emplace(q.value(3).toString(), q.value(1).toLongLong());
                    }
                });
            return got;
        });
        marks.allKnown();
        if (token) {
            const std::optional<QString> user = token->take(tokenRow);
            if (!user)
                return ShelfReply::error(kStopped, QString());
            userId = *user;
        }
    } else {
        if (token && !readTokenAlone())
            return ShelfReply::error(kStopped, QString());
        if (!ids.empty())
            numbers.reserve();
        writes.load(ids);
    }
    // Tombstones past their keeping time go with the first push of a day.
    if (qint64 was = lastPrune.load();
        nowSeconds - was > 24 * 3600 && lastPrune.compare_exchange_strong(was, nowSeconds))
        prune(db, nowSeconds);
    std::map<qint64, bool> usable;
    std::map<QString, bool> usableShelf;
    auto mayUseBookNow = [&](qint64 book) {
        if (!memberOf)
            return mayUseBook(db, book, userId);
        return book == -1 || memberOf->count(book) > 0;
    };
    auto mayUse = [&](const QString &shelf) {
        const auto known = usableShelf.find(shelf);
        if (known != usableShelf.end())
            return known->second;
        bool may = false;
        if (!memberOf)
            may = mayUseShelf(db, shelf, userId);
        else if (shelf.startsWith(QLatin1String("u:")))
            may = shelf.mid(2) == userId;
        else if (const std::optional<qint64> book = fieldInt(shelf.mid(2)))
            may = *book != -1 && memberOf->count(*book) > 0;
        return usableShelf[shelf] = may;
    };
    // Another member's bill is theirs to change: the stored copy goes out
    // again, later than the refused change, so the device takes it back.
    auto giveBack = [&](qint64 id, const Stored &old) {
        std::optional<Json> body = writes.bodyOf(id);
        if (!body || !body->is_object())
            return;
        (*body)["updatetime"] = std::max(old.updatetime + 1, nowSeconds);
        writes.write(numbers, id, old.shelf, old.bookId, old.userId, *body, false);
    };
    std::vector<qint64> newIds, updateIds, delIds, confIds;
    for (const Json *bill : readable) {
        const Json &pushed = *bill;
        const qint64 id = pushed["id"].get<qint64>();
        const qint64 book = pushed["bookid"].get<qint64>();
        // A book the user is not a member of: nothing is stored or answered.
        const auto known = usable.find(book);
        if (!(known != usable.end() ? known->second : (usable[book] = mayUseBookNow(book))))
            continue;
        const std::optional<Stored> old = writes.current(id);
        if (old && !mayUse(old->shelf)) {
            confIds.push_back(id); // another user's id: the device gives its bill a new one
            continue;
        }
        // Only a bill's creator changes it, whatever book it is pushed to.
        if (old && old->userId != userId) {
            if (!old->deleted)
                giveBack(id, *old);
            continue;
        }
        // The latest edit wins: a copy older than the stored one is not
        // stored, so its device pulls the newer one and drops its own.
        if (old && !old->deleted && old->updatetime > intOr(pushed, "updatetime", 0))
            continue;
        Json body = pushed;
        body["status"] = 1;
        body["userid"] = toStd(userId);
        if (old && !old->deleted)
            writes.undoBalance(id);
        writes.write(numbers, id, shelfOf(book, userId), book, userId, body, false, tokenDigest);
        BillWrites::applyBalance(db, body, 1);
        (old && !old->deleted ? updateIds : newIds).push_back(id);
    }
    for (qint64 id : deleted) {
        const std::optional<Stored> old = writes.current(id);
        // Gone already, or not the user's to delete: the device forgets it,
        // the server keeps what it has.
        if (old && !old->deleted && mayUse(old->shelf)) {
            if (old->userId != userId) {
                giveBack(id, *old);
            } else if (!tokenDigest.isEmpty() && old->pushedBy != tokenDigest
                && old->seq > marks.of(old->bookId)) {
                // Changed since this device last pulled the book: a deletion
                // that never saw that change does not remove it, and is not
                // answered, so the device keeps it pending. Its next run pulls
                // before it pushes deletions and weighs the deletion against
                // the copy by their edit times. Answered, the device would
                // drop its row and count on the pull bringing the bill back,
                // which it does not when the device is past that change
                // already (a new sign-in's token has no marks, a resumed pull
                // has the rest of the book from where it stopped).
                continue;
            } else {
                writes.undoBalance(id);
                writes.remove(numbers, id, tokenDigest);
            }
        }
        delIds.push_back(id);
    }
    const qint64 pushedUpTo = writes.pushedUpTo();
    // The device's next pull brings this push, committed with it, even while
    // the run's mark stays below another device's open write.
    std::optional<PushWrites::Also> mark;
    if (!tokenDigest.isEmpty() && pushedUpTo > 0)
        mark = PushWrites::Also {
            QStringLiteral("INSERT INTO sync_push_mark (token_digest, seq, changed_at) VALUES (?, ?, ?) "
                           "ON CONFLICT (token_digest) DO UPDATE SET seq = CASE WHEN excluded.seq > "
                           "sync_push_mark.seq THEN excluded.seq ELSE sync_push_mark.seq END, "
                           "changed_at = excluded.changed_at"),
            { tokenDigest, pushedUpTo, nowSeconds }
        };
    writes.flush(mark, endsTransaction);
    Json set { { "new_ids", idArray(newIds) }, { "update_ids", idArray(updateIds) },
        { "del_ids", idArray(delIds) }, { "conf_ids", idArray(confIds) }, { "has_failed", false } };
    return ShelfReply::ok(Json { { "sync_result", Json { { "bill", std::move(set) } } } });
}

void notePulled(Sql &db, const QString &tokenDigest, const Json &lastTimes, qint64 nowSeconds)
{
    if (tokenDigest.isEmpty() || !lastTimes.is_object())
        return;
    for (const auto &[key, value] : lastTimes.items()) {
        if (key == "-1" || !value.is_number_integer())
            continue;
        const qint64 book = key == "book-1" ? -1 : QString::fromStdString(key).toLongLong();
        db.exec(
            QStringLiteral("INSERT INTO sync_pull_mark (token_digest, bookid, seq, changed_at) VALUES (?, ?, "
                           "?, ?) ON CONFLICT (token_digest, bookid) DO UPDATE SET seq = CASE WHEN "
                           "excluded.seq > sync_pull_mark.seq THEN excluded.seq ELSE sync_pull_mark.seq "
                           "END, changed_at = excluded.changed_at"),
            { tokenDigest, book, value.get<qint64>(), nowSeconds });
    }
}

void touchBill(
    Sql &db, qint64 billId, const QString &shelf, const Json &body, bool deleted, qint64 nowSeconds)
{
    PushWrites writes(db, nowSeconds);
    const std::optional<Stored> old = writes.current(billId);
    ChangeNumbers numbers(db);
    writes.write(numbers, billId, shelf, intOr(body, "bookid", -1),
        old ? old->userId : fromStd(body.value("userid", std::string())), body, deleted);
    writes.flush();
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
    db.exec(QStringLiteral("DELETE FROM sync_pull_mark WHERE changed_at < ?"), { before });
    db.exec(QStringLiteral("DELETE FROM sync_push_mark WHERE changed_at < ?"), { before });
    db.exec(QStringLiteral("DELETE FROM tag WHERE deleted = 1 AND stamp_ms < ?"), { before * 1000 });
}

} // namespace SyncStore
