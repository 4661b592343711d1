/*
 * Decodes pictures from files or bytes through one shared routine, readImage. The two coroutines
 * run it on Qt's global thread pool and hand back the result; decodeSmallImageNow checks the
 * header and runs it on the caller's thread.
 */
#include "ui/widget/image/image_decode.h"

#include "core/image/image_format.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {
std::atomic<QThread *> lastDecodeThread { nullptr };

QImage readImage(QImageReader &reader, int targetWidth)
{
    // Recorded for each decode, so a small picture decoded directly leaves the caller's thread
    // here.
    lastDecodeThread.store(QThread::currentThread());
    reader.setAutoTransform(true);
    if (targetWidth > 0) {
        // The size comes from the header and is the stored one, before any EXIF rotation. Pictures
        // already narrow enough are not enlarged.
        const QSize natural = reader.size();
        if (natural.isValid() && natural.width() > targetWidth) {
            // 4000 x 3000 at width 200 gives height 150. The 64-bit product cannot overflow, and a
            // very flat picture such as 5000 x 10 keeps height 1 instead of 0.
            const int h = std::max(1, int(qint64(natural.height()) * targetWidth / natural.width()));
            reader.setScaledSize(QSize(targetWidth, h));
        }
    }
    return reader.read();
}

QImage decodeFile(const QString &path, int targetWidth)
{
    QImageReader reader(path);
    ImageFormat::useFormatOfContent(reader);
    return readImage(reader, targetWidth);
}

QImage decodeBytes(const QByteArray &bytes, int targetWidth)
{
    // Declared before the reader so that it outlives it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    ImageFormat::useFormatOfContent(reader);
    return readImage(reader, targetWidth);
}
} // namespace

QCoro::Task<QImage> decodeImageFile(QString path, int targetWidth)
{
    if (path.isEmpty())
        co_return QImage();
    // Named: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<QImage> decoding = QtConcurrent::run(decodeFile, path, targetWidth);
    co_return co_await decoding;
}

QCoro::Task<QImage> decodeImageBytes(QByteArray bytes, int targetWidth)
{
    if (bytes.isEmpty())
        co_return QImage();
    QFuture<QImage> decoding = QtConcurrent::run(decodeBytes, bytes, targetWidth);
    co_return co_await decoding;
}

std::optional<QImage> decodeSmallImageNow(const QByteArray &bytes)
{
    constexpr qint64 kMaxPixels = 256 * 256;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    ImageFormat::useFormatOfContent(reader);
    const QSize size = reader.size();
    // The limit is on the area, not the sides: 512 x 128 still passes.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return std::nullopt;
    // Damaged data behind a readable header gives a null image inside the optional, not an empty
    // optional.
    return readImage(reader, 0);
}

QThread *lastImageDecodeThread()
{
    return lastDecodeThread.load();
}
