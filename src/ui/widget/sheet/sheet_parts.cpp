/*
 * Paints small shared pieces onto a painter the caller owns: a disc with a tick cut out of it, and
 * an icon recoloured through an offscreen image.
 */
#include "ui/widget/sheet/sheet_parts.h"

#include <QPainter>
#include <QPainterPath>

void paintCheckCircle(QPainter &p, const QRectF &box, const QColor &color)
{
    // The largest centred square that fits; all further measures are fractions of its side.
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    // Without the save and restore, the clearing mode set below would carry over to whatever the
    // caller draws next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(r.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08));
    QPainterPath tick;
    tick.moveTo(r.left() + 0.29 * s, r.top() + 0.52 * s);
    tick.lineTo(r.left() + 0.44 * s, r.top() + 0.66 * s);
    tick.lineTo(r.left() + 0.72 * s, r.top() + 0.37 * s);
    // The tick is cut out of the disc, so it shows whatever lies below.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.restore();
}

void paintTintedIcon(QPainter &p, const QIcon &icon, const QRectF &box, const QColor &color)
{
    if (icon.isNull() || box.isEmpty())
        return;
    // Asks for device pixels to keep the icon sharp: a box of 24 at ratio 2 requests 48.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage img = icon.pixmap((box.size() * dpr).toSize())
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter ip(&img);
        // SourceIn keeps the icon's alpha and replaces its colours, so only the shape survives.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), color);
    }
    p.drawImage(box, img);
}
