#include "ui/widget/image/image_decode.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QImage readImage(QImageReader &reader, int targetWidth)
{
    reader.setAutoTransform(true);
    if (targetWidth > 0) {
        const QSize natural = reader.size();
        if (natural.isValid() && natural.width() > targetWidth) {
            const int h = std::max(1, int(qint64(natural.height()) * targetWidth / natural.width()));
            reader.setScaledSize(QSize(targetWidth, h));
        }
    }
    return reader.read();
}

QImage decodeFile(const QString &path, int targetWidth)
{
    QImageReader reader(path);
    return readImage(reader, targetWidth);
}

QImage decodeBytes(const QByteArray &bytes, int targetWidth)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readImage(reader, targetWidth);
}
} // namespace

QCoro::Task<QImage> decodeImageFile(QString path, int targetWidth)
{
    if (path.isEmpty())
        co_return QImage();
    co_return co_await QtConcurrent::run(decodeFile, path, targetWidth);
}

QCoro::Task<QImage> decodeImageBytes(QByteArray bytes, int targetWidth)
{
    if (bytes.isEmpty())
        co_return QImage();
    co_return co_await QtConcurrent::run(decodeBytes, bytes, targetWidth);
}
