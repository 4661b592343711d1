/*
 * Turns a picked image into the temporary JPEG that is uploaded: it records format and size,
 * decodes once to measure, renames the key of a long image, then compresses within bounds chosen
 * by orientation. Failing to measure is tolerated and failing to compress gives no result, whereas
 * a missing or unwritable file throws. Progress goes both to the step log and to the upload trace,
 * and the item's key may differ after the call.
 */
#include "core/upload/image_file_process.h"

#include "core/image/image_compress_handler.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/image_upload_trace_recorder.h"
#include "services/storage/storage_service.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>
#include <typeinfo>

namespace {
void logStep(const FileUploadLogPtr &steps, const QString &text)
{
    if (steps)
        steps->addStep(text);
}

QString real(double v)
{
    return QString::number(v, 'f', 1);
}
} // namespace

bool ImageFileProcess::isLongImage(int width, int height)
{
    const int shortSide = std::min(width, height);
    const int longSide = std::max(width, height);
    if (shortSide <= 0)
        return false;
    if (longSide > kLongAbsolute)
        return true;
    if (longSide <= kLongLower)
        return false;
    return double(longSide) / double(shortSide) >= kLongRatio;
}

QString ImageFileProcess::formatOf(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Without a dot the whole path is taken as the extension, which mostly ends as "unknown"
    // through the length check. "a.JPEG" gives "jpeg".
    const QString ext = (dot < 0 ? path : path.mid(dot + 1)).toLower();
    return ext.size() > 5 ? QStringLiteral("unknown") : ext;
}

QCoro::Task<std::optional<QSizeF>> ImageFileProcess::_getImageDimensions(QString path)
{
    // Reading and decoding run on a pool thread, so the awaiting thread is not blocked. The path
    // is captured by value, and exceptions become "no size" before they can reach the future.
    auto work = [path]() -> std::optional<QSizeF> {
        try {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return std::nullopt;
            const QImage image = ImageCompressHandler::decode(f.readAll());
            if (image.isNull())
                return std::nullopt;
            return QSizeF(image.width(), image.height());
        } catch (...) {
            return std::nullopt;
        }
    };
    QFuture<std::optional<QSizeF>> future = QtConcurrent::run(work);
    co_return co_await future;
}

QCoro::Task<std::optional<QString>> ImageFileProcess::preProcessFile(FileItemPtr item)
{
    if (!item->fileKey || !item->path)
        throw std::logic_error("pre-processing needs a file key and a path");
    const QString path = *item->path;
    // Fetched before the key may change; the pointer stays good after moveLog, so later steps land
    // in the same log.
    const FileUploadLogPtr steps = FileUploadLogManager::getLog(item->fileKey);

    const QFileInfo info(path);
    if (!info.exists())
        throw std::runtime_error("image file is missing");
    const qint64 length = info.size();
    {
        ImageUploadTrace::Changes c;
        c.imageFormat = formatOf(path);
        c.originalBytes = length;
        ImageUploadTraceRecorder::update(item, c);
    }
    logStep(steps, QStringLiteral("预处理图片，原始大小=%1").arg(length));

    std::optional<QSizeF> size;
    try {
        size = co_await _getImageDimensions(path);
        if (size) {
            const int w = int(size->width());
            const int h = int(size->height());
            {
                ImageUploadTrace::Changes c;
                c.imageHeight = h;
                c.imageWidth = w;
                ImageUploadTraceRecorder::update(item, c);
            }
            const bool isLong = isLongImage(w, h);
            logStep(steps,
                QStringLiteral("图片尺寸: %1x%2, 长边: %3, 是否长图: %4")
                    .arg(real(size->width()), real(size->height()),
                        real(std::max(size->width(), size->height())), isLong ? "true" : "false"));
            if (isLong) {
                const QString oldKey = item->fileKey.value_or(QString());
                const QString newKey = oldKey + QStringLiteral("_hg");
                // The item and the log map must change together, since the processor later finds
                // the log through item->fileKey. "abc" becomes "abc_hg".
                item->fileKey = newKey;
                FileUploadLogManager::moveLog(oldKey, newKey);
                {
                    ImageUploadTrace::Changes c;
                    c.fileKey = newKey;
                    ImageUploadTraceRecorder::update(item, c);
                }
                logStep(steps, QStringLiteral("长图处理: 修改文件键名为 ") + newKey);
            }
        }
    } catch (const std::exception &e) {
        logStep(steps, QStringLiteral("获取图片尺寸失败: ") + QString::fromUtf8(e.what()));
    }

    ImageUploadTraceRecorder::beginStage(item, QStringLiteral("compress"));
    // An unknown size is treated as portrait, a square image as landscape: 1000x1000 gets a width
    // bound of 3200 and a height bound of 1920.
    const bool portrait = !size || size->width() < size->height();
    const int widthBound = portrait ? 1920 : 3200;
    const int heightBound = portrait ? 3200 : 1920;
    std::optional<QByteArray> bytes;
    try {
        // The height bound is passed before the width bound.
        bytes = co_await ImageCompressHandler::compressImage(
            path, heightBound, widthBound, ImageCompressHandler::kQuality, steps);
    } catch (const std::exception &e) {
        {
            ImageUploadTrace::Changes c;
            // The cause goes into the trace and bytes stays empty, so the method returns none and
            // the processor reads the cause back from there.
            c.error = QString::fromLatin1(typeid(e).name());
            ImageUploadTraceRecorder::update(item, c);
        }
    }
    ImageUploadTraceRecorder::endStage(item, QStringLiteral("compress"));

    if (!bytes || bytes->isEmpty()) {
        logStep(steps, QStringLiteral("图片压缩失败"));
        co_return std::nullopt;
    }
    const QString temp = StorageService::createTempFile(QStringLiteral("jpg"));
    QFile out(temp);
    // A short write counts as a failure as well, so a truncated JPEG is never handed on. The file
    // is closed before removal because Windows does not normally delete an open one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*bytes) != bytes->size()) {
        out.close();
        QFile::remove(temp); // only our own file
        throw std::runtime_error("temporary file cannot be written");
    }
    // Flushes what QFile still buffers before the path is given to the uploader.
    out.close();
    {
        ImageUploadTrace::Changes c;
        c.uploadBytes = qint64(bytes->size());
        ImageUploadTraceRecorder::update(item, c);
    }
    logStep(steps, QStringLiteral("预处理图片完成，大小=%1").arg(bytes->size()));
    // The caller now owns the file and has to delete it.
    co_return temp;
}
