/*
 * Passes pushes and pops of a navigator through one filter and ends the shared bill selection for
 * those that count as a page change.
 */
#include "ui/batch/bill_batch_route_observer.h"

#include "core/batch/bill_batch_notifier.h"
#include "core/routes/route_names.h"

BillBatchRouteObserver &billBatchRouteObserver()
{
    static BillBatchRouteObserver observer;
    return observer;
}

void installBillBatchRouteObserver(Navigator *navigator)
{
    if (navigator)
        navigator->addObserver(&billBatchRouteObserver());
}

bool BillBatchRouteObserver::_shouldIgnoreRoute(const Route *route)
{
    // A missing route is not ignored, so it counts as a page change and closes the panel.
    if (!route)
        return false;
    return route->isOverlay() || route->name() == Routes::kBatchModify;
}

void BillBatchRouteObserver::_closePanel()
{
    if (billBatchProvider().state().isSelectionMode())
        billBatchProvider().exitSelectionMode();
}

void BillBatchRouteObserver::didPush(Route *route, Route *)
{
    if (!_shouldIgnoreRoute(route))
        _closePanel();
}

void BillBatchRouteObserver::didPop(Route *route, Route *)
{
    if (!_shouldIgnoreRoute(route))
        _closePanel();
}
