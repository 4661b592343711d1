#pragma once

#include "ui/navigator/route.h"
#include "ui/theme/app_theme.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

enum class OverlayKind { Sheet, Dialog, Loading };

// What a kind of overlay looks like unless its caller says otherwise.
struct OverlayDefaults {
    double radius;
    std::optional<ColorRole> panelRole; // none: the content paints its own panel
    bool dismissible; // a tap on the scrim or Esc closes it
};
OverlayDefaults overlayDefaults(OverlayKind kind);

struct OverlayOptions {
    QString routeName;
    std::optional<bool> dismissible;
    // The content paints its own rounded panel: the route paints none.
    bool contentPaintsPanel = false;
    std::optional<QColor> panelColor;
    std::optional<double> radius;
    // Sheets only: height as fractions of the navigator's height.
    std::optional<std::pair<double, double>> sheetHeightRange;
    // Spoken label of the scrim; sheets default to the "dismiss sheet" text.
    std::optional<QString> scrimLabel;
    std::function<bool()> willPop;
};

// The route for `content`, not yet pushed.
Route *makeOverlayRoute(OverlayKind kind, QWidget *content, const OverlayOptions &options = {});
// The one way every sheet, dialog and loading overlay opens: pushes it on the
// navigator of `context`. Without a navigator the content is deleted and
// none is returned.
Route *pushOverlay(QWidget *context, OverlayKind kind, QWidget *content, const OverlayOptions &options = {});
// The same, then waits until it closes: the value it was popped with, or none.
QCoro::Task<QVariant> showOverlay(
    QWidget *context, OverlayKind kind, QWidget *content, OverlayOptions options = {});
