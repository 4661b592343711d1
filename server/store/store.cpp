#include "store/store.h"

#include "store/migrations.h"
#include "util/server_log.h"

#include <QAtomicInteger>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_map>

// The prepared statements of one connection, by their text. Texts come
// from the code, so there are few; a bound keeps a statement built from a
// varying list of placeholders from growing it without end.
struct StatementCache {
    static constexpr size_t kMost = 256;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> queries;
    int inUse = 0; // statements running now: none is dropped under them
    // PostgreSQL: the names of the statements Sql::message prepared, by text.
    std::unordered_map<QString, QByteArray> named;
};

namespace {
// Connection names this thread opened; removed when the thread ends, which
// for the HTTP workers is when the server stops.
struct ThreadConnections {
    QStringList names;
    std::unordered_map<QString, std::unique_ptr<StatementCache>> caches;
    // Connections given up (the database dropped them) are renamed past
    // rather than removed while a copy of them may still be held.
    std::unordered_map<QString, int> generation;
    std::vector<std::unique_ptr<StatementCache>> retired;

    void close(const QString &name)
    {
        caches.erase(name); // its queries go before their connection
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    ~ThreadConnections()
    {
        retired.clear();
        for (const QString &n : names)
            close(n);
    }
};
thread_local ThreadConnections threadConnections;

QAtomicInteger<int> storeCount;

// SQLite's page cache per connection, and the memory of all together.
constexpr int kPageCacheKib = 512;
constexpr qint64 kSqliteHeapBytes = 32LL * 1024 * 1024;

// Pages in SQLite's log past which a writer checkpoints itself after all.
constexpr int kCheckpointBehindPages = 20000;
// The least time between two checkpoints, so a busy server does not wait
// for the disk after every write.
constexpr auto kCheckpointEvery = std::chrono::milliseconds(500);

// The advisory lock a server holds on its PostgreSQL database, in the
// two-key space, apart from the one-key locks requests take on ids.
constexpr int kOneServerLock[2] = { 0x646f76, 0x616e65 }; // "dovane"
// Every commit that wrote holds this one shared; a server that has just
// taken the one-server lock takes it alone once, and so waits out the
// commits of a server that held the database before it.
constexpr int kCommitFence[2] = { 0x646f76, 0x636f6d }; // "dov" "com"
// The class of the key each lock session holds besides the one-server lock,
// its own (the second half random), as long as it holds that lock: a commit
// proves its server still holds the database by finding that key held.
constexpr int kHolderKeyClass = 0x646f68; // "doh"
// What a commit refused by the fence says (in the database's error).
constexpr const char *kLockLost = "this server no longer holds its database lock";

// A null text is an empty one; only an empty QVariant binds NULL.
QVariant bindable(const QVariant &v)
{
    return v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v;
}

[[noreturn]] void failed(const char *step, const QSqlQuery &q, const QString &sql)
{
    throw StoreError((QString::fromLatin1(step) + ": " + q.lastError().text() + " in " + sql).toStdString());
}

QSqlQuery runOnce(QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // PostgreSQL prepares only queries and row changes, not schema statements.
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            failed("exec", q, sql);
        return q;
    }
    if (!q.prepare(sql))
        failed("prepare", q, sql);
    for (const QVariant &v : binds)
        q.addBindValue(bindable(v));
    if (!q.exec())
        failed("exec", q, sql);
    return q;
}

// The commit of a write on PostgreSQL, in one round trip: it fails unless
// this server's lock session still holds its key `holderKey` (so the
// one-server lock) when it runs. The fence is taken before the look and kept
// to the end of the commit. Two lock operations: reading pg_locks instead
// cost a millisecond a commit under load.
QString fenceCheck(int holderKey)
{
    return QStringLiteral("SELECT CAST(CASE WHEN pg_try_advisory_xact_lock_shared(%1, f.holder) THEN '%2' "
                          "ELSE '1' END AS INTEGER) FROM (SELECT pg_advisory_xact_lock_shared(%3, %4), %5 AS "
                          "holder OFFSET 0) f")
        .arg(kHolderKeyClass)
        .arg(QLatin1String(kLockLost))
        .arg(kCommitFence[0])
        .arg(kCommitFence[1])
        .arg(holderKey);
}

QString fencedCommit(int holderKey)
{
    return fenceCheck(holderKey) + QStringLiteral("; COMMIT");
}

void plainExec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw StoreError(("exec: " + q.lastError().text() + " in " + sql).toStdString());
}
} // namespace

