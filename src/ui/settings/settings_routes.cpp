#include "ui/settings/settings_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/settings/security_protect_option_sheet.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/v2/setting_pages_v2.h"
#include "ui/v2/components/bottom_sheet_v2.h"

void registerSettingsRoutes()
{
    NamedRoutes::define(SettingsPage::kRouteName,
        [](const QVariantMap &) { return pageRoute(SettingsPage::kRouteName, new SettingsPage()); });
    NamedRoutes::define(SecurityProtectOptionSheet::kRouteName, [](const QVariantMap &) {
        SheetV2Options o;
        o.routeName = SecurityProtectOptionSheet::kRouteName;
        o.isOverHalf = true;
        return sheetV2Route(new SecurityProtectOptionSheet(), o);
    });
    registerSettingPagesV2();
}
