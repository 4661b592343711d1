/*
 * Ties route names to the code that builds the settings screen and the app-lock sheet, then
 * registers the newer pages.
 */
#include "ui/settings/settings_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/settings/security_protect_option_sheet.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/v2/setting_pages_v2.h"
#include "ui/v2/components/bottom_sheet_v2.h"

void registerSettingsRoutes()
{
    // The page is created in the callback, not during registration.
    NamedRoutes::define(Routes::kSettings,
        [](const QVariantMap &) { return pageRoute(Routes::kSettings, new SettingsPage()); });
    NamedRoutes::define(Routes::kSecurityProtectOptionSheet, [](const QVariantMap &) {
        // The sheet's options repeat the name it is defined under.
        SheetV2Options o;
        o.routeName = Routes::kSecurityProtectOptionSheet;
        o.isOverHalf = true;
        return sheetV2Route(new SecurityProtectOptionSheet(), o);
    });
    registerSettingPagesV2();
}