namespace {
// "?" placeholders as PostgreSQL numbers them ("$1" ...); quoted text is
// left as it is.
QString numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += ch;
    }
    return out;
}
} // namespace

QVariant MessageRow::value(int column) const
{
    const auto *r = static_cast<const PGresult *>(result);
    if (PQgetisnull(r, row, column))
        return QVariant();
    return QString::fromUtf8(PQgetvalue(r, row, column), PQgetlength(r, row, column));
}

void Sql::message(
    const std::vector<Part> &parts, const std::function<void(const MessageRow &)> &row, bool thenCommit)
{
    if (!_postgres || !_store || !_cache || !_atEnd || _commitSent)
        throw StoreError("a message of statements runs only inside a PostgreSQL transaction");
    const QVariant handle = _db.driver()->handle();
    // The driver hands out its libpq connection ("PGconn*", named "pg_conn*" by Qt 6.4).
    PGconn *conn = handle.isValid()
            && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)
        ? *static_cast<PGconn *const *>(handle.data())
        : nullptr;
    // What the driver left unread of its last statement (the end of rows it
    // read one at a time) goes first, as the driver itself does.
    if (conn)
        while (PGresult *left = PQgetResult(conn))
            PQclear(left);
    if (!conn || PQpipelineStatus(conn) != PQ_PIPELINE_OFF || !PQenterPipelineMode(conn))
        throw StoreError("no PostgreSQL connection to send a message on");
    // Each statement goes as its own query with its values bound, all in
    // one pipeline: one round trip, and every result is looked at.
    struct Sent {
        QString sql;
        bool rows = false;
        bool prepare = false; // of the statement that follows
    };
    std::vector<Sent> sent;
    bool ok = true;
    const auto send = [&](const QString &sql, const QVariantList &binds, bool rows) {
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
        texts.reserve(size_t(binds.size()));
        for (const QVariant &b : binds) {
            const QVariant v = bindable(b);
            if (!v.isValid() || v.isNull()) {
                texts.emplace_back();
                values.push_back(nullptr);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Bool:
                texts.push_back(v.toBool() ? "t" : "f");
                break;
            case QMetaType::Double:
                texts.push_back(QByteArray::number(v.toDouble(), 'g', 17));
                break;
            default:
                texts.push_back(v.toString().toUtf8());
            }
            values.push_back(texts.back().constData());
        }
        const QByteArray text = numberedPlaceholders(sql).toUtf8();
        if (binds.isEmpty()) {
            ok = ok && PQsendQueryParams(conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            sent.push_back(Sent { sql, rows, false });
            return;
        }
        // Prepared once per connection, as the driver's own statements are.
        auto [named, fresh] = _cache->named.try_emplace(sql);
        if (fresh) {
            named->second = "dovane_p" + QByteArray::number(qulonglong(_cache->named.size()));
            ok = ok
                && PQsendPrepare(
                    conn, named->second.constData(), text.constData(), int(values.size()), nullptr);
            sent.push_back(Sent { sql, false, true });
        }
        ok = ok
            && PQsendQueryPrepared(
                conn, named->second.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
        sent.push_back(Sent { sql, rows, false });
    };
    if (_beginPending)
        send(QStringLiteral("BEGIN"), {}, false);
    for (size_t i = 0; i < parts.size(); ++i)
        send(parts[i].sql, parts[i].binds, !thenCommit && i + 1 == parts.size());
    if (thenCommit) {
        for (const QString &step : _store->commitSteps(true))
            send(step, {}, false);
        _commitSent = true;
        _wrote = true;
    }
    ok = ok && PQpipelineSync(conn);
    _beginPending = false;
    QString error;
    for (const Sent &s : sent) {
        // A query's results, then a null.
        bool prepared = false;
        while (PGresult *r = PQgetResult(conn)) {
            const ExecStatusType status = PQresultStatus(r);
            prepared = prepared || status == PGRES_COMMAND_OK;
            // Rows may come one a result, should the driver have asked for
            // that mode last.
            const bool rows = status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
            if (rows && s.rows && row && error.isEmpty()) {
                for (int i = 0, n = PQntuples(r); i < n; ++i)
                    row(MessageRow { r, i });
            } else if (!rows && status != PGRES_COMMAND_OK && error.isEmpty()) {
                error = status == PGRES_PIPELINE_ABORTED
                    ? QStringLiteral("aborted")
                    : QString::fromUtf8(PQresultErrorMessage(r)).trimmed() + QStringLiteral(" in ") + s.sql;
            }
            PQclear(r);
        }
        // Prepared again next time when it was not.
        if (s.prepare && !prepared)
            _cache->named.erase(s.sql);
    }
    // The pipeline's end, then out of pipeline mode.
    for (int i = 0; i < 4; ++i) {
        PGresult *r = PQgetResult(conn);
        if (!r)
            continue;
        const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (synced)
            break;
    }
    PQexitPipelineMode(conn);
    if (!ok && error.isEmpty())
        error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (!error.isEmpty())
        throw StoreError(("exec: " + error).toStdString());
}

template<class Use> void Sql::run(const QString &sql, const QVariantList &binds, Use &&use)
{
    if (_commitSent)
        throw StoreError("a statement after its transaction's commit: " + sql.toStdString());
    if (_beginPending) {
        plainExec(_db, QStringLiteral("BEGIN"));
        _beginPending = false;
    }
    if (!_postgres || !_store || _atEnd) {
        runOn(sql, binds, use);
        return;
    }
    // A statement of its own on a connection the database dropped (it
    // restarted): once more on a new connection.
    try {
        runOn(sql, binds, use);
    } catch (const StoreError &) {
        if (Store::alive(_db))
            throw;
        _store->dropConnection();
        const Store::Connection c = _store->connection();
        _db = c.db;
        _cache = c.cache;
        runOn(sql, binds, use);
    }
}

template<class Use> void Sql::runOn(const QString &sql, const QVariantList &binds, Use &&use)
{
    if (binds.isEmpty() || !_cache) {
        QSqlQuery q = runOnce(_db, sql, binds);
        use(q);
        return;
    }
    auto it = _cache->queries.find(sql);
    if (it == _cache->queries.end()) {
        if (_cache->queries.size() >= StatementCache::kMost && _cache->inUse == 0)
            _cache->queries.clear();
        auto q = std::make_unique<QSqlQuery>(_db);
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            failed("prepare", *q, sql);
        it = _cache->queries.emplace(sql, std::move(q)).first;
    }
    QSqlQuery &q = *it->second;
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, bindable(binds[i]));
    if (!q.exec()) {
        const QString error = q.lastError().text();
        // Prepared again next time, in case what it was prepared on changed.
        if (_cache->inUse == 0)
            _cache->queries.erase(it);
        throw StoreError(("exec: " + error + " in " + sql).toStdString());
    }
    // Reset when done, so no finished statement holds a read open.
    struct Done {
        QSqlQuery &q;
        int &inUse;
        ~Done()
        {
            q.finish();
            --inUse;
        }
    } done { q, ++_cache->inUse };
    use(q);
}

