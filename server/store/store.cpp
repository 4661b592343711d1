#include "store/store.h"

#include "store/migrations.h"
#include "util/server_log.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>

namespace {
// Connection names this thread opened; removed when the thread ends, which
// for the HTTP workers is when the server stops.
struct ThreadConnections {
    QStringList names;
    ~ThreadConnections()
    {
        for (const QString &n : names) {
            {
                QSqlDatabase db = QSqlDatabase::database(n, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(n);
        }
    }
};
thread_local ThreadConnections threadConnections;

QAtomicInteger<int> storeCount;

QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // PostgreSQL prepares only queries and row changes, not schema statements.
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            throw StoreError(("exec: " + q.lastError().text() + " in " + sql).toStdString());
        return q;
    }
    if (!q.prepare(sql))
        throw StoreError(("prepare: " + q.lastError().text() + " in " + sql).toStdString());
    // A null text is an empty one; only an empty QVariant binds NULL.
    for (const QVariant &v : binds)
        q.addBindValue(
            v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
    if (!q.exec())
        throw StoreError(("exec: " + q.lastError().text() + " in " + sql).toStdString());
    return q;
}

void plainExec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw StoreError(("exec: " + q.lastError().text() + " in " + sql).toStdString());
}
} // namespace

std::vector<Row> Sql::select(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(_db, sql, binds);
    std::vector<Row> rows;
    const QSqlRecord rec = q.record();
    while (q.next()) {
        Row r;
        for (int i = 0; i < rec.count(); ++i)
            r.insert(rec.fieldName(i), q.value(i));
        rows.push_back(std::move(r));
    }
    return rows;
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
    QSqlQuery q = run(_db, sql, binds);
    return q.numRowsAffected();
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
    if (threadConnections.names.removeAll(name) > 0) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase Store::connection()
{
    const QString name = _prefix + QString::number(quintptr(QThread::currentThreadId()));
    if (threadConnections.names.contains(name))
        return QSqlDatabase::database(name, false);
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
    if (!db.open())
        throw StoreError(("open: " + db.lastError().text()).toStdString());
    if (!postgres()) {
        plainExec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        plainExec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        plainExec(db, QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    return db;
}

bool Store::open(QString *error)
{
    try {
        Sql sql(connection(), postgres());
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
    return Sql(connection(), postgres());
}

void Store::transaction(Kind kind, const std::function<void(Sql &)> &body)
{
    QSqlDatabase db = connection();
    const bool immediate = kind == Kind::Write && !postgres();
    std::unique_lock<std::mutex> writer(_sqliteWriter, std::defer_lock);
    if (immediate)
        writer.lock();
    plainExec(db, immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    Sql sql(db, postgres());
    try {
        body(sql);
    } catch (...) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    plainExec(db, QStringLiteral("COMMIT"));
}
