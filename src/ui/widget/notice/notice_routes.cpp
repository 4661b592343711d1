/*
 * Registers the builder that opens the version-history sheet by route name; each call creates a
 * new dialog with the default link opener.
 */
#include "ui/widget/notice/notice_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/widget/notice/upgrade_info_dialog.h"

void registerNoticeRoutes()
{
    NamedRoutes::define(Routes::kUpgradeInfoDialog, [](const QVariantMap &) {
        SheetV2Options o;
        o.isOverHalf = true;
        o.routeName = Routes::kUpgradeInfoDialog;
        return sheetV2Route(new UpgradeInfoDialog(), o);
    });
}
