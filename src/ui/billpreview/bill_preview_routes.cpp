#include "ui/billpreview/bill_preview_routes.h"

#include "ui/billfilter/baoxiao_pack_detail_page.h"
#include "ui/billpreview/bill_preview_sheet.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"

void registerBillPreviewRoutes()
{
    NamedRoutes::define(QStringLiteral("BillPreviewSheet"), [](const QVariantMap &args) {
        return BillPreviewSheet::route(args.value(QStringLiteral("bill")).value<Bill>());
    });
    NamedRoutes::define(QStringLiteral("BaoxiaoPackDetailPage"), [](const QVariantMap &args) {
        return pageRoute(QStringLiteral("BaoxiaoPackDetailPage"),
            new BaoxiaoPackDetailPage(args.value(QStringLiteral("bill")).value<Bill>()));
    });
}
