#include "core/database/sqlite_malformed_checker.h"

#include "core/clock/clock.h"
#include "core/database/database.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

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
    const QString stamp = QDateTime::fromMSecsSinceEpoch(nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString aside = path + QStringLiteral(".damaged-") + stamp;
    if (!QFile::rename(path, aside))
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

void SqliteMalformedChecker::setSyncHooks(SyncHooks h) { hooks() = std::move(h); }

QCoro::Task<bool> SqliteMalformedChecker::checkDBMalformed()
{
    try {
        std::function<int(SqlConnection &)> readOne = [](SqlConnection &c) {
            return int(c.query(QStringLiteral("category"), QString(), {}, QString(), 1).size());
        };
        co_await DBProvider::db().run<int>(std::move(readOne));
        co_return false;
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
