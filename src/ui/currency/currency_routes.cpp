#include "ui/currency/currency_routes.h"

#include "ui/currency/currency_manage_page.h"
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"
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

    // "totals" (a CurrencyMoneyMap, or none) and "priceMap" (a
    // CurrencyPriceMap) are the figures the rows show; "title" and
    // "subTitle" head the sheet.
    const QString detail = QStringLiteral("CurrencySetDetailSheet");
    NamedRoutes::define(detail, [detail](const QVariantMap &args) {
        std::optional<CurrencyMoneyMap> totals;
        const QVariant given = args.value(QStringLiteral("totals"));
        if (given.canConvert<CurrencyMoneyMap>())
            totals = given.value<CurrencyMoneyMap>();
        auto *sheet = new CurrencySetDetailSheet(
            args.value(QStringLiteral("title")).toString(), args.value(QStringLiteral("subTitle")).toString(),
            [](const QString &) {}, std::move(totals),
            args.value(QStringLiteral("priceMap")).value<CurrencyPriceMap>());
        OverlayOptions o;
        o.routeName = detail;
        return makeOverlayRoute(OverlayKind::Sheet, sheet, o);
    });
}
