/*
 * Shared measuring and painting for the chips, so that size hints and paint events agree on the
 * font and text width.
 */
#include "ui/billentry/chips/chip_paint.h"

#include <QFontMetricsF>

#include <cmath>

#include "responsive/responsive.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPolygonF>
#include <QWidget>

namespace ChipPaint {
bool compact(const QWidget *w)
{
    const QWidget *win = w ? w->window() : nullptr;
    return win && Responsive::isTinySquareScreen(QSizeF(win->size()));
}

int textWidth(const QFont &font, const QString &text)
{
    // Rounded up with a pixel to spare, so a text of 40.2 gets 42 and is not cut.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

// Needs a widget, unlike compact(), which answers false for null. A weight of 0 or more takes
// precedence over bold.
QFont labelFont(const QWidget *w, bool bold, int weight)
{
    QFont f = w->font();
    f.setPixelSize(compact(w) ? 12 : 14);
    if (weight >= 0)
        f.setWeight(QFont::Weight(weight));
    else if (bold)
        f.setBold(true);
    return f;
}

void paintBody(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, bool focused)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Focus overrides the given border; without focus, an invalid colour means no border.
    const QColor edge = focused ? currentTheme().color(ColorRole::Secondary) : border;
    p.setPen(edge.isValid() ? QPen(edge, 1) : QPen(Qt::NoPen));
    p.setBrush(fill);
    const QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(body, body.height() / 2, body.height() / 2);
}

void paintTick(QPainter &p, const QRectF &box, const QColor &disc, const QColor &tick)
{
    // An invalid disc colour draws the tick alone.
    if (disc.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(box);
    }
    p.setPen(QPen(tick, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // In a box of 20 by 20 the tick runs from (4, 10) through (8.8, 16) to (16, 4).
    const QRectF c
        = box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2);
    p.drawPolyline(QPolygonF { QPointF(c.left(), c.center().y()),
        QPointF(c.left() + c.width() * 0.4, c.bottom()), QPointF(c.right(), c.top()) });
}
} // namespace ChipPaint