std::vector<Row> Sql::select(const QString &sql, const QVariantList &binds)
{
    std::vector<Row> rows;
    run(sql, binds, [&](QSqlQuery &q) {
        const QSqlRecord rec = q.record();
        while (q.next()) {
            Row r;
            for (int i = 0; i < rec.count(); ++i)
                r.insert(rec.fieldName(i), q.value(i));
            rows.push_back(std::move(r));
        }
    });
    return rows;
}

void Sql::each(
    const QString &sql, const QVariantList &binds, const std::function<void(const QSqlQuery &)> &row)
{
    run(sql, binds, [&](QSqlQuery &q) {
        while (q.next())
            row(q);
    });
}

std::optional<Row> Sql::one(const QString &sql, const QVariantList &binds)
{
    std::vector<Row> rows = select(sql, binds);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

int Sql::exec(const QString &sql, const QVariantList &binds)
{
    // A write of its own commits as a transaction's do: only while this
    // server holds its PostgreSQL database; on SQLite in its turn for the
    // write lock, never in SQLite's busy handler while a writer holds it.
    if (_store && !_atEnd) {
        int changed = 0;
        _store->transaction(Store::Kind::Write, [&](Sql &t) { changed = t.exec(sql, binds); });
        return changed;
    }
    _wrote = true;
    int changed = 0;
    run(sql, binds, [&](QSqlQuery &q) { changed = q.numRowsAffected(); });
    return changed;
}

qint64 Sql::nextIds(const QString &counter, qint64 first, qint64 count)
{
    if (count < 1)
        throw StoreError("no ids asked for");
    // A counter first used after a restore starts past the ids handed out
    // between the backup and the restore (the gap a backup notes).
    exec(QStringLiteral("INSERT INTO id_counters (name, value) SELECT ?, ? + COALESCE((SELECT value FROM "
                        "id_counters WHERE name = '%1'), 0) WHERE true ON CONFLICT (name) DO NOTHING")
             .arg(QLatin1String(kRestoredIdGap)),
        { counter, first - 1 });
    exec(QStringLiteral("UPDATE id_counters SET value = value + ? WHERE name = ?"), { count, counter });
    const auto r = one(QStringLiteral("SELECT value FROM id_counters WHERE name = ?"), { counter });
    if (!r)
        throw StoreError("counter vanished");
    return r->value(QStringLiteral("value")).toLongLong() - count + 1;
}

void Sql::atEnd(std::function<void()> done)
{
    if (!_atEnd)
        throw StoreError("a step that waits for the end of its transaction ran outside one");
    _atEnd->push_back(std::move(done));
}

void OrderedSequence::learn(Sql &sql)
{
    // Before this process takes any: every number given out so far belongs
    // to a transaction that has ended.
    const std::optional<Row> r = sql.one(QStringLiteral("SELECT last_value, is_called FROM ") + _name, {});
    if (!r)
        throw StoreError("sequence without a row: " + _name.toStdString());
    const qint64 last = r->value(QStringLiteral("last_value")).toLongLong();
    _handedOut = r->value(QStringLiteral("is_called")).toBool() ? last : last - 1;
}

std::vector<qint64> OrderedSequence::take(
    Sql &sql, qint64 count, const QString &first, const QVariantList &firstValues)
{
    return takeBy(sql, [&] {
        std::vector<qint64> got;
        QVariantList values = firstValues;
        values << count;
        sql.each(QStringLiteral("SELECT nextval('") + _name + QStringLiteral("') FROM ")
                + (first.isEmpty() ? QString() : QStringLiteral("(") + first + QStringLiteral(") AS first, "))
                + QStringLiteral("generate_series(1, ?)"),
            values, [&got](const QSqlQuery &q) { got.push_back(q.value(0).toLongLong()); });
        return got;
    });
}

std::vector<qint64> OrderedSequence::takeBy(Sql &sql, const std::function<std::vector<qint64>()> &run)
{
    std::multiset<qint64>::iterator slot;
    {
        // Held below anything the sequence gives from now on, until the
        // numbers are known: the mark never passes them meanwhile.
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_handedOut)
            learn(sql);
        slot = _inFlight.insert(*_handedOut + 1);
    }
    auto release = [this](std::multiset<qint64>::iterator at) {
        std::lock_guard<std::mutex> lock(_mutex);
        _inFlight.erase(at);
    };
    std::vector<qint64> got;
    try {
        got = run();
    } catch (...) {
        release(slot);
        throw;
    }
    if (got.empty()) {
        release(slot);
        return got;
    }
    std::sort(got.begin(), got.end());
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _handedOut = std::max(*_handedOut, got.back());
        _inFlight.erase(slot);
        slot = _inFlight.insert(got.front());
    }
    try {
        sql.atEnd([release, slot] { release(slot); });
    } catch (...) {
        release(slot);
        throw;
    }
    return got;
}

