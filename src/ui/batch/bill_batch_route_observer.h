#pragma once

#include "ui/navigator/navigator.h"

// Ends the shared selection whenever the user moves to another page: a push
// or a pop of any route but a popup (sheet, dialog, loading overlay) or the
// batch modify page.
class BillBatchRouteObserver : public NavigatorObserver {
public:
    void didPush(Route *route, Route *previous) override;
    void didPop(Route *route, Route *previous) override;

    static bool _shouldIgnoreRoute(const Route *route);

private:
    static void _closePanel();
};

// The one observer of the root page stack.
BillBatchRouteObserver &billBatchRouteObserver();
// Registers it with the main window's navigator.
void installBillBatchRouteObserver(Navigator *navigator);
