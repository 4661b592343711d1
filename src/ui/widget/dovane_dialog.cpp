/*
 * Pushes a loading dialog as a route of its own and returns without waiting for it to close. A
 * context without a navigator gives null before any dialog is allocated.
 */
#include "ui/widget/dovane_dialog.h"

#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/widget/loading_dialog.h"

Route *showLoadingDialog(QWidget *context, std::function<void()> onDismiss, bool cancelOnTouchOutSide)
{
    if (!Navigator::of(context))
        return nullptr;
    auto *dialog = new LoadingDialog(cancelOnTouchOutSide, std::move(onDismiss));
    OverlayOptions o;
    o.routeName = QStringLiteral("loading_dialog");
    Route *route = makeOverlayRoute(OverlayKind::Loading, dialog, o);
    // The dialog hears taps on the scrim itself.
    route->installEventFilter(dialog);
    return Navigator::of(context)->push(route);
}
