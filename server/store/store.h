#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

// A statement that failed; the request that ran it is rolled back and
// answered with a server error.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Row = QVariantMap;

// One connection's statements. Every value is bound ("?" placeholders);
// table and column names come only from the code's own constants. The same
// text runs on SQLite and PostgreSQL: keep to the SQL both understand
// (BIGINT, TEXT, DOUBLE PRECISION, ON CONFLICT ... DO UPDATE).
class QSqlQuery;
struct StatementCache;

class Sql {
public:
    // With a cache, statements with values are prepared once per connection
    // and reused: parsing them again (and on PostgreSQL two more round trips,
    // to prepare and to drop) cost more than running them.
    Sql(QSqlDatabase db, bool postgres, StatementCache *cache = nullptr)
        : _db(std::move(db))
        , _postgres(postgres)
        , _cache(cache)
    {
    }
    std::vector<Row> select(const QString &sql, const QVariantList &binds = {});
    std::optional<Row> one(const QString &sql, const QVariantList &binds = {});
    // Hands each row to `row`, read by column index, without a map per row.
    // `row` runs no statement of its own.
    void each(
        const QString &sql, const QVariantList &binds, const std::function<void(const QSqlQuery &)> &row);
    // Rows changed.
    int exec(const QString &sql, const QVariantList &binds = {});
    bool postgres() const { return _postgres; }
    // The next value of a named counter (user ids, upload ids ...), inside
    // the caller's transaction.
    qint64 nextId(const QString &counter, qint64 first);

private:
    template<class Use> void run(const QString &sql, const QVariantList &binds, Use &&use);

    QSqlDatabase _db;
    bool _postgres;
    StatementCache *_cache;
};

struct StoreOptions {
    QString driver = QStringLiteral("sqlite"); // "sqlite" or "postgres"
    QString sqlitePath; // the database file
    QString pgHost = QStringLiteral("127.0.0.1");
    int pgPort = 5432;
    QString pgDatabase;
    QString pgUser;
    QString pgPassword; // never logged
};

// The server's database. QtSql connections belong to one thread, so each
// thread that asks gets its own connection, closed when the thread ends.
class Store {
public:
    explicit Store(StoreOptions options);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens the first connection and brings the schema up to date.
    bool open(QString *error);
    bool postgres() const { return _options.driver == QLatin1String("postgres"); }

    enum class Kind { Read, Write };
    // Runs `body` in one transaction: committed when it returns, rolled back
    // when it throws (the exception goes on to the caller). A write takes
    // the write lock first on SQLite, so two writers never deadlock.
    void transaction(Kind kind, const std::function<void(Sql &)> &body);
    // A statement outside any transaction (for lookups before a request's own).
    Sql plain();

private:
    struct Connection {
        QSqlDatabase db;
        StatementCache *cache;
    };
    Connection connection();

    StoreOptions _options;
    QString _prefix; // of this store's connection names
    // SQLite has one writer at a time; writers wait here, in this process,
    // rather than in SQLite's busy handler, which sleeps in steps of up to
    // 100 ms and under load leaves the lock idle while writers sleep.
    std::mutex _sqliteWriter;
};
