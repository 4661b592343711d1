#include "core/database/database.h"
#include "core/session/session_context.h"

#include "core/config/app_paths.h"
#include "core/database/db_schema.h"
#include "core/database/db_upgrade_progress.h"
#include "core/database/db_worker.h"
#include "core/database/remark_tokenizer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlDatabase>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDb, "dovane.db", QtInfoMsg)

const QString DBProvider::kFileName = QStringLiteral("dovaneapp.db");

namespace {
const QString kConnectionName = QStringLiteral("dovane_main");

} // namespace

DBProvider::DBProvider()
    : DBProvider(QString(), kConnectionName)
{
}

DBProvider::DBProvider(QString filePath, QString connectionName)
    : _filePath(std::move(filePath))
    , _connectionName(std::move(connectionName))
    , _worker(std::make_unique<DbWorker>())
{
    // A read of a large book fills the page cache (up to its 32 MiB) and
    // leaves freed memory in the thread's heap; once nothing is asked for
    // a while, both go back to the system. The next reads find the pages
    // in the system's file cache.
    _worker->setIdleJob(std::chrono::seconds(3), [this] {
        if (_conn) {
            // The remarks of the bills written meanwhile, so a search seldom
            // has them to index first.
            catchUpRemarks();
            _conn->execute(QStringLiteral("PRAGMA shrink_memory"));
        }
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

void DBProvider::catchUpRemarks()
{
    if (!_conn)
        return;
    constexpr qsizetype kPart = 2000;
    try {
        if (remark_tokenizer::catchUp(*_conn, kPart))
            post([this] { catchUpRemarks(); });
    } catch (const DbError &e) {
        qCWarning(lcDb).noquote() << "备注索引更新失败:" << e.what();
    }
}

DBProvider *&DBProvider::scoped()
{
    static DBProvider *provider = nullptr;
    return provider;
}

std::unique_ptr<DBProvider> DBProvider::createForFile(QString path)
{
    static int next = 0;
    const QString name = kConnectionName + QStringLiteral("_") + QString::number(++next);
    return std::unique_ptr<DBProvider>(new DBProvider(std::move(path), name));
}

DBProvider::Scope::Scope(DBProvider &provider)
    : _previous(scoped())
{
    scoped() = &provider;
}

DBProvider::Scope::~Scope()
{
    scoped() = _previous;
}

DBProvider::~DBProvider()
{
    _worker->stop([this] { closeConnection(); });
}

DBProvider &DBProvider::own()
{
    static DBProvider provider;
    return provider;
}

DBProvider &DBProvider::db()
{
    if (DBProvider *p = scoped())
        return *p;
    return own();
}

void DBProvider::shutdown()
{
    DBProvider &p = own();
    // Quitting in the middle of an index build: the build stops, what it
    // finished stays, the next open does the rest.
    p.interruptUpgrade();
    p._worker->stop([&p] { p.closeConnection(); });
}

bool DBProvider::post(std::function<void()> job)
{
    return _worker->post(std::move(job));
}

void DBProvider::stop()
{
    _worker->stop([this] { closeConnection(); });
}

void DBProvider::setJobTimer(std::function<void(qint64 startNs, qint64 endNs)> timer)
{
    _worker->setJobTimer(std::move(timer));
}

void DBProvider::setBusyTimeoutMs(int ms)
{
    post([this, ms] { _busyTimeoutMs = ms; });
}

QString DBProvider::currentLoginUserId() const
{
    // Read on the caller's thread when a body is submitted.
    return SessionContext::instance().loginUserId();
}

QString DBProvider::resolveDatabaseFile()
{
    const QString path = QDir(AppPaths::dataDir()).filePath(kFileName);
    if (QFile::exists(path))
        return path;
    try {
        const QString old = QDir(AppPaths::documentsDir()).filePath(kFileName);
        if (QFile::exists(old)) {
            if (!QFile::copy(old, path))
                throw std::runtime_error("copy " + old.toStdString() + " failed");
            // The old file is only a leftover now; its removal may fail.
            QFile::remove(old);
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "========dovane db 迁移失败: " << e.what();
    }
    return path;
}

void DBProvider::buildIndexes(SqlConnection &c)
{
    const std::vector<DbSchema::IndexStep> steps = DbSchema::pendingIndexSteps(c);
    if (steps.empty())
        return;
    {
        std::lock_guard lock(_upgradeMutex);
        _upgradeHandle = c.sqliteHandle();
    }
    struct Done {
        DBProvider *p;
        ~Done()
        {
            {
                std::lock_guard lock(p->_upgradeMutex);
                p->_upgradeHandle = nullptr;
            }
            DbUpgradeProgress::finish();
        }
    } done { this };
    const int count = int(steps.size());
    for (int i = 0; i < count && !_upgradeStopped; ++i) {
        DbUpgradeProgress::report(i + 1, count);
        if (_upgradeObserver)
            _upgradeObserver(i + 1, count);
        if (_upgradeStopped)
            break;
        qCDebug(lcDb).noquote() << "索引" << steps[size_t(i)].name;
        // A step of its own: a stop keeps the steps before it.
        try {
            c.transaction([&] { steps[size_t(i)].run(c); });
        } catch (const DbError &e) {
            // A step cut short by a stop was rolled back; anything else is
            // the file's own fault and ends the open as before.
            if (!_upgradeStopped)
                throw;
            qCInfo(lcDb).noquote() << "索引步骤已中止:" << e.what();
        }
    }
}

void DBProvider::interruptUpgrade()
{
    std::lock_guard lock(_upgradeMutex);
    _upgradeStopped = true;
    if (_upgradeHandle)
        sqlite3_interrupt(_upgradeHandle);
}

void DBProvider::setUpgradeObserver(std::function<void(int step, int steps)> observer)
{
    post([this, observer = std::move(observer)] { _upgradeObserver = observer; });
}

SqlConnection &DBProvider::openedConnection(const QString &loginUserId)
{
    if (_conn)
        return *_conn;
    const QString path = _filePath.isEmpty() ? resolveDatabaseFile() : _filePath;
    qCDebug(lcDb).noquote() << "打开数据库 version=" + QString::number(kVersion) + "  path=" + path;

    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
        raw.setDatabaseName(path);
        raw.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(_busyTimeoutMs));
        if (!raw.open()) {
            const DbError error
                = DbError::atPath(DbError::fromSql(raw.lastError(), QStringLiteral("open ") + path), path);
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(_connectionName);
            throw error;
        }
    }
    auto conn = std::make_unique<SqlConnection>(QSqlDatabase::database(_connectionName, false));
    try {
        // Reading the header is what tells a file that is not a database.
        const int stored = conn->userVersion();
        // Checked before anything is written (even the journal mode), so a
        // newer app's file stays exactly as that app left it.
        if (stored > kVersion)
            throw DbError(QStringLiteral("the database was written by a newer version (%1 > %2)")
                              .arg(stored)
                              .arg(kVersion),
                QStringLiteral("PRAGMA user_version"), -1, DbError::Kind::NewerVersion);
        DbSchema::configureConnection(*conn);
        if (stored != kVersion) {
            if (stored != 0)
                DbUpgradeProgress::report(1, 1);
            conn->transaction(
                [&] {
                    if (stored == 0)
                        DbSchema::onCreate(*conn, kVersion);
                    else
                        DbSchema::onUpgrade(*conn, stored, kVersion, loginUserId);
                    conn->execute(QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
                },
                "BEGIN EXCLUSIVE");
        }
        // After an upgrade, and on a file of the current version written
        // with another index set.
        buildIndexes(*conn);
        if (stored != kVersion && stored != 0)
            DbUpgradeProgress::finish();
    } catch (const DbError &e) {
        conn->database().close();
        conn.reset();
        QSqlDatabase::removeDatabase(_connectionName);
        throw DbError::atPath(e, path);
    } catch (...) {
        conn->database().close();
        conn.reset();
        QSqlDatabase::removeDatabase(_connectionName);
        throw;
    }
    _conn = std::move(conn);
    ++_generation;
    return *_conn;
}

void DBProvider::closeConnection()
{
    if (!_conn)
        return;
    _conn->database().close();
    _conn.reset();
    QSqlDatabase::removeDatabase(_connectionName);
}

QCoro::Task<int> DBProvider::database()
{
    return run<int>([this](SqlConnection &) { return _generation; });
}

QCoro::Task<QString> DBProvider::getDataBaseFile()
{
    return onThread<QString>([this] { return _filePath.isEmpty() ? resolveDatabaseFile() : _filePath; });
}

QCoro::Task<> DBProvider::close()
{
    return onThread<void>([this] { closeConnection(); });
}
