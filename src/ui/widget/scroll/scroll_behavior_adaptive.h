#pragma once

#include "ui/base/adaptive_scroll_behavior.h"

#include <qnamespace.h>

class QAbstractScrollArea;

// Scrollbars on the desktop platforms only; touch platforms scroll without
// one. A horizontal list on the desktop keeps its content 2 above the bottom
// edge, clear of the bar.
class ScrollBehaviorAdaptive {
public:
    using Platform = AdaptiveScrollBehavior::Platform;

    static bool showsScrollbar(Platform platform);
    static int contentBottomInset(Platform platform, Qt::Orientation axis);
    static void apply(QAbstractScrollArea *area, Qt::Orientation axis,
        Platform platform = AdaptiveScrollBehavior::currentPlatform());
};