void OrderedSequence::relearn()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _handedOut.reset();
}

qint64 OrderedSequence::mark(Sql &sql)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_handedOut)
        learn(sql);
    return _inFlight.empty() ? *_handedOut : *_inFlight.begin() - 1;
}

// SQLite copies its log into the database file at checkpoints, which wait
// for the disk; run inside a commit (SQLite's default) one held every
// writer queued behind it for hundreds of milliseconds. Here they run on a
// thread of their own with its own connection, passively, never holding
// the writer's turn.
class Store::Checkpointer {
public:
    explicit Checkpointer(QString path)
        : _thread([this, path = std::move(path)] { run(path); })
    {
    }
    ~Checkpointer()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    void committed()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _pending = true;
        }
        _wake.notify_all();
    }

private:
    void run(const QString &path)
    {
        const QString name = QStringLiteral("dovane-checkpoint-%1").arg(quintptr(this));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
            if (db.open()) {
                std::unique_lock<std::mutex> lock(_mutex);
                while (!_stop) {
                    _wake.wait(lock, [this] { return _stop || _pending; });
                    if (_stop)
                        break;
                    _pending = false;
                    lock.unlock();
                    QSqlQuery q(db);
                    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
                        ServerLog::warn(QStringLiteral("checkpoint failed: %1").arg(q.lastError().text()));
                    q.finish();
                    lock.lock();
                    // Writes meanwhile wait for the next one.
                    _wake.wait_for(lock, kCheckpointEvery, [this] { return _stop; });
                }
            } else {
                ServerLog::warn(QStringLiteral("no checkpoints: %1").arg(db.lastError().text()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _pending = false;
    bool _stop = false;
    std::thread _thread; // last: starts once the rest is ready
};

// Holds the one-server lock on a connection of its own and watches it:
// the lock lives as long as that session, so a database restart ends it.
// The lock is then taken again; while it is not held (another server took
// it meanwhile) this server refuses writes and says why.
class Store::LockKeeper {
public:
    explicit LockKeeper(Store &store)
        : _store(store)
        , _thread([this] { run(); })
    {
    }
    ~LockKeeper()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    // Waits for the first try; true when it got the lock.
    bool firstTry()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _wake.wait(lock, [this] { return _tried; });
        return _why.isEmpty();
    }
    QString why() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _why;
    }
    // The key of the session that holds the one-server lock; 0 while none does.
    int holderKey() const { return _holderKey.load(); }
    // A commit found the lock gone: look now rather than at the next round.
    void recheck()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _recheck = true;
        }
        _wake.notify_all();
    }

