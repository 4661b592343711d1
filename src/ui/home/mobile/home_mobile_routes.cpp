/*
 * Fills the named-route table with one builder per narrow-home screen. Nothing is constructed at
 * registration: a builder runs with its argument map when its route is made, and creates a fresh
 * widget that it wraps as a page or as a bottom sheet. Arguments travel as loosely typed variants,
 * so each builder that takes them unpacks them itself and falls back when a key is absent.
 */
#include "ui/home/mobile/home_mobile_routes.h"

#include "bean/filter/date_filter.h"
#include "ui/home/mobile/home_asset_sub_page_v2.h"
#include "ui/home/mobile/home_mine_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"
#include "ui/home/mobile/home_stat_sub_page_v2.h"
#include "ui/home/mobile/sub_cate_stat_list_sheet_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/v2/components/bottom_sheet_v2.h"

void registerHomeMobileRoutes()
{
    NamedRoutes::define(Routes::kHomePageForMobileV2, [](const QVariantMap &) -> Route * {
        return pageRoute(Routes::kHomePageForMobileV2, new HomePageForMobileV2());
    });

    NamedRoutes::define(Routes::kHomeStatSubV2, [](const QVariantMap &args) -> Route * {
        std::optional<DateFilter> period;
        const QVariant given = args.value(QStringLiteral("dateFilter"));
        // A missing or foreign value leaves the period empty, so the page can tell "none given"
        // from a default-built DateFilter.
        if (given.isValid() && given.canConvert<DateFilter>())
            period = given.value<DateFilter>();
        return pageRoute(Routes::kHomeStatSubV2,
            new HomeStatSubPageV2(period, args.value(QStringLiteral("showBack")).toBool()));
    });
    NamedRoutes::define(Routes::kHomeAssetSubV2, [](const QVariantMap &) -> Route * {
        return pageRoute(Routes::kHomeAssetSubV2, new HomeAssetSubPageV2());
    });
    NamedRoutes::define(Routes::kHomeMineSubV2, [](const QVariantMap &args) -> Route * {
        // A missing "showBack" reads as false, so a caller that pushes this as a page must pass
        // true.
        return pageRoute(
            Routes::kHomeMineSubV2, new HomeMineSubPageV2(args.value(QStringLiteral("showBack")).toBool()));
    });

    // "categoryStat" (a CategoryStat with sub-categories), "colorIndex" (its
    // rank), "currencyFilter" (or none), "showMoM", and "onTap" (a
    // std::function taking the tapped part's CategoryStat).
    NamedRoutes::define(Routes::kSubCateStatListSheetV2, [](const QVariantMap &args) -> Route * {
        const QVariant stat = args.value(QStringLiteral("categoryStat"));
        // The stat is the one required argument; without it no sheet is built and the caller gets
        // a null route.
        if (!stat.canConvert<CategoryStat>())
            return nullptr;
        using OnTap = std::function<void(const CategoryStat &)>;
        // The variant must hold exactly this std::function type; a bare lambda stored in it comes
        // out as an empty function.
        const OnTap onTap = args.value(QStringLiteral("onTap")).value<OnTap>();
        std::optional<CurrencyFilter> currency;
        const QVariant given = args.value(QStringLiteral("currencyFilter"));
        if (given.canConvert<CurrencyFilter>())
            currency = given.value<CurrencyFilter>();
        // The callback is captured by copy because taps come after this builder has returned. A
        // missing "colorIndex" becomes 0.
        auto *sheet = new SubCateStatListSheetV2(
            stat.value<CategoryStat>(), args.value(QStringLiteral("colorIndex")).toInt(),
            [onTap](const CategoryStat &part, int) {
                if (onTap)
                    onTap(part);
            },
            currency, args.value(QStringLiteral("showMoM")).toBool());
        SheetV2Options o;
        o.routeName = Routes::kSubCateStatListSheetV2;
        return sheetV2Route(sheet, o);
    });
}
