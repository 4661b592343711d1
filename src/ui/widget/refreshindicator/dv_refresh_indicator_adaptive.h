#pragma once

#include "ui/base/adaptive_scroll_behavior.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

// The pull-to-refresh of lists that refresh by pulling only on HarmonyOS:
// on the desktop platforms pulling never refreshes (pages offer a refresh
// button instead).
class DVRefreshIndicatorAdaptive {
public:
    static bool pullEnabledOn(AdaptiveScrollBehavior::Platform platform)
    {
        return platform == AdaptiveScrollBehavior::Platform::HarmonyOS;
    }
    static DVRefreshIndicator *attach(QAbstractScrollArea *child, std::function<QCoro::Task<>()> onRefresh,
        AdaptiveScrollBehavior::Platform platform = AdaptiveScrollBehavior::currentPlatform())
    {
        DVRefreshIndicatorOptions o;
        o.enabled = pullEnabledOn(platform);
        o.onRefresh = std::move(onRefresh);
        o.edgeOffset = 0;
        return new DVRefreshIndicator(child, std::move(o));
    }
};
