#include "ui/chooser/chooser_routes.h"

#include "generated/l10n/s.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

#include <QPointer>

#include <memory>

void registerChooserRoutes()
{
    // "currentBookId" marks the Routes::kChooseBookSheetV2 shown as chosen; the sheet closes with
    // the id of the tapped Routes::kChooseBookSheetV2.
    NamedRoutes::define(Routes::kChooseBookSheetV2, [](const QVariantMap &args) {
        auto sheet = std::make_shared<QPointer<ChooseBookSheetV2>>();
        ChooseBookSheetOptions o;
        o.title = S::title_choose_book();
        o.visibleFilter = BookVisibility::kVisible;
        o.currentBookId = args.value(QStringLiteral("currentBookId"), qint64(-2)).toLongLong();
        o.onSelect = [sheet](const Book &b) {
            if (*sheet)
                if (Navigator *nav = Navigator::of(*sheet))
                    nav->pop(QVariant::fromValue(b.bookId));
        };
        auto *w = new ChooseBookSheetV2(o);
        *sheet = w;
        // The route paints the panel: the sheet paints only its list card,
        // and its title would otherwise stand on the scrim.
        OverlayOptions overlay;
        overlay.routeName = Routes::kChooseBookSheetV2;
        return makeOverlayRoute(OverlayKind::Sheet, w, overlay);
    });
}
