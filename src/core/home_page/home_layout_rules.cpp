/*
 * Picks the home layout by testing the cases in order, the first match winning; what matches none
 * keeps the defaults of HomeLayoutChoice, the mobile layout without a column.
 */
#include "core/home_page/home_layout_rules.h"

#include "account/account_manager.h"
#include "responsive/responsive.h"

HomeLayoutChoice HomeLayoutRules::choose(bool needTokenRefresh, QSizeF window)
{
    HomeLayoutChoice c;
    if (needTokenRefresh) {
        c.kind = HomeLayoutChoice::Kind::TokenRefresh;
        return c;
    }
    if (Responsive::isDesktop(window)) {
        c.kind = HomeLayoutChoice::Kind::Desktop;
        c.leftWidth = kDesktopLeftWidth;
        return c;
    }
    // A tablet window in portrait fails this test and falls through to the mobile layout.
    if (Responsive::isTablet(window) && Responsive::isLandscape(window)) {
        c.kind = HomeLayoutChoice::Kind::TabletLandscape;
        c.leftWidth = Responsive::isBroadScreen(window) ? kBroadTabletLeftWidth : kDesktopLeftWidth;
        c.showSearch = true;
        c.spacer = 1;
        return c;
    }
    return c;
}

bool HomeLayoutRules::needTokenRefresh()
{
    const AccountManager &a = AccountManager::instance();
    // A missing token does not count; it must be present and empty.
    return a.user().has_value() && a.token().has_value() && a.token()->isEmpty();
}