private:
    bool stopping() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _stop;
    }

    // Once the one-server lock is held: waits until no other session holds
    // a holder key (one whose session ended and has not let go of all its
    // locks yet: its server's commits would still find the key), takes a
    // key of its own, and waits for the commits under way that found one
    // (they hold the fence). Then this server's commits may find its key.
    // 0 when the database failed meanwhile.
    int takeHolderKey(QSqlDatabase &db)
    {
        QSqlQuery q(db);
        for (;;) {
            if (!q.exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                       "classid = %1 AND objsubid = 2 AND database = (SELECT oid FROM "
                                       "pg_database WHERE datname = current_database()) AND pid <> "
                                       "pg_backend_pid()")
                            .arg(kHolderKeyClass))
                || !q.next())
                return 0;
            if (q.value(0).toInt() == 0)
                break;
            if (stopping())
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        int key = 0;
        // Never the key of a session before: its server's commits look for it.
        while (key == 0) {
            const int tried = int(QRandomGenerator::system()->bounded(1, std::numeric_limits<int>::max()));
            if (tried == _lastKey)
                continue;
            if (!q.exec(QStringLiteral("SELECT pg_try_advisory_lock(%1, %2)").arg(kHolderKeyClass).arg(tried))
                || !q.next())
                return 0;
            if (q.value(0).toBool())
                key = tried;
        }
        _lastKey = key;
        if (!q.exec(
                QStringLiteral("SELECT pg_advisory_lock(%1, %2)").arg(kCommitFence[0]).arg(kCommitFence[1]))
            || !q.exec(QStringLiteral("SELECT pg_advisory_unlock(%1, %2)")
                           .arg(kCommitFence[0])
                           .arg(kCommitFence[1])))
            return 0;
        return key;
    }

    void run()
    {
        const QString name = QStringLiteral("dovane-lock-%1").arg(quintptr(this));
        {
            QSqlDatabase db;
            bool held = false;
            std::unique_lock<std::mutex> lock(_mutex);
            while (!_stop) {
                lock.unlock();
                QString why;
                if (held && !Store::alive(db)) {
                    held = false;
                    _holderKey = 0;
                    ServerLog::warn(
                        QStringLiteral("the connection holding this server's database lock was lost; "
                                       "writes are refused until it is held again"));
                }
                if (!held) {
                    if (db.isValid())
                        db.close();
                    else
                        db = _store.openDatabase(name);
                    if (!db.open()) {
                        why = QStringLiteral("the database cannot be reached: %1").arg(db.lastError().text());
                    } else {
                        QSqlQuery q(db);
                        held = q.exec(QStringLiteral("SELECT pg_try_advisory_lock(%1, %2)")
                                          .arg(kOneServerLock[0])
                                          .arg(kOneServerLock[1]))
                            && q.next() && q.value(0).toBool();
                        if (!held)
                            why = QStringLiteral("another dovane-server is using this database");
                    }
                    int key = 0;
                    if (held) {
                        key = takeHolderKey(db);
                        held = key != 0;
                        if (!held)
                            why = QStringLiteral("the database cannot be reached: %1")
                                      .arg(db.lastError().text());
                    }
                    if (held) {
                        std::lock_guard<std::mutex> sequences(_store._sequencesMutex);
                        for (auto &[n, seq] : _store._sequences)
                            seq->relearn();
                        _holderKey = key;
                    }
                }
                lock.lock();
                if (why != _why) {
                    if (!why.isEmpty() && _tried)
                        ServerLog::warn(QStringLiteral("writes refused: %1").arg(why));
                    else if (why.isEmpty() && _tried)
                        ServerLog::info(
                            QStringLiteral("this server holds its database again; writes resume"));
                    _why = why;
                }
                _tried = true;
                _wake.notify_all();
                _wake.wait_for(
                    lock, std::chrono::milliseconds(held ? 250 : 500), [this] { return _stop || _recheck; });
                _recheck = false;
            }
            lock.unlock();
            const int key = _holderKey.exchange(0);
            if (held) {
                // The key first: it is never held without the lock.
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT pg_advisory_unlock(%1, %2)").arg(kHolderKeyClass).arg(key));
                q.exec(QStringLiteral("SELECT pg_advisory_unlock(%1, %2)")
                           .arg(kOneServerLock[0])
                           .arg(kOneServerLock[1]));
            }
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    Store &_store;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    bool _tried = false;
    bool _recheck = false;
    QString _why = QStringLiteral("not yet held");
    std::atomic<int> _holderKey { 0 };
    int _lastKey = 0; // the keeper's thread only
    std::thread _thread; // last: starts once the rest is ready
};

// The one write lock of SQLite, handed to waiting writers in their turn:
// a write that yields goes once no other write waits, or when others went
// ahead of it several times in a row, so a crowd's writes neither hold up
// devices' writes nor wait for ever.
class Store::WriterQueue {
public:
    void lock(Turn turn)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        const bool first = turn == Turn::First;
        ++(first ? _firstWaiting : _yieldsWaiting);
        std::condition_variable &wake = first ? _firstWake : _yieldsWake;
        wake.wait(lock, [&] { return !_held && (first ? !yieldsDue() : _firstWaiting == 0 || yieldsDue()); });
        --(first ? _firstWaiting : _yieldsWaiting);
        _held = true;
        _aheadOfYields = first && _yieldsWaiting > 0 ? _aheadOfYields + 1 : 0;
    }
    void unlock()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = false;
        if (_firstWaiting > 0 && !yieldsDue())
            _firstWake.notify_one();
        else if (_yieldsWaiting > 0)
            _yieldsWake.notify_one();
    }
    int waiting() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _firstWaiting + _yieldsWaiting;
    }

