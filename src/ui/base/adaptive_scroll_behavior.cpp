#include "ui/base/adaptive_scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScroller>
#include <QScrollerProperties>

AdaptiveScrollBehavior::Physics AdaptiveScrollBehavior::getScrollPhysics(Platform platform)
{
    switch (platform) {
    case Platform::HarmonyOS:
    case Platform::Android:
    case Platform::IOS:
        return Physics::Bouncing;
    default:
        return Physics::Clamping;
    }
}

AdaptiveScrollBehavior::Platform AdaptiveScrollBehavior::currentPlatform()
{
#if defined(Q_OS_WIN)
    return Platform::Windows;
#elif defined(Q_OS_MACOS)
    return Platform::MacOS;
#elif defined(Q_OS_ANDROID)
    return Platform::Android;
#elif defined(Q_OS_IOS)
    return Platform::IOS;
#else
    return Platform::Linux;
#endif
}

void AdaptiveScrollBehavior::apply(QAbstractScrollArea *area)
{
    if (!area || getScrollPhysics(currentPlatform()) == Physics::Clamping)
        return;
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    QScrollerProperties props = QScroller::scroller(area->viewport())->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.5);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
    QScroller::scroller(area->viewport())->setScrollerProperties(props);
}
