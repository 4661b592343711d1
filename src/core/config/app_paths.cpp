#include "core/config/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString ensure(const QString &path)
{
    QDir().mkpath(path);
    return path;
}
} // namespace

QString AppPaths::dataDir()
{
    const QString overridden = qEnvironmentVariable("DOVANE_DATA_DIR");
    if (!overridden.isEmpty())
        return ensure(overridden);
    return ensure(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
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
