#include "app/backup.h"

#include "app/server_config.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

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
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(out);
    return ok;
}
