#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <functional>

// The cutting functions of the picture crop page. Both return JPEG bytes at
// the encoder's default quality (100); coordinates are truncated to whole
// pixels.
class CustomImageCropper {
public:
    using CircleCut = std::function<QByteArray(const QImage &, QPointF center, double radius)>;
    using RectCut = std::function<QByteArray(const QImage &, QPointF topLeft, QSizeF size)>;

    QByteArray outputFormat = "jpeg";

    CircleCut circleCropper() const;
    RectCut rectCropper() const;

    static QByteArray cutCircle(const QImage &image, QPointF center, double radius);
    static QByteArray cutRect(const QImage &image, QPointF topLeft, QSizeF size);
};
