#pragma once

#include "core/routes/route_names.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class Route;

// Pages and sheets open each other by name, so no page includes another
// page's header. Each feature defines its routes in one function of its own,
// called once by the app's start-up wiring (ui/main/app_routes.cpp).
//
// Names are the constants of core/routes/route_names.h: no call takes a
// text, so a misspelt or removed route does not compile.
//
// A builder gets what the caller passes (plain values in `args`, records as
// QVariant values) and returns the route, not yet pushed: a page through
// `pageRoute`, a sheet or dialog through `makeOverlayRoute`.
using RouteBuilder = std::function<Route *(const QVariantMap &args)>;

namespace NamedRoutes {
void define(RouteName name, RouteBuilder builder);
bool has(RouteName name);
// The route `name` builds, or, when none is defined, the page that says the
// page is not available yet (named `name` too).
Route *build(RouteName name, const QVariantMap &args = {});
// The page of the route `name` builds, out of its route frame, to live inside
// another page; a stand-in's close button is hidden, since nothing there
// closes it. None when the route holds no page.
QWidget *buildContent(RouteName name, const QVariantMap &args = {});
// Builds and pushes on the navigator of `context` (the main window's when
// none); none when there is no navigator.
Route *push(RouteName name, const QVariantMap &args = {}, QWidget *context = nullptr);
// The same, then waits until it closes: the value it was popped with, or none.
QCoro::Task<QVariant> pushForResult(RouteName name, QVariantMap args = {}, QWidget *context = nullptr);
// Every name defined so far.
QStringList definedNames();
// Forgets every definition (tests that define their own).
void resetForTest();
} // namespace NamedRoutes

// A page route named `name`.
Route *pageRoute(const QString &name, QWidget *page);
