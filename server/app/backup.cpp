#include "app/backup.h"

#include "app/server_config.h"
#include "store/store.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Devices keep the change number they pulled up to and the ids the server
// gave them; after a restore the copy's counters would hand those out again,
// so a device would never pull what changed next and a new book could take
// the id of one a device still holds. The copy's counters start far beyond
// anything made between the backup and its restore.
constexpr qint64 kChangeGap = qint64(1) << 40;
constexpr qint64 kIdGap = 1000000;

bool moveCountersPastRestore(const QString &file, QString *error)
{
    bool ok = false;
    const QString name = QStringLiteral("backup-copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = db.transaction();
            ok = ok
                && q.exec(QStringLiteral("UPDATE shelf_counter SET value = value + %1 WHERE name = 'change'")
                              .arg(kChangeGap));
            // Counters not used yet start past the gap too.
            ok = ok
                && q.exec(QStringLiteral("INSERT INTO id_counters (name, value) VALUES ('%1', 0) ON CONFLICT "
                                         "(name) DO NOTHING")
                              .arg(QLatin1String(Sql::kRestoredIdGap)));
            ok = ok && q.exec(QStringLiteral("UPDATE id_counters SET value = value + %1").arg(kIdGap));
            ok = ok && db.commit();
            if (!ok)
                *error = QStringLiteral("backup failed: %1").arg(q.lastError().text());
            db.close();
        } else {
            *error = QStringLiteral("cannot open %1: %2").arg(file, db.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

bool writeBackup(const ServerConfig &config, const QString &target, QString *error)
{
    if (config.database.driver != QLatin1String("sqlite")) {
        *error
            = QStringLiteral("the database is PostgreSQL: back it up with pg_dump (see docs/household.md)");
        return false;
    }
    if (!QFileInfo::exists(config.database.sqlitePath)) {
        *error = QStringLiteral("no database at %1").arg(config.database.sqlitePath);
        return false;
    }
    const QString out = QFileInfo(target).absoluteFilePath();
    if (QFileInfo::exists(out)) {
        *error = QStringLiteral("%1 exists already").arg(out);
        return false;
    }
    bool ok = false;
    const QString name = QStringLiteral("backup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(config.database.sqlitePath);
        // Waits out the server's writes rather than failing on them.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (!db.open()) {
            *error
                = QStringLiteral("cannot open %1: %2").arg(config.database.sqlitePath, db.lastError().text());
        } else {
            // The copy holds every bill in clear: made empty and 0600 first,
            // which VACUUM INTO accepts and keeps.
            const int fd
                = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                *error = QStringLiteral("cannot write %1").arg(out);
            } else {
                ::close(fd);
                QSqlQuery q(db);
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(out);
                ok = q.exec();
                if (!ok)
                    *error = QStringLiteral("backup failed: %1").arg(q.lastError().text());
                else
                    ok = moveCountersPastRestore(out, error);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(out);
    return ok;
}
