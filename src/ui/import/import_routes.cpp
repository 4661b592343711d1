/*
 * Ties each import route name to a function that builds its page or sheet. Arguments arrive in a
 * map by key, and a missing key falls back instead of failing: the sheet takes a default title,
 * the preview gets no pack, and the pack's bill list gets id 0.
 */
#include "ui/import/import_routes.h"

#include "generated/l10n/s.h"
#include "ui/bill/list/pack/bill_list_by_pack_page.h"
#include "ui/import/import_list.h"
#include "ui/import/import_page.h"
#include "ui/import/import_platform_list_sheet.h"
#include "ui/import/import_preview_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

#include <QPointer>

void registerImportRoutes()
{
    NamedRoutes::define(
        Routes::kImport, [](const QVariantMap &) { return pageRoute(Routes::kImport, new ImportPage()); });
    // Closes with the tapped source.
    NamedRoutes::define(Routes::kImportPlatformListSheet, [](const QVariantMap &args) {
        // The callback needs the sheet, which does not exist until its constructor has returned.
        // Both share this holder, filled just below, and the QPointer inside turns null if the
        // sheet is destroyed.
        auto held = std::make_shared<QPointer<QWidget>>();
        auto *sheet
            = new ImportPlatformListSheet(args.value(QStringLiteral("title"), S::import_source()).toString(),
                [held](const ImportPlatform &p) {
                    if (*held)
                        if (Navigator *nav = Navigator::of(*held))
                            nav->pop(QVariant::fromValue(p));
                });
        *held = sheet;
        OverlayOptions overlay;
        overlay.routeName = Routes::kImportPlatformListSheet;
        overlay.contentPaintsPanel = true;
        return makeOverlayRoute(OverlayKind::Sheet, sheet, overlay);
    });
    NamedRoutes::define(Routes::kImportPreview, [](const QVariantMap &args) {
        const QVariant pack = args.value(QStringLiteral("pack"));
        std::optional<ImportPack> held;
        // Accepts an optional pack as well as a plain one. Anything else leaves held empty, and
        // the preview page then shows its error text.
        if (pack.canConvert<std::optional<ImportPack>>())
            held = pack.value<std::optional<ImportPack>>();
        else if (pack.canConvert<ImportPack>())
            held = pack.value<ImportPack>();
        return pageRoute(Routes::kImportPreview, new ImportPreviewPage(held));
    });
    NamedRoutes::define(Routes::kImportList,
        [](const QVariantMap &) { return pageRoute(Routes::kImportList, new ImportList()); });
    NamedRoutes::define(Routes::kBillListByImportPack, [](const QVariantMap &args) {
        return pageRoute(Routes::kBillListByImportPack,
            new BillListByImportPack(args.value(QStringLiteral("packId")).toLongLong()));
    });
}
