#include "ui/currency/currency_routes.h"

#include "ui/currency/currency_manage_page.h"
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

void registerCurrencyRoutes()
{
    NamedRoutes::define(Routes::kCurrencyManage, [](const QVariantMap &args) {
        auto *page = new CurrencyManagePage();
        if (args.value(QStringLiteral("mobile")).toBool())
            return pageRoute(Routes::kCurrencyManage, page);
        OverlayOptions o;
        o.routeName = Routes::kCurrencyManage;
        o.contentPaintsPanel = true;
        return makeOverlayRoute(OverlayKind::Dialog, page, o);
    });

    // "totals" (a CurrencyMoneyMap, or none) and "priceMap" (a
    // CurrencyPriceMap) are the figures the rows show; "title" and
    // "subTitle" head the sheet.
    NamedRoutes::define(Routes::kCurrencySetDetailSheet, [](const QVariantMap &args) {
        std::optional<CurrencyMoneyMap> totals;
        const QVariant given = args.value(QStringLiteral("totals"));
        if (given.canConvert<CurrencyMoneyMap>())
            totals = given.value<CurrencyMoneyMap>();
        auto *sheet = new CurrencySetDetailSheet(
            args.value(QStringLiteral("title")).toString(), args.value(QStringLiteral("subTitle")).toString(),
            [](const QString &) {}, std::move(totals),
            args.value(QStringLiteral("priceMap")).value<CurrencyPriceMap>());
        OverlayOptions o;
        o.routeName = Routes::kCurrencySetDetailSheet;
        return makeOverlayRoute(OverlayKind::Sheet, sheet, o);
    });
}
