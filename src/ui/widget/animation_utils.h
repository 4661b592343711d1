#pragma once

#include <QPointF>

#include <functional>

class QVariantAnimation;
class QWidget;

class AnimationUtils {
public:
    // The slide of drop-down filter panels, as a fraction of the panel's
    // size: from (0, -1) to (0, 0) along an ease-in-out curve as `t` runs
    // from 0 to 1, so the panel enters from one panel height above its place.
    static QPointF dropDownPanelOffset(double t);
    // Slides `panel` in (or out when `reverse`) over `ms` from its resting
    // position `rest`; `done` runs at the end. Through the animation helper,
    // so tests land at once.
    static QVariantAnimation *buildDropDownPanelAnim(
        QWidget *panel, QPoint rest, int ms, bool reverse = false, std::function<void()> done = {});
};
