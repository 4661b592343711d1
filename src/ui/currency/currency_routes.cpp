#include "ui/currency/currency_routes.h"

#include "ui/currency/currency_manage_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

void registerCurrencyRoutes()
{
    const QString name = QString::fromLatin1(CurrencyManagePage::kRouteName);
    NamedRoutes::define(name, [name](const QVariantMap &args) {
        auto *page = new CurrencyManagePage();
        if (args.value(QStringLiteral("mobile")).toBool())
            return pageRoute(name, page);
        OverlayOptions o;
        o.routeName = name;
        o.contentPaintsPanel = true;
        return makeOverlayRoute(OverlayKind::Dialog, page, o);
    });
}
