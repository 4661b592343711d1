/*
 * Maps a side-navigation key to the route name and opening arguments of its page by comparing the
 * known keys in turn.
 */
#include "core/home_page/home_pane_routes.h"

#include "core/home_page/left_side_index_provider.h"

HomePaneRoute homePaneRouteFor(const QString &key)
{
    if (key == HomeNavKey::assets)
        return { Routes::kAssetList, {} };
    if (key == HomeNavKey::budgets)
        return { Routes::kBudgetManage, {} };
    if (key == HomeNavKey::baoxiao)
        return { Routes::kBxManage, { { QStringLiteral("type"), 0 } } };
    if (key == HomeNavKey::search)
        return { Routes::kSearch, {} };
    if (key == HomeNavKey::cards)
        return { Routes::kCardManage, {} };
    if (key == HomeNavKey::installRepeat)
        return { Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 0 } } };
    if (key == HomeNavKey::savingPlan)
        return { Routes::kSavingPlanHome, { { QStringLiteral("isV2"), false } } };
    if (key == HomeNavKey::settings)
        return { Routes::kSettings, {} };
    // "bills" and an unlisted key give the same result, so a new page needs its own branch above
    // or its key silently shows the bills.
    return {};
}
