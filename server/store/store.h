#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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
class Store;

// A row of a result of Sql::message: each value as text, or null.
struct MessageRow {
    const void *result;
    int row;
    QVariant value(int column) const;
};
struct StatementCache;

class Sql {
public:
    // With a cache, statements with values are prepared once per connection
    // and reused: parsing them again (and on PostgreSQL two more round trips,
    // to prepare and to drop) cost more than running them.
    Sql(QSqlDatabase db, bool postgres, StatementCache *cache = nullptr, Store *store = nullptr)
        : _db(std::move(db))
        , _postgres(postgres)
        , _cache(cache)
        , _store(store)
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
    qint64 nextId(const QString &counter, qint64 first) { return nextIds(counter, first, 1); }
    // The first of `count` consecutive values, taken at once.
    qint64 nextIds(const QString &counter, qint64 first, qint64 count);
    // The id counters' row that holds how far restored backups moved them.
    static constexpr const char *kRestoredIdGap = "~restored";
    // The store of this connection (none for one made by hand).
    Store *store() const { return _store; }
    // Runs `done` once this transaction has ended, committed or not; only
    // inside Store::transaction.
    void atEnd(std::function<void()> done);

    // PostgreSQL: statements sent to the database together (a pipeline),
    // one round trip, each with its values bound; inside a transaction each
    // still reads what committed before it began. The transaction's BEGIN
    // goes first when nothing ran yet. The rows of the last go to `row`.
    // With `thenCommit` the transaction's commit follows in the same round
    // trip: the last thing the transaction does, so no rows come back.
    struct Part {
        QString sql;
        QVariantList binds;
    };
    void message(const std::vector<Part> &parts, const std::function<void(const MessageRow &)> &row = {},
        bool thenCommit = false);

private:
    friend class Store;
    template<class Use> void run(const QString &sql, const QVariantList &binds, Use &&use);
    template<class Use> void runOn(const QString &sql, const QVariantList &binds, Use &&use);

    QSqlDatabase _db;
    bool _postgres;
    StatementCache *_cache;
    Store *_store;
    std::vector<std::function<void()>> *_atEnd = nullptr;
    bool _wrote = false; // a statement that may change rows ran
    // PostgreSQL: the transaction's BEGIN goes with its first statement.
    bool _beginPending = false;
    bool _commitSent = false; // the commit went with a message
};

// Numbers of a PostgreSQL sequence that readers may take as committed in
// the order of the numbers. They are taken without a lock held until commit,
// so writers commit side by side (a counter row locked until commit made
// each writer wait for the one before it to reach the disk); instead `mark`
// stays below the numbers of every transaction that has not ended, so a
// reader that answers rows up to the mark never misses one committed after.
// That holds for the writers of this process: hence one server per database.
class OrderedSequence {
public:
    explicit OrderedSequence(QString name)
        : _name(std::move(name))
    {
    }
    // `count` new numbers, ascending; they hold the mark below them until
    // the transaction of `sql` ends.
    // `first`, when given, is a statement of one row run before them in
    // the same statement (locks the numbers are for), its values first.
    std::vector<qint64> take(
        Sql &sql, qint64 count, const QString &first = QString(), const QVariantList &firstValues = {});
    // The same with the numbers taken by `run`, a statement of the caller's
    // that reads them from this sequence (and may do more).
    std::vector<qint64> takeBy(Sql &sql, const std::function<std::vector<qint64>()> &run);
    const QString &name() const { return _name; }
    // Every number up to this one is committed or will never be.
    qint64 mark(Sql &sql);
    // Numbers are learnt again from the database: another process may
    // have taken some while this one did not hold the database.
    void relearn();

private:
    void learn(Sql &sql);

    const QString _name;
    std::mutex _mutex;
    std::optional<qint64> _handedOut; // the highest number given out
    std::multiset<qint64> _inFlight; // the lowest number of each open transaction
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
    // Who goes first when writes wait for SQLite's one write lock: those of
    // callers who are not signed in (sign-ins, registrations, codes: many
    // at once when a crowd comes) let signed-in devices' writes go ahead.
    enum class Turn { First, Yields };
    // Runs `body` in one transaction: committed when it returns, rolled back
    // when it throws (the exception goes on to the caller). A write takes
    // the write lock first on SQLite, so two writers never deadlock.
    void transaction(Kind kind, const std::function<void(Sql &)> &body, Turn turn = Turn::First);
    // SQLite: writes waiting for the write lock now (for tests).
    int writersWaiting() const;
    // A statement outside any transaction (for lookups before a request's own).
    Sql plain();
    // Closes every connection of the calling thread (of every store), to be
    // opened afresh when next asked: for a thread that waits a while and
    // holds nothing of them.
    static void closeThreadConnections();
    // The ordered numbers of a sequence of this database (PostgreSQL).
    OrderedSequence &sequence(const QString &name);
    // Empty while this server may write (PostgreSQL: it holds the
    // one-server lock); else why it may not.
    QString writesRefused() const;

private:
    friend class Sql;
    struct Connection {
        QSqlDatabase db;
        StatementCache *cache;
    };
    Connection connection();
    // The statement that commits a transaction (PostgreSQL: fenced when it
    // writes), and the same as statements of their own.
    QString commitText(bool writes) const;
    QStringList commitSteps(bool writes) const;
    void runTransaction(Kind kind, const std::function<void(Sql &)> &body, Turn turn, bool *wrote);
    // Closes this thread's connection, to be opened afresh when next asked.
    void dropConnection();
    // PostgreSQL: whether this connection still reaches the server.
    static bool alive(QSqlDatabase &db);
    QSqlDatabase openDatabase(const QString &name) const;
    class LockKeeper;
    std::unique_ptr<LockKeeper> _lockKeeper; // PostgreSQL

    StoreOptions _options;
    QString _prefix; // of this store's connection names
    // SQLite has one writer at a time; writers wait here, in this process,
    // rather than in SQLite's busy handler, which sleeps in steps of up to
    // 100 ms and under load leaves the lock idle while writers sleep.
    class WriterQueue;
    std::unique_ptr<WriterQueue> _sqliteWriter;
    class Checkpointer;
    std::unique_ptr<Checkpointer> _checkpointer; // SQLite
    std::mutex _sequencesMutex;
    std::map<QString, std::unique_ptr<OrderedSequence>> _sequences;
};
