#include "ui/asset/asset_routes.h"

#include "generated/l10n/s.h"
#include "ui/asset/credit/grace_period_list_page.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/components/bottom_sheet_v2.h"

void registerAssetRoutes()
{
    NamedRoutes::define(QString::fromLatin1(AssetListPage::kRouteName), [](const QVariantMap &) {
        return pageRoute(QString::fromLatin1(AssetListPage::kRouteName), new AssetListPage());
    });
    // A sheet in narrow windows, a dialog otherwise ("mobile" says which).
    NamedRoutes::define(QString::fromLatin1(GracePeriodListPage::kRouteName), [](const QVariantMap &args) {
        DVBottomSheetV2::Options frame;
        frame.title = S::grace_period();
        frame.subtitle = S::grace_period_group();
        frame.child = new GracePeriodListPage();
        frame.heightFactor = 0.8;
        auto *sheet = new DVBottomSheetV2(std::move(frame));
        const bool mobile = args.value(QStringLiteral("mobile")).toBool();
        OverlayOptions o;
        o.routeName = QString::fromLatin1(GracePeriodListPage::kRouteName);
        return makeOverlayRoute(mobile ? OverlayKind::Sheet : OverlayKind::Dialog, sheet, o);
    });
}
