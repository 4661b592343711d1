#include "ui/widget/dovane_dialog.h"

#include "ui/navigator/navigator.h"
#include "ui/widget/loading_dialog.h"

Route *showLoadingDialog(QWidget *context, std::function<void()> onDismiss, bool cancelOnTouchOutSide)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto *dialog = new LoadingDialog(cancelOnTouchOutSide, std::move(onDismiss));
    auto *route = new Route(RouteKind::Loading, QStringLiteral("loading_dialog"), dialog);
    route->setBarrierDismissible(false);
    route->setPanelColor(Qt::transparent);
    route->installEventFilter(dialog);
    return nav->push(route);
}
