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
    const QString name = QString::fromLatin1(HomePageForMobileV2::kRouteName);
    NamedRoutes::define(
        name, [name](const QVariantMap &) -> Route * { return pageRoute(name, new HomePageForMobileV2()); });

    const QString stat = QString::fromLatin1(HomeStatSubPageV2::kRouteName);
    NamedRoutes::define(stat, [stat](const QVariantMap &args) -> Route * {
        std::optional<DateFilter> period;
        const QVariant given = args.value(QStringLiteral("dateFilter"));
        if (given.isValid() && given.canConvert<DateFilter>())
            period = given.value<DateFilter>();
        return pageRoute(
            stat, new HomeStatSubPageV2(period, args.value(QStringLiteral("showBack")).toBool()));
    });
    const QString asset = QString::fromLatin1(HomeAssetSubPageV2::kRouteName);
    NamedRoutes::define(asset,
        [asset](const QVariantMap &) -> Route * { return pageRoute(asset, new HomeAssetSubPageV2()); });
    const QString mine = QString::fromLatin1(HomeMineSubPageV2::kRouteName);
    NamedRoutes::define(mine, [mine](const QVariantMap &args) -> Route * {
        return pageRoute(mine, new HomeMineSubPageV2(args.value(QStringLiteral("showBack")).toBool()));
    });

    // "categoryStat" (a CategoryStat with sub-categories), "colorIndex" (its
    // rank), "currencyFilter" (or none), "showMoM", and "onTap" (a
    // std::function taking the tapped part's CategoryStat).
    const QString subCate = QStringLiteral("SubCateStatListSheetV2");
    NamedRoutes::define(subCate, [subCate](const QVariantMap &args) -> Route * {
        const QVariant stat = args.value(QStringLiteral("categoryStat"));
        if (!stat.canConvert<CategoryStat>())
            return nullptr;
        using OnTap = std::function<void(const CategoryStat &)>;
        const OnTap onTap = args.value(QStringLiteral("onTap")).value<OnTap>();
        std::optional<CurrencyFilter> currency;
        const QVariant given = args.value(QStringLiteral("currencyFilter"));
        if (given.canConvert<CurrencyFilter>())
            currency = given.value<CurrencyFilter>();
        auto *sheet = new SubCateStatListSheetV2(
            stat.value<CategoryStat>(), args.value(QStringLiteral("colorIndex")).toInt(),
            [onTap](const CategoryStat &part, int) {
                if (onTap)
                    onTap(part);
            },
            currency, args.value(QStringLiteral("showMoM")).toBool());
        SheetV2Options o;
        o.routeName = subCate;
        return sheetV2Route(sheet, o);
    });
}
