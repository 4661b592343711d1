#pragma once

#include "core/upload/file_upload_log.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

// Re-encoding of pictures to JPEG. Decoding and encoding run on a worker
// thread; the result comes back to the caller's thread. The stored EXIF
// orientation is applied to the pixels.
class ImageCompressHandler {
public:
    static constexpr int kQuality = 80;

    // The file re-encoded as JPEG at its own pixel size; the bytes as read
    // when they do not decode. The bounds only show in the log line. Throws
    // when the file cannot be read.
    static QCoro::Task<QByteArray> compressImage(QString path, int minHeight, int minWidth,
        int quality = kQuality, FileUploadLogPtr uploadLog = nullptr);
    // Scaled down (never up) to fit the bounds and re-encoded; the input
    // when that is not smaller; none when the bytes do not decode.
    static QCoro::Task<std::optional<QByteArray>> compressImageData(
        QByteArray bytes, int minHeight, int minWidth);
    // "1.50 KB": two decimals and the unit of the largest power of 1024.
    static QString getImageSize(qint64 bytes);

    // Worker-side steps.
    static QImage decode(const QByteArray &bytes);
    static QByteArray encodeJpeg(const QImage &image, int quality);
    static std::optional<QByteArray> compressImageDataNow(
        const QByteArray &bytes, int minHeight, int minWidth);
};
