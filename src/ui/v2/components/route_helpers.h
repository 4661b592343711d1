#pragma once

#include <QVariant>

class QWidget;
class Route;

// The route a widget sits in, or none.
Route *routeOf(const QWidget *widget);
// Closes the route that holds `widget` with `result`: a pop when it is on
// top, else it is taken out of the stack. False when it is not on a stack
// that can lose it (the root, or no navigator).
bool closeRouteOf(const QWidget *widget, const QVariant &result = {});
