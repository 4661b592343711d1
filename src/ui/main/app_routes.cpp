#include "ui/main/app_routes.h"

#include "ui/asset/asset_routes.h"
#include "ui/billdisplay/bill_show_setting_page.h"
#include "ui/chooser/chooser_routes.h"

void registerAppRoutes()
{
    registerAssetRoutes();
    registerChooserRoutes();
    registerBillDisplayRoutes();
}
