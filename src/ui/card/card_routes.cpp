#include "ui/card/card_routes.h"

#include "ui/asset/submit/asset_form_kit.h"
#include "ui/card/card_manage_page.h"
#include "ui/card/card_sort_page.h"
#include "ui/card/card_submit_page.h"
#include "ui/common/discard_guard.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"

namespace card_routes_detail {
// Desktop widths get a dialog of the account forms' size (the page's own
// size hint is a scroll area's, far too small for the form), others a page.
Route *pageOrDialog(const QString &name, QWidget *page, bool desktop)
{
    if (!desktop)
        return pageRoute(name, page);
    return assetFormRoute(page, name, true);
}
} // namespace card_routes_detail

void registerCardRoutes()
{
    NamedRoutes::define(Routes::kCardManage,
        [](const QVariantMap &) { return pageRoute(Routes::kCardManage, new CardManage()); });
    NamedRoutes::define(Routes::kCardSubmit, [](const QVariantMap &args) {
        std::optional<Card> card;
        if (args.contains(QStringLiteral("card")))
            card = args.value(QStringLiteral("card")).value<Card>();
        auto *page = new CardSubmitPage(card);
        return DiscardGuard::install(card_routes_detail::pageOrDialog(Routes::kCardSubmit, page,
                                         args.value(QStringLiteral("desktop")).toBool()),
            page);
    });
    NamedRoutes::define(Routes::kCardSort, [](const QVariantMap &args) {
        const bool desktop = args.value(QStringLiteral("desktop")).toBool();
        return card_routes_detail::pageOrDialog(Routes::kCardSort, new CardSortPage(desktop), desktop);
    });
}
