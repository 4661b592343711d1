#include "ui/search/search_routes.h"

#include "ui/gallery/gallery_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/search/search_page.h"

void registerSearchRoutes()
{
    const QString name = QString::fromLatin1(SearchPage::kRouteName);
    NamedRoutes::define(
        name, [name](const QVariantMap &) -> Route * { return pageRoute(name, new SearchPage()); });
    registerGalleryRoutes();
}
