#include "core/config/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
QString ensure(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// Every bill and the settings are here: the folder is the owner's alone, and
// so are the files, should the folder ever be opened up. SQLite gives the
// -wal and -shm files the database's own mode.
QString ensurePrivate(const QString &path)
{
    ensure(path);
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile::setPermissions(path, ownerOnly | QFile::ExeOwner);
    for (const char *name : { "dovaneapp.db", "dovaneapp.db-wal", "dovaneapp.db-shm", "settings.json" }) {
        const QString file = path + QLatin1Char('/') + QLatin1String(name);
        // The "user" bits repeat the owner's for the owner's own files.
        constexpr auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        if (QFile::exists(file) && (QFile::permissions(file) & ~userBits) != ownerOnly)
            QFile::setPermissions(file, ownerOnly);
    }
    return path;
}
} // namespace

QString AppPaths::dataDir()
{
    const QString overridden = qEnvironmentVariable("DOVANE_DATA_DIR");
    if (!overridden.isEmpty())
        return ensurePrivate(overridden);
    return ensurePrivate(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::documentsDir()
{
    const QString overridden = qEnvironmentVariable("DOVANE_DATA_DIR");
    if (!overridden.isEmpty())
        return ensure(overridden + QStringLiteral("/documents"));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString AppPaths::tempDir()
{
    const QString overridden = qEnvironmentVariable("DOVANE_DATA_DIR");
    if (!overridden.isEmpty())
        return ensure(overridden + QStringLiteral("/tmp"));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}
