#include "store/store.h"

#include "store/migrations.h"
#include "util/server_log.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <unordered_map>

// The prepared statements of one connection, by their text. Texts come
// from the code, so there are few; a bound keeps a statement built from a
// varying list of placeholders from growing it without end.
struct StatementCache {
    static constexpr size_t kMost = 256;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> queries;
    int inUse = 0; // statements running now: none is dropped under them
};

namespace {
// Connection names this thread opened; removed when the thread ends, which
// for the HTTP workers is when the server stops.
struct ThreadConnections {
    QStringList names;
    std::unordered_map<QString, std::unique_ptr<StatementCache>> caches;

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
        for (const QString &n : names)
            close(n);
    }
};
thread_local ThreadConnections threadConnections;

QAtomicInteger<int> storeCount;

// Pages in SQLite's log past which a writer checkpoints itself after all.
constexpr int kCheckpointBehindPages = 20000;
// The least time between two checkpoints, so a busy server does not wait
// for the disk after every write.
constexpr auto kCheckpointEvery = std::chrono::milliseconds(500);

// The advisory lock a server holds on its PostgreSQL database, in the
// two-key space, apart from the one-key locks requests take on ids.
constexpr int kOneServerLock[2] = { 0x646f76, 0x616e65 }; // "dovane"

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

void plainExec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw StoreError(("exec: " + q.lastError().text() + " in " + sql).toStdString());
}
} // namespace

template<class Use> void Sql::run(const QString &sql, const QVariantList &binds, Use &&use)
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
    int changed = 0;
    run(sql, binds, [&](QSqlQuery &q) { changed = q.numRowsAffected(); });
    return changed;
}

qint64 Sql::nextId(const QString &counter, qint64 first)
{
    exec(QStringLiteral("INSERT INTO id_counters (name, value) VALUES (?, ?) ON CONFLICT (name) DO NOTHING"),
        { counter, first - 1 });
    exec(QStringLiteral("UPDATE id_counters SET value = value + 1 WHERE name = ?"), { counter });
    const auto r = one(QStringLiteral("SELECT value FROM id_counters WHERE name = ?"), { counter });
    if (!r)
        throw StoreError("counter vanished");
    return r->value(QStringLiteral("value")).toLongLong();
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

std::vector<qint64> OrderedSequence::take(Sql &sql, qint64 count)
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
        sql.each(QStringLiteral("SELECT nextval('") + _name + QStringLiteral("') FROM generate_series(1, ?)"),
            { count }, [&got](const QSqlQuery &q) { got.push_back(q.value(0).toLongLong()); });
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

Store::Store(StoreOptions options)
    : _options(std::move(options))
    , _prefix(QStringLiteral("dovane-server-%1-").arg(storeCount.fetchAndAddOrdered(1)))
{
}

Store::~Store()
{
    _checkpointer.reset();
    // Only this thread's connection can be closed here; the workers' went
    // with their threads.
    const QString name = _prefix + QString::number(quintptr(QThread::currentThreadId()));
    if (threadConnections.names.removeAll(name) > 0) {
        // Let go at once: closing alone frees it only when the database
        // has seen the connection end, after a server started next may ask.
        if (name == _lockedOn) {
            QSqlQuery q(QSqlDatabase::database(name, false));
            q.exec(QStringLiteral("SELECT pg_advisory_unlock(%1, %2)")
                       .arg(kOneServerLock[0])
                       .arg(kOneServerLock[1]));
        }
        threadConnections.close(name);
    }
}

Store::Connection Store::connection()
{
    const QString name = _prefix + QString::number(quintptr(QThread::currentThreadId()));
    if (const auto it = threadConnections.caches.find(name); it != threadConnections.caches.end())
        return Connection { QSqlDatabase::database(name, false), it->second.get() };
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
            // The lock lives as long as this thread's connection.
            Sql sql(c.db, true, c.cache, this);
            const std::optional<Row> r = sql.one(QStringLiteral("SELECT pg_try_advisory_lock(?, ?) AS got"),
                { kOneServerLock[0], kOneServerLock[1] });
            if (!r || !r->value(QStringLiteral("got")).toBool())
                throw StoreError("another dovane-server is using this database");
            _lockedOn = c.db.connectionName();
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

void Store::transaction(Kind kind, const std::function<void(Sql &)> &body)
{
    const Connection c = connection();
    QSqlDatabase db = c.db;
    const bool immediate = kind == Kind::Write && !postgres();
    std::unique_lock<std::mutex> writer(_sqliteWriter, std::defer_lock);
    if (immediate)
        writer.lock();
    plainExec(db, immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    std::vector<std::function<void()>> ended;
    // Whatever waited for the end runs once it came, committed or not.
    struct AtEnd {
        std::vector<std::function<void()>> &steps;
        ~AtEnd()
        {
            for (const auto &step : steps)
                step();
        }
    } atEnd { ended };
    Sql sql(db, postgres(), c.cache, this);
    sql._atEnd = &ended;
    try {
        body(sql);
    } catch (...) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    try {
        plainExec(db, QStringLiteral("COMMIT"));
        if (immediate && _checkpointer)
            _checkpointer->committed();
    } catch (...) {
        // A failed commit on PostgreSQL leaves the transaction to close.
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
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
