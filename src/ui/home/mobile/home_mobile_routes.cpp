#include "ui/home/mobile/home_mobile_routes.h"

#include "ui/home/mobile/home_page_for_mobile_v2.h"
#include "ui/navigator/named_routes.h"

void registerHomeMobileRoutes()
{
    const QString name = QString::fromLatin1(HomePageForMobileV2::kRouteName);
    NamedRoutes::define(
        name, [name](const QVariantMap &) -> Route * { return pageRoute(name, new HomePageForMobileV2()); });
}
