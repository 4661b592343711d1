/*
 * Registers the share card route, whose builder creates a new page from the "params" entry of its
 * arguments.
 */
#include "ui/share/share_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/share/share_card_page.h"

void registerShareRoutes()
{
    NamedRoutes::define(Routes::kShareCard, [](const QVariantMap &args) {
        return pageRoute(Routes::kShareCard,
            new ShareCardPage(args.value(QStringLiteral("params")).value<ShareCardParams>()));
    });
}
