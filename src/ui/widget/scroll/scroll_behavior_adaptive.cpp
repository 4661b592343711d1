/*
 * Sets the scroll bar policies and the bottom margin of a scroll area from the platform and the
 * scroll axis. The bar across the axis is always off.
 */
#include "ui/widget/scroll/scroll_behavior_adaptive.h"

#include <QAbstractScrollArea>

bool ScrollBehaviorAdaptive::showsScrollbar(Platform platform)
{
    switch (platform) {
    case Platform::Android:
    case Platform::IOS:
        return false;
    // Any platform not named above counts as one with scroll bars.
    default:
        return true;
    }
}

int ScrollBehaviorAdaptive::contentBottomInset(Platform platform, Qt::Orientation axis)
{
    return showsScrollbar(platform) && axis == Qt::Horizontal ? 2 : 0;
}

void ScrollBehaviorAdaptive::apply(QAbstractScrollArea *area, Qt::Orientation axis, Platform platform)
{
    if (!area)
        return;
    const bool bar = showsScrollbar(platform);
    const Qt::ScrollBarPolicy along = bar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (axis == Qt::Horizontal) {
        area->setHorizontalScrollBarPolicy(along);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        area->setVerticalScrollBarPolicy(along);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Only the bottom margin is replaced, not added to, so applying twice gives the same result.
    QMargins m = area->contentsMargins();
    m.setBottom(contentBottomInset(platform, axis));
    area->setContentsMargins(m);
}
