#pragma once

#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <string>

// What a person sees of an overlay, checked on its pixels: the route drawn
// without its scrim, so whatever the route and its content leave unpainted
// stays transparent.
namespace panel_checks {

inline QImage withoutScrim(Route *route)
{
    route->setScrimColor(Qt::transparent);
    QImage img(route->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        route->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    route->setScrimColor(QColor());
    return img;
}

// Points of the panel (inset by its corner radius) left unpainted, as
// "x,y" texts; empty when the panel is opaque everywhere.
inline std::string unpaintedPoints(Route *route, int step = 8)
{
    const QImage img = withoutScrim(route);
    const QRect panel = route->panelRect().adjusted(12, 12, -12, -12);
    std::string out;
    int n = 0;
    for (int y = panel.top(); y <= panel.bottom(); y += step)
        for (int x = panel.left(); x <= panel.right(); x += step)
            if (qAlpha(img.pixel(x, y)) < 255 && n++ < 12)
                out += std::to_string(x) + "," + std::to_string(y) + " ";
    return out;
}

// Where `w` stands in the route's coordinates.
inline QRect inRoute(Route *route, const QWidget *w)
{
    return QRect(w->mapTo(route, QPoint(0, 0)), w->size());
}

// The number of overlays that dim what is below them right now.
inline int dimLayers(Navigator *nav)
{
    int n = 0;
    for (Route *r : nav->routes()) {
        if (!r->isOverlay() || !r->isVisible())
            continue;
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        // A corner far from any panel: only the scrim is drawn there.
        r->render(&p, QPoint(0, 0), QRegion(0, 0, 1, 1), QWidget::RenderFlags());
        p.end();
        n += qAlpha(img.pixel(0, 0)) > 0;
    }
    return n;
}

} // namespace panel_checks
