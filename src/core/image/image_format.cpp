/*
 * Chooses the image decoder from a picture's leading bytes and pins it on a QImageReader before
 * anything is decoded. Content it does not recognise leaves the reader as it was.
 */
#include "core/image/image_format.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>

namespace ImageFormat {
QByteArray ofContent(QByteArrayView header)
{
    // The cast matters where char is signed: 0xFF would compare as -1. The lambda checks no
    // bounds, so each size test must come first.
    const auto at = [&](qsizetype i) { return quint8(header[i]); };
    if (header.size() >= 12 && header.startsWith("RIFF") && header.sliced(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    if (header.size() >= 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF)
        return QByteArrayLiteral("jpeg");
    if (header.size() >= 8 && at(0) == 0x89 && header.sliced(1, 3) == "PNG")
        return QByteArrayLiteral("png");
    if (header.size() >= 3 && header.startsWith("GIF"))
        return QByteArrayLiteral("gif");
    return {};
}

void useFormatOfContent(QImageReader &reader)
{
    QIODevice *device = reader.device();
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly)))
        return;
    // Peeking leaves the device at its start for the decoder; 12 bytes cover the longest
    // signature, WEBP's.
    const QByteArray format = ofContent(device->peek(12));
    if (format.isEmpty())
        return;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    useFormatOfContent(reader);
    return reader.read();
}
} // namespace ImageFormat
