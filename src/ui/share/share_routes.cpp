#include "ui/share/share_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/share/share_card_page.h"

void registerShareRoutes()
{
    NamedRoutes::define(QStringLiteral("ShareCardPage"), [](const QVariantMap &args) {
        return pageRoute(QStringLiteral("ShareCardPage"),
            new ShareCardPage(args.value(QStringLiteral("params")).value<ShareCardParams>()));
    });
}
