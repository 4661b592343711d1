/*
 * Finds the route around a widget by walking up its parents, and closes it even when another route
 * covers it.
 */
#include "ui/v2/components/route_helpers.h"

#include "ui/navigator/navigator.h"

Route *routeOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *r = qobject_cast<Route *>(const_cast<QWidget *>(w)))
            return r;
    }
    return nullptr;
}

bool closeRouteOf(const QWidget *widget, const QVariant &result)
{
    Route *route = routeOf(widget);
    Navigator *nav = route ? route->navigator() : nullptr;
    // The contains test precedes first(), which needs a non-empty list.
    if (!nav || !nav->canPop() || !nav->routes().contains(route) || route == nav->routes().first())
        return false;
    if (nav->top() == route)
        return nav->pop(result);
    nav->removeRoute(route);
    return true;
}
