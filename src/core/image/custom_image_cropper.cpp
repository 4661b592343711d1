/*
 * Cuts a circle or a rectangle out of a picture and returns it as JPEG bytes, both cuts ending in
 * the same encoder helper. The two cropper getters wrap the static functions in callables that
 * hold no reference to the object.
 */
#include "core/image/custom_image_cropper.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

namespace {
QByteArray jpeg(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (!writer.write(image))
        return {};
    return out;
}
} // namespace

QByteArray CustomImageCropper::cutCircle(const QImage &image, QPointF center, double radius)
{
    const int cx = int(center.x());
    const int cy = int(center.y());
    const int r = int(radius);
    // Tested after truncation, so a radius of 0.9 also gives empty bytes.
    if (r <= 0)
        return {};
    const QImage rgba = image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_ARGB32);
    QImage out(2 * r, 2 * r, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 2 * r, 2 * r));
    p.setClipPath(circle);
    // Center (50.9, 40.2) and radius 20.7 become 50, 40 and 20: a 40 by 40 square taken from (30,
    // 20).
    p.drawImage(QPoint(0, 0), rgba, QRect(cx - r, cy - r, 2 * r, 2 * r));
    // Painting must be finished before the image is read for encoding.
    p.end();
    return jpeg(out);
}

QByteArray CustomImageCropper::cutRect(const QImage &image, QPointF topLeft, QSizeF size)
{
    return jpeg(image.copy(int(topLeft.x()), int(topLeft.y()), int(size.width()), int(size.height())));
}

CustomImageCropper::CircleCut CustomImageCropper::circleCropper() const
{
    return
        [](const QImage &image, QPointF center, double radius) { return cutCircle(image, center, radius); };
}

CustomImageCropper::RectCut CustomImageCropper::rectCropper() const
{
    return [](const QImage &image, QPointF topLeft, QSizeF size) { return cutRect(image, topLeft, size); };
}
