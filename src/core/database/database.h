#pragma once

#include "core/database/db_alerts.h"
#include "core/database/sql_connection.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <QCoro/QCoroTask>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DbWorker;

// The one local database of the process. One connection, opened on one
// database thread that lives as long as the process; every body submitted
// through `run` executes there, one at a time, in the order it was
// submitted, and its result comes back to the caller's (UI) thread. A body
// is a plain synchronous function: a transaction is one body, so nothing
// interleaves with it. The file is opened, created or upgraded on first use.
class DBProvider {
public:
    static constexpr int kVersion = 964;
    static const QString kFileName; // "dovaneapp.db"

    // The provider in use: the process's own, or one a test made current.
    static DBProvider &db();

    // Tests: a provider of its own file, as a second device signed in to the
    // same account has; `db()` gives it while a Scope lives.
    static std::unique_ptr<DBProvider> createForFile(QString path);
    class Scope {
    public:
        explicit Scope(DBProvider &provider);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        DBProvider *_previous;
    };

    // Opens the database when needed; gives the generation of the open
    // connection (the same number for every caller of one open).
    QCoro::Task<int> database();
    // Resolves the file path (moving a file from the old location).
    QCoro::Task<QString> getDataBaseFile();
    // Closes the connection; the next use opens the file again.
    QCoro::Task<> close();
    // Before `main` returns: runs what is queued, closes the connection and
    // ends the database thread of the process's own provider, while QtSql is
    // still there (a static's destructor would run after its teardown).
    // Later requests are refused.
    static void shutdown();

    // Runs `body` with the open connection on the database thread.
    template<typename R> QCoro::Task<R> run(std::function<R(SqlConnection &)> body);

    // Runs `job` on the database thread without opening anything.
    template<typename R> QCoro::Task<R> onThread(std::function<R()> job);
    // False when the database thread has stopped and the job was refused.
    bool post(std::function<void()> job);
    // Runs what was issued, closes the connection and ends the database
    // thread; every later operation fails with a stopped DbError.
    void stop();

    // Benchmarks: the start and end of every later job on the database
    // thread (steady clock, nanoseconds, as DbWorker::steadyNs); none to stop.
    void setJobTimer(std::function<void(qint64 startNs, qint64 endNs)> timer);

    // Any thread: an index build of the open in progress stops at once (the
    // step it was in is rolled back, the ones before it stay) and no later
    // step starts; the next open does the rest. Quitting calls it.
    void interruptUpgrade();
    // Tests: told on the database thread before each index step.
    void setUpgradeObserver(std::function<void(int step, int steps)> observer);

    // Tests and the repair: the busy timeout of later opens.
    void setBusyTimeoutMs(int ms);

    // Body-side helpers (database thread only).
    SqlConnection &openedConnection(const QString &loginUserId);
    void closeConnection();
    bool isOpen() const { return _conn != nullptr; }
    static QString resolveDatabaseFile();

    ~DBProvider();

private:
    DBProvider();
    DBProvider(QString filePath, QString connectionName);
    QString currentLoginUserId() const;
    static DBProvider *&scoped();
    static DBProvider &own();
    // The pending index steps, one transaction each, reported as progress.
    void buildIndexes(SqlConnection &c);
    // A part of the remark index's catching up, posted again while more is
    // left, so jobs asked for meanwhile run between the parts.
    void catchUpRemarks();

    QString _filePath; // empty: the resolved default file
    QString _connectionName;

    std::unique_ptr<DbWorker> _worker;
    std::unique_ptr<SqlConnection> _conn; // database thread only
    int _generation = 0; // database thread only
    int _busyTimeoutMs = 5000;

    std::mutex _upgradeMutex;
    sqlite3 *_upgradeHandle = nullptr; // while an index build runs
    std::atomic<bool> _upgradeStopped { false };
    std::function<void(int, int)> _upgradeObserver; // database thread only
};

// Suspends the caller until `job` ran on the database thread.
template<typename R> class DbAwaiter {
public:
    DbAwaiter(DBProvider &provider, std::function<R()> job)
        : _provider(provider)
        , _job(std::move(job))
    {
    }
    bool await_ready() const noexcept { return false; }
    // A refused job resumes the caller at once with the error, rather than
    // leaving it suspended for ever.
    bool await_suspend(std::coroutine_handle<> caller)
    {
        const bool taken = _provider.post([this, caller] {
            try {
                if constexpr (std::is_void_v<R>)
                    _job();
                else
                    _result.emplace(_job());
            } catch (const DbError &e) {
                // Damage found by any statement reaches the user, not only
                // the start-up check's.
                DbAlerts::report(e);
                _error = std::current_exception();
            } catch (...) {
                _error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [caller] { caller.resume(); }, Qt::QueuedConnection);
        });
        if (!taken)
            _error = std::make_exception_ptr(DbError::stopped());
        return taken;
    }
    R await_resume()
    {
        if (_error)
            std::rethrow_exception(_error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*_result);
    }

private:
    struct Empty { };
    DBProvider &_provider;
    std::function<R()> _job;
    std::conditional_t<std::is_void_v<R>, std::optional<Empty>, std::optional<R>> _result;
    std::exception_ptr _error;
};

template<typename R> QCoro::Task<R> DBProvider::onThread(std::function<R()> job)
{
    // Posted now (tasks start eagerly), so issue order is run order.
    if constexpr (std::is_void_v<R>)
        co_await DbAwaiter<R>(*this, std::move(job));
    else
        co_return co_await DbAwaiter<R>(*this, std::move(job));
}

// Not a coroutine itself: the job is built here and handed to the one
// coroutine that waits for it (lambdas capturing a coroutine's parameters
// are destroyed twice by the compiler this project builds with).
template<typename R> QCoro::Task<R> DBProvider::run(std::function<R(SqlConnection &)> body)
{
    const QString uid = currentLoginUserId();
    std::function<R()> job;
    if constexpr (std::is_void_v<R>)
        job = [this, uid, body = std::move(body)] { body(openedConnection(uid)); };
    else
        job = [this, uid, body = std::move(body)] { return body(openedConnection(uid)); };
    return onThread<R>(std::move(job));
}
