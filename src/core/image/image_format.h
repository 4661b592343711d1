#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

class QImageReader;

// Pictures are read with the decoder their first bytes name. Asked to read a
// picture without its format (bytes, or a path whose suffix no plugin
// claims, such as .png), Qt loads every image plugin in turn, with their
// libraries, to ask each whether it reads it: ten libraries and about 10 ms
// at the first picture of a start.
namespace ImageFormat {
// "png", "jpeg", "gif" or "webp" by the picture's signature; empty for any
// other content.
QByteArray ofContent(QByteArrayView header);
// Tells `reader` the format its device's first bytes name, and to try no
// other. For other content Qt's own detection stays on.
void useFormatOfContent(QImageReader &reader);
// QImage::fromData, reading with the format of the content.
QImage decode(const QByteArray &bytes);
} // namespace ImageFormat
