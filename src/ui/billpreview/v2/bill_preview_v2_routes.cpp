/*
 * Registers the factory that turns a named push into a BillPreviewSheetV2 route.
 */
#include "ui/billpreview/v2/bill_preview_v2_routes.h"

#include "ui/billpreview/v2/bill_preview_sheet_v2.h"
#include "ui/navigator/named_routes.h"

void registerBillPreviewV2Routes()
{
    NamedRoutes::define(Routes::kBillPreviewSheetV2, [](const QVariantMap &args) -> Route * {
        const QVariant bill = args.value(QStringLiteral("bill"));
        // An absent key yields an invalid QVariant, which cannot convert either, so a push without
        // a bill gives a null route.
        if (!bill.canConvert<Bill>())
            return nullptr;
        return BillPreviewSheetV2::route(bill.value<Bill>(),
            args.value(QStringLiteral("showLinkedBills"), true).toBool(),
            args.value(QStringLiteral("showActions"), true).toBool());
    });
}