private:
    // Writes that went first while one that yields waited.
    static constexpr int kMostAhead = 4;
    bool yieldsDue() const { return _aheadOfYields >= kMostAhead && _yieldsWaiting > 0; }

    mutable std::mutex _mutex;
    std::condition_variable _firstWake;
    std::condition_variable _yieldsWake;
    bool _held = false;
    int _firstWaiting = 0;
    int _yieldsWaiting = 0;
    int _aheadOfYields = 0;
};

Store::Store(StoreOptions options)
    : _options(std::move(options))
    , _prefix(QStringLiteral("dovane-server-%1-").arg(storeCount.fetchAndAddOrdered(1)))
    , _sqliteWriter(std::make_unique<WriterQueue>())
{
}

int Store::writersWaiting() const
{
    return _sqliteWriter->waiting();
}

Store::~Store()
{
    _checkpointer.reset();
    // Lets go of the lock at once: closing alone frees it only when the
    // database has seen the connection end, after a server started next
    // may ask.
    _lockKeeper.reset();
    // Only this thread's connection can be closed here; the workers' went
    // with their threads.
    const QString base = _prefix + QString::number(quintptr(QThread::currentThreadId()));
    const QString name = base + QLatin1Char('.') + QString::number(threadConnections.generation[base]);
    if (threadConnections.names.removeAll(name) > 0)
        threadConnections.close(name);
}

