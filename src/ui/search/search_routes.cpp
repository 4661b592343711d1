/*
 * Registers the search route, whose builder makes a new SearchPage on each call, then the
 * gallery's routes.
 */
#include "ui/search/search_routes.h"

#include "ui/gallery/gallery_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/search/search_page.h"

void registerSearchRoutes()
{
    NamedRoutes::define(Routes::kSearch,
        [](const QVariantMap &) -> Route * { return pageRoute(Routes::kSearch, new SearchPage()); });
    registerGalleryRoutes();
}
