#include "core/home_page/home_pane_routes.h"

#include "core/home_page/left_side_index_provider.h"

HomePaneRoute homePaneRouteFor(const QString &key)
{
    if (key == HomeNavKey::assets)
        return { QStringLiteral("AssetListPage"), {} };
    if (key == HomeNavKey::budgets)
        return { QStringLiteral("BudgetManagePage"), {} };
    if (key == HomeNavKey::baoxiao)
        return { QStringLiteral("BxManagePage"), { { QStringLiteral("type"), 0 } } };
    if (key == HomeNavKey::search)
        return { QStringLiteral("SearchPage"), {} };
    if (key == HomeNavKey::cards)
        return { QStringLiteral("CardManage"), {} };
    if (key == HomeNavKey::installRepeat)
        return { QStringLiteral("RepeatTaskTabPage"), { { QStringLiteral("tab"), 0 } } };
    if (key == HomeNavKey::savingPlan)
        return { QStringLiteral("SavingPlanHomePage"), { { QStringLiteral("isV2"), false } } };
    if (key == HomeNavKey::settings)
        return { QStringLiteral("SettingsPage"), {} };
    return {};
}