QSqlDatabase Store::openDatabase(const QString &name) const
{
    QSqlDatabase db;
    if (postgres()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(_options.pgHost);
        db.setPort(_options.pgPort);
        db.setDatabaseName(_options.pgDatabase);
        db.setUserName(_options.pgUser);
        db.setPassword(_options.pgPassword);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(_options.sqlitePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    return db;
}

bool Store::alive(QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1"));
}

void Store::dropConnection()
{
    const QString base = _prefix + QString::number(quintptr(QThread::currentThreadId()));
    int &generation = threadConnections.generation[base];
    const QString name = base + QLatin1Char('.') + QString::number(generation);
    ++generation;
    if (auto it = threadConnections.caches.find(name); it != threadConnections.caches.end()) {
        if (it->second->inUse == 0)
            it->second->queries.clear();
        threadConnections.retired.push_back(std::move(it->second));
        threadConnections.caches.erase(it);
    }
    QSqlDatabase::database(name, false).close();
    ServerLog::warn(QStringLiteral("a database connection was lost; a new one is opened"));
}

void Store::closeThreadConnections()
{
    for (const QString &n : threadConnections.names)
        threadConnections.close(n);
    threadConnections.names.clear();
    // New names, should a copy of one closed still be held somewhere.
    for (auto &[base, generation] : threadConnections.generation)
        ++generation;
}

Store::Connection Store::connection()
{
    const QString base = _prefix + QString::number(quintptr(QThread::currentThreadId()));
    const QString name = base + QLatin1Char('.') + QString::number(threadConnections.generation[base]);
    if (const auto it = threadConnections.caches.find(name); it != threadConnections.caches.end())
        return Connection { QSqlDatabase::database(name, false), it->second.get() };
    QSqlDatabase db = openDatabase(name);
    threadConnections.names.append(name);
    StatementCache *cache
        = threadConnections.caches.emplace(name, std::make_unique<StatementCache>()).first->second.get();
    if (!db.open())
        throw StoreError(("open: " + db.lastError().text()).toStdString());
    if (!postgres()) {
        plainExec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        plainExec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        plainExec(db, QStringLiteral("PRAGMA foreign_keys=ON"));
        // Checkpoints run on the checkpointer's thread; this only bounds
        // the log should that thread fall far behind.
        plainExec(db, QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(kCheckpointBehindPages));
        // Every worker has a connection: at SQLite's 2 MB of pages each,
        // 64 of them kept 128 MB of what the system's file cache holds
        // anyway. A page of a pull reads well under this.
        plainExec(db, QStringLiteral("PRAGMA cache_size=-%1").arg(kPageCacheKib));
        // And all of them together, statements included: past this SQLite
        // reuses its pages rather than taking more (for the process).
        plainExec(db, QStringLiteral("PRAGMA soft_heap_limit=%1").arg(kSqliteHeapBytes));
    }
    return Connection { db, cache };
}

bool Store::open(QString *error)
{
    try {
        const Connection c = connection();
        if (postgres()) {
            // Change numbers are ordered by this process alone (OrderedSequence),
            // so a second server on the same database would break the order.
            _lockKeeper = std::make_unique<LockKeeper>(*this);
            if (!_lockKeeper->firstTry()) {
                const QString why = _lockKeeper->why();
                _lockKeeper.reset();
                throw StoreError(why.toStdString());
            }
        }
        Migrations::apply(*this);
        if (!postgres())
            _checkpointer = std::make_unique<Checkpointer>(_options.sqlitePath);
    } catch (const StoreError &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    ServerLog::info(QStringLiteral("storage ready (%1)").arg(_options.driver));
    return true;
}

Sql Store::plain()
{
    const Connection c = connection();
    return Sql(c.db, postgres(), c.cache, this);
}

QString Store::writesRefused() const
{
    return _lockKeeper ? _lockKeeper->why() : QString();
}

void Store::transaction(Kind kind, const std::function<void(Sql &)> &body, Turn turn)
{
    if (kind == Kind::Write && postgres()) {
        if (const QString why = writesRefused(); !why.isEmpty())
            throw StoreError(("writes refused: " + why).toStdString());
    }
    // On PostgreSQL a connection the database dropped (a restart) is
    // opened again and the transaction run once more, when it had written
    // nothing yet.
    for (int attempt = 0;; ++attempt) {
        const bool again = postgres() && attempt == 0;
        bool wrote = false;
        try {
            runTransaction(kind, body, turn, &wrote);
            return;
        } catch (const StoreError &) {
            if (!postgres())
                throw;
            Connection c = connection();
            if (alive(c.db))
                throw;
            dropConnection();
            if (!again || wrote)
                throw;
        }
    }
}

QStringList Store::commitSteps(bool writes) const
{
    if (!_lockKeeper || !writes)
        return { QStringLiteral("COMMIT") };
    return { fenceCheck(_lockKeeper->holderKey()), QStringLiteral("COMMIT") };
}

QString Store::commitText(bool writes) const
{
    // On PostgreSQL a write commits only while this server's lock session
    // still holds the one-server lock, proven inside the transaction: the
    // check and the commit go together, under the fence a server that takes
    // the lock next waits for.
    return _lockKeeper && writes ? fencedCommit(_lockKeeper->holderKey()) : QStringLiteral("COMMIT");
}

void Store::runTransaction(Kind kind, const std::function<void(Sql &)> &body, Turn turn, bool *wrote)
{
    const Connection c = connection();
    QSqlDatabase db = c.db;
    const bool immediate = kind == Kind::Write && !postgres();
    std::vector<std::function<void()>> ended;
    // Whatever waited for the end runs once it came, committed or not, and
    // after the write lock went to the next writer.
    struct AtEnd {
        std::vector<std::function<void()>> &steps;
        ~AtEnd()
        {
            for (const auto &step : steps)
                step();
        }
    } atEnd { ended };
    struct Writer {
        WriterQueue *queue;
        ~Writer()
        {
            if (queue)
                queue->unlock();
        }
    } writer { nullptr };
    if (immediate) {
        _sqliteWriter->lock(turn);
        writer.queue = _sqliteWriter.get();
    }
    Sql sql(db, postgres(), c.cache, this);
    // PostgreSQL: BEGIN goes with the first statement, one round trip less.
    if (postgres())
        sql._beginPending = true;
    else
        plainExec(db, immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    sql._atEnd = &ended;
    // A failed commit leaves the transaction to close; one the lock's loss
    // refused says so.
    const auto commitFailed = [&](const std::exception &e, bool fenced) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
        if (fenced) {
            _lockKeeper->recheck();
            if (std::string_view(e.what()).find(kLockLost) != std::string_view::npos)
                throw StoreError(std::string("writes refused: ") + kLockLost);
        }
    };
    try {
        body(sql);
    } catch (const StoreError &e) {
        // A commit sent with the last statement counts as one that may
        // have been made.
        *wrote = sql._wrote;
        if (sql._commitSent)
            commitFailed(e, _lockKeeper != nullptr);
        else if (!sql._beginPending) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        throw;
    } catch (...) {
        *wrote = sql._wrote;
        if (!sql._beginPending && !sql._commitSent) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        throw;
    }
    // A commit whose answer was lost may have been made: never run again.
    *wrote = true;
    // Nothing ran, or the commit went with the last statement.
    if (sql._beginPending || sql._commitSent)
        return;
    const bool fenced = _lockKeeper && (kind == Kind::Write || sql._wrote);
    try {
        // PostgreSQL: the fence and the commit in one round trip with each
        // result looked at; the driver hands back only the first result of
        // a text of several statements, and a refused commit would pass.
        if (fenced && postgres())
            sql.message({}, {}, true);
        else
            plainExec(db, commitText(fenced));
        if (immediate && _checkpointer)
            _checkpointer->committed();
    } catch (const StoreError &e) {
        commitFailed(e, fenced);
        throw;
    }
}

OrderedSequence &Store::sequence(const QString &name)
{
    std::lock_guard<std::mutex> lock(_sequencesMutex);
    std::unique_ptr<OrderedSequence> &s = _sequences[name];
    if (!s)
        s = std::make_unique<OrderedSequence>(name);
    return *s;
}
