/*
 * Builds the entries of the side navigation, in display order, from the conditions the caller
 * passes in. An entry whose condition fails is left out altogether, so positions shift and an
 * entry is best identified by its key. Signed out with the options off, the list is bills, budgets
 * and settings.
 */
#include "core/home_page/left_side_items.h"

#include "core/home_page/left_side_index_provider.h"
#include "generated/l10n/s.h"

namespace {
LeftSideItem navItem(const QString &key, const QString &title, const QString &icon)
{
    // "nav_card" becomes assets/nav/nav_card.svg and, for the filled form,
    // assets/nav/nav_card_fill.svg.
    return { key, title, QStringLiteral("assets/nav/%1.svg").arg(icon),
        QStringLiteral("assets/nav/%1_fill.svg").arg(icon) };
}
} // namespace

QList<LeftSideItem> leftSideItems(const LeftSideConditions &c)
{
    QList<LeftSideItem> items;
    // Written out in full because its icons lie in assets/tab, a folder navItem does not use.
    items << LeftSideItem { HomeNavKey::bills, S::bill(), QStringLiteral("assets/tab/bill.svg"),
        QStringLiteral("assets/tab/bill_fill.svg") };
    if (c.assetOn)
        items << navItem(HomeNavKey::assets, S::asset_title_short(), QStringLiteral("nav_asset"));
    items << navItem(HomeNavKey::budgets, S::budget_manage_title_short(), QStringLiteral("nav_budget"));
    // Needs the sign-in as well as the switch, while assets depend on their switch alone.
    if (c.signedIn && c.baoxiaoOn)
        items << navItem(HomeNavKey::baoxiao, S::baoxiao(), QStringLiteral("nav_baoxiao"));
    if (c.showSearch)
        items << navItem(HomeNavKey::search, S::common_search(), QStringLiteral("nav_search"));
    if (c.signedIn) {
        items << navItem(HomeNavKey::cards, S::card_manage_title_short(), QStringLiteral("nav_card"));
        items << navItem(
            HomeNavKey::installRepeat, S::repeattask_installment_title_short(), QStringLiteral("nav_repeat"));
        items << navItem(HomeNavKey::savingPlan, S::saving_plan_short(), QStringLiteral("nav_saving"));
    }
    items << navItem(HomeNavKey::settings, S::common_setting(), QStringLiteral("nav_settings"));
    return items;
}
