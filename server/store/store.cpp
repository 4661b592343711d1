#include "store/store.h"

#include "store/migrations.h"
#include "util/server_log.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>

#include <memory>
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

Store::Store(StoreOptions options)
    : _options(std::move(options))
    , _prefix(QStringLiteral("dovane-server-%1-").arg(storeCount.fetchAndAddOrdered(1)))
{
}

Store::~Store()
{
    // Only this thread's connection can be closed here; the workers' went
    // with their threads.
    const QString name = _prefix + QString::number(quintptr(QThread::currentThreadId()));
    if (threadConnections.names.removeAll(name) > 0)
        threadConnections.close(name);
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
    }
    return Connection { db, cache };
}

bool Store::open(QString *error)
{
    try {
        connection();
        Migrations::apply(*this);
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
    return Sql(c.db, postgres(), c.cache);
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
    Sql sql(db, postgres(), c.cache);
    try {
        body(sql);
    } catch (...) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    plainExec(db, QStringLiteral("COMMIT"));
}
