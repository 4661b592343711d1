#include "core/database/sqlite_malformed_checker.h"

#include "common/time/clock.h"
#include "core/database/database.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace {
SqliteMalformedChecker::SyncHooks &hooks()
{
    static SqliteMalformedChecker::SyncHooks h;
    return h;
}

// Runs on the database thread: closing and moving in one job, so no other
// request can reopen the damaged file in between.
QString closeAndMoveAside(DBProvider &provider)
{
    provider.closeConnection();
    const QString path = DBProvider::resolveDatabaseFile();
    if (!QFile::exists(path))
        return QString();
    const QString stamp
        = QDateTime::fromMSecsSinceEpoch(nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString aside = path + QStringLiteral(".damaged-") + stamp;
    // A folder standing where the file belongs is moved aside the same way.
    if (!QDir().rename(path, aside))
        throw std::runtime_error("cannot move the damaged database aside: " + path.toStdString());
    // The journal files belong to the damaged file; keep them with it.
    for (const char *suffix : { "-wal", "-shm" }) {
        const QString side = path + QLatin1String(suffix);
        if (QFile::exists(side))
            QFile::rename(side, aside + QLatin1String(suffix));
    }
    qWarning().noquote() << "数据库文件已损坏, 已移至" << aside << ", 将新建数据库";
    return aside;
}
} // namespace

void SqliteMalformedChecker::setSyncHooks(SyncHooks h)
{
    hooks() = std::move(h);
}

bool SqliteMalformedChecker::quickCheckFinds(SqlConnection &c)
{
    // One row "ok" when SQLite finds nothing; otherwise one row per fault.
    const auto rows = c.rawQuery(QStringLiteral("PRAGMA quick_check"));
    if (rows.size() == 1 && !rows.front().empty() && rows.front().begin().value() == "ok")
        return false;
    for (const Json &row : rows)
        if (!row.empty())
            qWarning().noquote() << "quick_check:" << fromStd(row.begin().value().dump());
    return true;
}

bool SqliteMalformedChecker::quickCheckFile(const QString &path)
{
    const QString name
        = QStringLiteral("dovane_quick_check_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool damaged = false;
    std::optional<DbError> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            failure = DbError::atPath(DbError::fromSql(db.lastError(), QStringLiteral("open ") + path), path);
        } else {
            try {
                SqlConnection c(db);
                damaged = quickCheckFinds(c);
            } catch (const DbError &e) {
                failure = DbError::atPath(e, path);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (failure) {
        if (failure->isDamage())
            return true;
        qWarning().noquote() << "quick_check 未完成 (非损坏):" << failure->what();
    }
    return damaged;
}

QCoro::Task<bool> SqliteMalformedChecker::checkDBMalformed()
{
    try {
        std::function<int(SqlConnection &)> readOne = [](SqlConnection &c) {
            return int(c.query(QStringLiteral("category"), QString(), {}, QString(), 1).size());
        };
        co_await DBProvider::db().run<int>(std::move(readOne));
        // Seconds on a large file: read on a connection of its own, off the
        // database thread, so the pages' own reads and writes do not wait.
        const QString path = co_await DBProvider::db().getDataBaseFile();
        // Named: GCC 12 destroys temporaries of an awaited expression twice.
        QFuture<bool> checking = QtConcurrent::run(&SqliteMalformedChecker::quickCheckFile, path);
        const bool damaged = co_await checking;
        if (damaged)
            qWarning().noquote() << "数据库损坏: quick_check";
        co_return damaged;
    } catch (const DbError &e) {
        if (e.isDamage()) {
            qWarning().noquote() << "数据库损坏:" << e.what();
            co_return true;
        }
        qWarning().noquote() << "数据库检查未完成 (非损坏):" << e.what();
        co_return false;
    } catch (const std::exception &e) {
        qWarning().noquote() << "数据库检查未完成 (非损坏):" << e.what();
        co_return false;
    }
}

QCoro::Task<QString> SqliteMalformedChecker::repairDBMalformed()
{
    if (hooks().reset)
        hooks().reset();
    DBProvider &provider = DBProvider::db();
    std::function<QString()> move = [&provider] { return closeAndMoveAside(provider); };
    const QString aside = co_await provider.onThread<QString>(std::move(move));
    if (hooks().startSync)
        hooks().startSync();
    co_return aside;
}
