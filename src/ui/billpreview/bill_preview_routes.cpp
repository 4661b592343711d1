/*
 * Connects the bill detail screens to the app by filling the row hooks for edit and delete and
 * defining two named routes that unpack their bill from the argument map.
 */
#include "ui/billpreview/bill_preview_routes.h"

#include "ui/billfilter/baoxiao_pack_detail_page.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billpreview/bill_handler.h"
#include "ui/billpreview/bill_preview_sheet.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"

void registerBillPreviewRoutes()
{
    // The spoken Edit and Delete of every bill row do what the detail
    // sheet's buttons do.
    BillRowHooks &hooks = BillRowHooks::instance();
    // The hooks capture nothing, so they depend on no widget's lifetime; the calling row passes
    // itself in.
    hooks.editBill = [](QWidget *from, const Bill &bill) { BillHandler::onEditBill(from, bill); };
    hooks.deleteBill = [](QWidget *from, const Bill &bill) { BillHandler::onDeleteBill(from, bill); };
    NamedRoutes::define(Routes::kBillPreviewSheet, [](const QVariantMap &args) {
        // If "bill" is absent or of another type, value<Bill>() yields a default-constructed Bill.
        return BillPreviewSheet::route(args.value(QStringLiteral("bill")).value<Bill>());
    });
    NamedRoutes::define(Routes::kBaoxiaoPackDetail, [](const QVariantMap &args) {
        return pageRoute(Routes::kBaoxiaoPackDetail,
            new BaoxiaoPackDetailPage(args.value(QStringLiteral("bill")).value<Bill>()));
    });
}
