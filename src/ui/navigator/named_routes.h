#pragma once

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
// A builder gets what the caller passes (plain values in `args`, records as
// QVariant values) and returns the route, not yet pushed: a page through
// `pageRoute`, a sheet or dialog through `makeOverlayRoute`.
using RouteBuilder = std::function<Route *(const QVariantMap &args)>;

namespace NamedRoutes {
void define(const QString &name, RouteBuilder builder);
bool has(const QString &name);
// The route `name` builds, or, when none is defined, the page that says the
// page is not available yet (named `name` too).
Route *build(const QString &name, const QVariantMap &args = {});
// The page of the route `name` builds, out of its route frame, to live inside
// another page; a stand-in's close button is hidden, since nothing there
// closes it. None when the route holds no page.
QWidget *buildContent(const QString &name, const QVariantMap &args = {});
// Builds and pushes on the navigator of `context` (the main window's when
// none); none when there is no navigator.
Route *push(const QString &name, const QVariantMap &args = {}, QWidget *context = nullptr);
// The same, then waits until it closes: the value it was popped with, or none.
QCoro::Task<QVariant> pushForResult(QString name, QVariantMap args = {}, QWidget *context = nullptr);
// Forgets every definition (tests that define their own).
void resetForTest();
} // namespace NamedRoutes

// A page route named `name`.
Route *pageRoute(const QString &name, QWidget *page);
