/*
 * Turns picture bytes into JPEG bytes through one shared pair of steps, `decode` and then
 * `encodeJpeg`. The two coroutines copy their input into a lambda, hand it to QtConcurrent and
 * await the future, so the pixel work stays off the calling thread. `compressImage` keeps the
 * pixel size, while `compressImageData` shrinks to the given bounds. The steps are static and
 * share no state, so several can run side by side.
 */
#include "core/image/image_compress_handler.h"

#include "common/time/clock.h"
#include "core/image/image_format.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <stdexcept>

QImage ImageCompressHandler::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    ImageFormat::useFormatOfContent(reader);
    reader.setAutoTransform(true);
    return reader.read();
}

QByteArray ImageCompressHandler::encodeJpeg(const QImage &image, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha: transparent parts become white, not black.
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // The painter is a temporary, so painting has ended before the writer reads `opaque`.
        QPainter(&opaque).drawImage(0, 0, image);
    }
    // An empty array is the failure signal that both callers test for.
    if (!writer.write(opaque))
        return {};
    return out;
}

QCoro::Task<QByteArray> ImageCompressHandler::compressImage(
    QString path, int minHeight, int minWidth, int quality, FileUploadLogPtr uploadLog)
{
    // Taken before the file is read, so the logged time covers reading, waiting for a worker and
    // coding.
    const qint64 started = nowMs();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("image file cannot be read");
    // The read itself happens on the calling thread; the worker gets the bytes by value and does
    // not need the file.
    const QByteArray bytes = file.readAll();
    file.close();
    auto work = [bytes, quality]() -> QByteArray {
        const QImage image = decode(bytes);
        if (image.isNull())
            return bytes;
        const QByteArray jpeg = encodeJpeg(image, quality);
        // The JPEG is returned even when it is larger than the input, unlike in
        // `compressImageDataNow`.
        return jpeg.isEmpty() ? bytes : jpeg;
    };
    QFuture<QByteArray> future = QtConcurrent::run(work);
    const QByteArray out = co_await future;
    if (uploadLog)
        uploadLog->addStep(
            QStringLiteral("压缩图片完成，耗时 %1, 压缩参数 minWidth=%2 minHeight=%3 quality=%4")
                .arg(nowMs() - started)
                .arg(minWidth)
                .arg(minHeight)
                .arg(quality));
    co_return out;
}

std::optional<QByteArray> ImageCompressHandler::compressImageDataNow(
    const QByteArray &bytes, int minHeight, int minWidth)
{
    const QImage image = decode(bytes);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        qWarning() << "图片解码失败";
        return std::nullopt;
    }
    // Despite their names the bounds act as maximums, and the tighter one decides. A 4000x3000
    // picture with both bounds at 1000 gives min(0.25, 0.333) = 0.25, hence 1000x750.
    const double scale = std::min(double(minWidth) / image.width(), double(minHeight) / image.height());
    QImage sized = image;
    if (scale < 1)
        sized = image.scaled(int(std::lround(image.width() * scale)),
            int(std::lround(image.height() * scale)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray jpeg = encodeJpeg(sized, kQuality);
    if (jpeg.isEmpty()) {
        qWarning() << "图片编码失败";
        return std::nullopt;
    }
    return jpeg.size() < bytes.size() ? jpeg : bytes;
}

QCoro::Task<std::optional<QByteArray>> ImageCompressHandler::compressImageData(
    QByteArray bytes, int minHeight, int minWidth)
{
    auto work = [bytes, minHeight, minWidth] { return compressImageDataNow(bytes, minHeight, minWidth); };
    QFuture<std::optional<QByteArray>> future = QtConcurrent::run(work);
    co_return co_await future;
}

QString ImageCompressHandler::getImageSize(qint64 bytes)
{
    static const char *const units[] = { "B", "KB", "MB", "GB", "TB" };
    if (bytes <= 0)
        return QStringLiteral("0.00 B");
    int i = 0;
    double value = double(bytes);
    // 1536 becomes 1.5 after one division, shown as "1.50 KB". The index stops at TB, so larger
    // values just grow in that unit. Rounding comes after the division, so 1048575 reads "1024.00
    // KB".
    while (value >= 1024 && i < 4) {
        value /= 1024;
        ++i;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 2).arg(QLatin1String(units[i]));
}
