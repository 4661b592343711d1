#include "ui/card/card_routes.h"

#include "ui/card/card_manage_page.h"
#include "ui/card/card_sort_page.h"
#include "ui/card/card_submit_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"

namespace card_routes_detail {
// Desktop widths get a dialog, others a page.
Route *pageOrDialog(const QString &name, QWidget *page, bool desktop)
{
    if (!desktop)
        return pageRoute(name, page);
    OverlayOptions o;
    o.routeName = name;
    return makeOverlayRoute(OverlayKind::Dialog, page, o);
}
} // namespace card_routes_detail

void registerCardRoutes()
{
    const QString list = QString::fromLatin1(CardManage::kRouteName);
    NamedRoutes::define(list, [list](const QVariantMap &) { return pageRoute(list, new CardManage()); });
    const QString submit = QString::fromLatin1(CardSubmitPage::kRouteName);
    NamedRoutes::define(submit, [submit](const QVariantMap &args) {
        std::optional<Card> card;
        if (args.contains(QStringLiteral("card")))
            card = args.value(QStringLiteral("card")).value<Card>();
        return card_routes_detail::pageOrDialog(
            submit, new CardSubmitPage(card), args.value(QStringLiteral("desktop")).toBool());
    });
    const QString sort = QString::fromLatin1(CardSortPage::kRouteName);
    NamedRoutes::define(sort, [sort](const QVariantMap &args) {
        const bool desktop = args.value(QStringLiteral("desktop")).toBool();
        return card_routes_detail::pageOrDialog(sort, new CardSortPage(desktop), desktop);
    });
}
