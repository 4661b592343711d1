#include "ui/navigator/overlay.h"

#include "generated/l10n/s/a11y.h"
#include "ui/navigator/navigator.h"
#include "ui/v2/styles/kit_styles.h"

OverlayDefaults overlayDefaults(OverlayKind kind)
{
    switch (kind) {
    case OverlayKind::Sheet:
        return { KitStyles::kSheetRadius, ColorRole::BottomSheet, true };
    case OverlayKind::Dialog:
        return { KitStyles::kDialogRadius, ColorRole::DialogBackground, true };
    case OverlayKind::Loading:
        return { KitStyles::kLoadingRadius, std::nullopt, false };
    }
    return { KitStyles::kDialogRadius, ColorRole::DialogBackground, true };
}

namespace {
RouteKind routeKind(OverlayKind kind)
{
    switch (kind) {
    case OverlayKind::Sheet:
        return RouteKind::Sheet;
    case OverlayKind::Dialog:
        return RouteKind::Dialog;
    case OverlayKind::Loading:
        return RouteKind::Loading;
    }
    return RouteKind::Dialog;
}
} // namespace

Route *makeOverlayRoute(OverlayKind kind, QWidget *content, const OverlayOptions &o)
{
    const OverlayDefaults d = overlayDefaults(kind);
    auto *route = new Route(routeKind(kind), o.routeName, content);
    route->setBarrierDismissible(o.dismissible.value_or(d.dismissible));
    route->setPanelRadius(o.radius.value_or(d.radius));
    if (o.panelColor)
        route->setPanelColor(*o.panelColor);
    else if (o.contentPaintsPanel || !d.panelRole)
        route->setPanelColor(Qt::transparent);
    else
        route->setPanelRole(*d.panelRole);
    if (kind == OverlayKind::Sheet) {
        if (o.sheetHeightRange)
            route->setSheetHeightRange(o.sheetHeightRange->first, o.sheetHeightRange->second);
        route->setScrimLabel(o.scrimLabel.value_or(S::a11y_dismiss_sheet()));
    } else if (o.scrimLabel) {
        route->setScrimLabel(*o.scrimLabel);
    }
    if (o.willPop)
        route->setWillPop(o.willPop);
    return route;
}

Route *pushOverlay(QWidget *context, OverlayKind kind, QWidget *content, const OverlayOptions &options)
{
    Navigator *nav = Navigator::of(context);
    if (!nav) {
        delete content;
        return nullptr;
    }
    return nav->push(makeOverlayRoute(kind, content, options));
}

QCoro::Task<QVariant> showOverlay(
    QWidget *context, OverlayKind kind, QWidget *content, OverlayOptions options)
{
    Navigator *nav = Navigator::of(context);
    if (!nav) {
        delete content;
        co_return QVariant();
    }
    co_return co_await nav->pushForResult(makeOverlayRoute(kind, content, options));
}
