#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

// Pictures are decoded off the UI thread and the result applied on it.
// EXIF orientation is applied; a width above 0 decodes at about that width
// (a thumbnail), keeping the aspect ratio. A picture that does not decode
// answers a null image.
QCoro::Task<QImage> decodeImageFile(QString path, int targetWidth = 0);
QCoro::Task<QImage> decodeImageBytes(QByteArray bytes, int targetWidth = 0);
