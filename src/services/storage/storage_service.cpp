/*
 * Creates scratch files and clears old ones from the app's temporary and documents directories.
 * Startup first removes export images past their age limit, then runs the full sweep if its
 * interval has expired. The helpers signal failure by throwing; the two clean-up coroutines catch
 * that, report the text and finish normally, so an error in the first does not stop the second.
 */
#include "services/storage/storage_service.h"

#include "common/time/clock.h"
#include "core/config/app_paths.h"
#include "core/functions.h"
#include "utils/crash/crashkit/crash_kit_handler.h"
#include "utils/logger/logger.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>

namespace {

void report(const QString &text)
{
    loge(text);
    CrashKitHandler::uploadLog(text);
}

// Name beginnings that mark a file in the temporary directory as disposable, whatever its age.
// "dovane_tmp_" has to match the name createTempFile builds, or the sweep would leave those files
// behind.
const char *const kPrefixes[]
    = { "tmp_crop_", "dvtmp_", "dvtmp_export_", "Dovane-ShareCard-", "dovane_tmp_" };
const char *const kSuffix = "_dvtmp.jpg";

// Removes a file that may already be gone; an existing file that cannot be
// removed is an error.
void removeIfExists(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw std::runtime_error(("cannot delete " + path).toStdString());
}

// Returns true or throws: the first file or folder that cannot be deleted ends the sweep, and
// whatever comes after it stays until a later run.
bool fullCleanup(bool removeNetworkImageCache)
{
    const QDir temp(AppPaths::tempDir());
    for (const QFileInfo &entry : temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Links count by what they point to.
        if (!QFileInfo(entry.canonicalFilePath()).isFile())
            continue;
        const QString name = entry.fileName();
        for (const char *prefix : kPrefixes) {
            if (name.startsWith(QLatin1String(prefix))) {
                removeIfExists(entry.filePath());
                break;
            }
        }
        // A name can match both a prefix and the suffix, such as "dvtmp_1_dvtmp.jpg"; the second
        // call then finds no file and does nothing.
        if (name.endsWith(QLatin1String(kSuffix)))
            removeIfExists(entry.filePath());
    }
    QStringList dirs;
    if (removeNetworkImageCache)
        dirs << QStringLiteral("libCachedImageData");
    dirs << QStringLiteral("export_images");
    for (const QString &d : dirs) {
        QDir dir(temp.filePath(d));
        if (dir.exists() && !dir.removeRecursively())
            throw std::runtime_error(("cannot delete " + dir.path()).toStdString());
    }
    const QDir docs(AppPaths::documentsDir());
    for (const QFileInfo &entry : docs.entryInfoList(QDir::Files)) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1String("dovane_screenshot_")) && name.endsWith(QLatin1String(".jpg")))
            removeIfExists(entry.filePath());
    }
    return true;
}

} // namespace

QString StorageService::exportImageCacheDir()
{
    return QDir(AppPaths::tempDir()).filePath(QStringLiteral("export_images"));
}

QString StorageService::createTempFile(const QString &extension)
{
    // One leading dot is dropped, so ".png" and "png" both give "png"; "tar.gz" and an empty
    // string fail the pattern below and throw.
    QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    static const QRegularExpression simple(QStringLiteral("^[a-zA-Z0-9]+$"));
    if (!simple.match(ext).hasMatch())
        throw InvalidExtensionError(extension);
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                              .count();
    QDir().mkpath(AppPaths::tempDir());
    const QString path
        = QDir(AppPaths::tempDir()).filePath(QStringLiteral("dovane_tmp_%1.%2").arg(micros).arg(ext));
    QFile f(path);
    // NewOnly makes the open fail when the name exists, so two calls within the same microsecond
    // cannot end up sharing a file: the later one throws.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error(("cannot create " + path + ": " + f.errorString()).toStdString());
    return path;
}

QCoro::Task<> StorageService::cleanExportImageCache()
{
    try {
        const QDir dir(exportImageCacheDir());
        if (!dir.exists())
            co_return;
        // 1296000 seconds are 15 days. The comparison below is strict, so a file changed exactly
        // at the cutoff stays.
        const QDateTime cutoff = QDateTime::fromSecsSinceEpoch(nowSeconds() - kExportCacheMaxAgeSeconds);
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (entry.lastModified() < cutoff)
                removeIfExists(entry.filePath());
        }
    } catch (const std::exception &e) {
        report(QString::fromUtf8("cleanExportImageCache error:") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<bool> StorageService::cleanAllCachedFiles(bool removeNetworkImageCache)
{
    try {
        co_return fullCleanup(removeNetworkImageCache);
    } catch (const std::exception &e) {
        report(QString::fromUtf8("cleanAppTemporaryFiles error:") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<> StorageService::performStartupCleanup()
{
    co_await cleanExportImageCache();
    const QString key = QString::fromLatin1("performStartupCleanup");
    if (isExpired(key, kFullCleanupIntervalMs)) {
        // Marked first, so a failing clean-up is not retried for 7 days.
        recordExpire(key);
        co_await cleanAllCachedFiles(false);
    }
}
