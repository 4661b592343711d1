/*
 * Copies an uploaded image into the disk side of the shared image cache, so the address derived
 * from its file key can be shown from there. The interceptor turns the key into that address, and
 * the manager reads the whole file and writes it to the path the cache assigns.
 */
#include "core/upload/local_file_cache_manager.h"

#include "common/records/bill.h"
#include "core/image/network_image_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

void LocalFileCacheManager::cacheImage(const QString &file, const QString &url)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cached file cannot be read");
    const QByteArray bytes = in.readAll();
    // The cache reads its disk side on a miss; writing there keeps its
    // memory bookkeeping its own.
    const QString target = NetworkImageCache::instance().fileFor(url);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile replaces the target only on commit, so a short or failed write leaves an earlier
    // entry untouched.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw std::runtime_error("image cache cannot be written");
}

void ImageFileUploadSuccessInterceptor::onUploadSuccess(const FileItemPtr &item)
{
    if (!item->fileKey || !item->path)
        throw std::logic_error("a cached upload needs a file key and a path");
    const std::optional<QString> url = Bill::parseLargeImage(item->fileKey);
    if (!url)
        throw std::runtime_error("no address for the key");
    LocalFileCacheManager::cacheImage(*item->path, *url);
}
