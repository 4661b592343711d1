#include "ui/main/app_routes.h"

#include "ui/asset/preview/asset_list_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/widget/image/image_routes.h"

void registerAppRoutes()
{
    NamedRoutes::define(QString::fromLatin1(AssetListPage::kRouteName), [](const QVariantMap &) {
        return pageRoute(QString::fromLatin1(AssetListPage::kRouteName), new AssetListPage());
    });
    registerImageRoutes();
}
