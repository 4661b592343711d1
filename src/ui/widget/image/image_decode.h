#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <optional>

class QThread;

// Pictures are decoded off the UI thread and the result applied on it.
// EXIF orientation is applied; a width above 0 decodes at about that width
// (a thumbnail), keeping the aspect ratio. A picture that does not decode
// answers a null image.
QCoro::Task<QImage> decodeImageFile(QString path, int targetWidth = 0);
QCoro::Task<QImage> decodeImageBytes(QByteArray bytes, int targetWidth = 0);
// A picture no larger than an icon (by its header: at most 256 x 256 pixels)
// decoded at once on the calling thread, as cheap as drawing it; none for a
// larger one or one whose header does not tell, which goes to
// decodeImageBytes.
std::optional<QImage> decodeSmallImageNow(const QByteArray &bytes);
// The thread the latest decode ran on (none before the first), so a test can
// tell that pictures stay off the UI thread.
QThread *lastImageDecodeThread();
