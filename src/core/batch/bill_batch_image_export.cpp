/*
 * Gathers the image keys of bills and saves the images either one by one into a folder or as a zip
 * archive. For an archive, prepareZip() downloads into an emptied working folder and zipFolder()
 * packs that folder; the caller must run them in this order, and only go on when the first gave no
 * error. Downloads go through the Fetch function passed in, for which cacheFetch() supplies the
 * network image cache. saveAll() carries on past a failed image, while prepareZip() stops at the
 * first one.
 */
#include "core/batch/bill_batch_image_export.h"

#include "common/time/clock.h"
#include "core/functions.h"
#include "core/image/network_image_cache.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/logger/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>

namespace batch_image_export {
QString dateOf(qint64 nowSeconds)
{
    return format2Date(QDateTime::fromSecsSinceEpoch(nowSeconds));
}
} // namespace batch_image_export

// Drops null keys only. Empty and repeated keys stay, and the empty ones fail later when they are
// saved.
QStringList BillBatchImageExport::imageKeysOf(const QList<Bill> &bills)
{
    QStringList keys;
    for (const Bill &b : bills) {
        if (!b.images)
            continue;
        for (const QString &k : *b.images)
            if (!k.isNull())
                keys << k;
    }
    return keys;
}

// The index keeps images saved within the same second apart, and the seconds keep separate exports
// of one day apart.
QString BillBatchImageExport::singleImageName(qint64 nowSeconds, int index)
{
    return QStringLiteral("Dovane_") + batch_image_export::dateOf(nowSeconds) + QStringLiteral("_")
        + QString::number(index) + QStringLiteral("-") + QString::number(nowSeconds) + QStringLiteral(".jpg");
}

// Needs no seconds: the number is enough to tell the files apart in a folder that was emptied
// first.
QString BillBatchImageExport::zipEntryName(qint64 nowSeconds, int number)
{
    return QStringLiteral("Dovane_") + batch_image_export::dateOf(nowSeconds) + QStringLiteral("_")
        + QString::number(number) + QStringLiteral(".jpg");
}

QString BillBatchImageExport::zipArchiveName(qint64 nowSeconds)
{
    return QStringLiteral("Dovane-批量导出图片-") + QString::number(nowSeconds) + QStringLiteral(".zip");
}

QString BillBatchImageExport::defaultWorkingFolder()
{
    return QDir::tempPath() + QStringLiteral("/Dovane-imgs");
}

BillBatchImageExport::Fetch BillBatchImageExport::cacheFetch()
{
    return [](QString url) { return NetworkImageCache::instance().fetch(std::move(url)); };
}

QCoro::Task<bool> BillBatchImageExport::saveSingleImage(QString key, int index, QString folder, Fetch fetch)
{
    const std::optional<QString> url = Bill::parseLargeImage(key);
    if (key.isEmpty() || !url || url->isEmpty()) {
        toast(QStringLiteral("Image url is empty"));
        co_return false;
    }
    const std::optional<QByteArray> bytes = co_await fetch(*url);
    if (!bytes) {
        loge(S::save_image_failed() + QStringLiteral("，") + *url);
        co_return false;
    }
    const QString path = folder + QStringLiteral("/") + singleImageName(nowSeconds(), index);
    QFile f(path);
    // A short write counts as a failure too, since write() returns the number of bytes it took.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*bytes) != bytes->size()) {
        loge(S::save_image_failed() + QStringLiteral("，") + f.errorString());
        co_return false;
    }
    // Closed before the check, so that buffered bytes are handed to the system first.
    f.close();
    co_return QFileInfo::exists(path);
}

QCoro::Task<BillBatchImageExport::SaveAllResult> BillBatchImageExport::saveAll(
    QStringList keys, QString folder, Fetch fetch)
{
    SaveAllResult r;
    for (int i = 0; i < keys.size(); ++i) {
        // One image at a time. The index is the key's position, so a failed image leaves a gap in
        // the numbers.
        const bool ok = co_await saveSingleImage(keys[i], i, folder, fetch);
        ++(ok ? r.saved : r.failed);
    }
    co_return r;
}

// Gives the error text, or none on success. Files fetched before an error stay in the folder until
// it is removed.
QCoro::Task<std::optional<QString>> BillBatchImageExport::prepareZip(
    QStringList keys, QString workingFolder, Fetch fetch)
{
    // Files left from an earlier run would otherwise end up in the archive, since zipFolder()
    // packs what it finds there.
    removeWorkingFolder(workingFolder);
    if (!QDir().mkpath(workingFolder))
        co_return QStringLiteral("cannot create ") + workingFolder;
    for (int i = 0; i < keys.size(); ++i) {
        const std::optional<QString> url = Bill::parseLargeImage(keys[i]);
        if (keys[i].isEmpty() || !url || url->isEmpty())
            co_return QStringLiteral("Image url is empty");
        const std::optional<QByteArray> bytes = co_await fetch(*url);
        if (!bytes)
            co_return QStringLiteral("download failed: ") + *url;
        // Numbers start at 1 here: three keys give names ending in _1, _2 and _3.
        QFile f(workingFolder + QStringLiteral("/") + zipEntryName(nowSeconds(), i + 1));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*bytes) != bytes->size())
            co_return f.errorString();
    }
    co_return std::nullopt;
}

std::optional<QString> BillBatchImageExport::zipFolder(const QString &folder, const QString &archivePath)
{
    const QByteArray target = QFile::encodeName(archivePath);
    // Starts a new archive; a file already at this path is overwritten.
    zipFile zf = zipOpen64(target.constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return QStringLiteral("cannot create ") + archivePath;
    std::optional<QString> error;
    // Sub-folders are not entered. Names sort as text, so number 10 comes before number 2.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        QFile in(fi.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly)) {
            error = in.errorString();
            // Leaves the loop instead of returning, so that zipClose() below still runs.
            break;
        }
        const QByteArray bytes = in.readAll();
        const QDateTime mt = fi.lastModified();
        zip_fileinfo info {};
        info.tmz_date.tm_year = uInt(mt.date().year());
        // The entry keeps the file's modification time. minizip counts months from 0 and QDate
        // from 1, so March is 3 there and 2 here.
        info.tmz_date.tm_mon = uInt(mt.date().month() - 1);
        info.tmz_date.tm_mday = uInt(mt.date().day());
        info.tmz_date.tm_hour = uInt(mt.time().hour());
        info.tmz_date.tm_min = uInt(mt.time().minute());
        info.tmz_date.tm_sec = uInt(mt.time().second());
        const QByteArray name = fi.fileName().toUtf8();
        // Bit 11: the entry name is UTF-8.
        if (zipOpenNewFileInZip4_64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                1 << 11, bytes.size() >= 0xffffffffLL)
                != ZIP_OK
            || zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zf) != ZIP_OK) {
            error = QStringLiteral("cannot write ") + fi.fileName();
            break;
        }
    }
    // Closes after an error as well, because this releases the handle. An earlier error is kept,
    // as it names the first cause.
    if (zipClose(zf, nullptr) != ZIP_OK && !error)
        error = QStringLiteral("cannot close ") + archivePath;
    // Removes the incomplete archive, so that a file at this path is not taken for a finished
    // export.
    if (error)
        QFile::remove(archivePath);
    return error;
}

// Deletes the folder with everything in it, so it must be one that serves the export alone.
void BillBatchImageExport::removeWorkingFolder(const QString &folder)
{
    QDir d(folder);
    if (d.exists())
        d.removeRecursively();
}
