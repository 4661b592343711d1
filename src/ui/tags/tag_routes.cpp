/*
 * Registers builders that turn a map of arguments into a route for the tag management page and the
 * two ordering pages. The ordering pages take the same `desktop` flag for their frame and for
 * their own `inSheet` argument, so the two agree; a missing flag reads as false and gives a page.
 */
#include "ui/tags/tag_routes.h"

#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/tags/sort/tag_sort_pages.h"

namespace {
// Desktop widths get a dialog with a close button, others a page.
Route *pageOrDialog(const QString &name, QWidget *page, bool desktop)
{
    if (!desktop)
        return pageRoute(name, page);
    OverlayOptions o;
    o.routeName = name;
    return makeOverlayRoute(OverlayKind::Dialog, page, o);
}
} // namespace

void registerTagRoutes()
{
    NamedRoutes::define(Routes::kTagManage, [](const QVariantMap &args) {
        return pageRoute(
            Routes::kTagManage, new TagManagePage(args.value(QStringLiteral("initialIndex"), 0).toInt()));
    });
    NamedRoutes::define(Routes::kTagSort, [](const QVariantMap &args) {
        const bool desktop = args.value(QStringLiteral("desktop")).toBool();
        std::optional<QString> group;
        // An absent key leaves the group unset, while a key holding a null value becomes an empty
        // string.
        if (args.contains(QStringLiteral("groupId")))
            group = args.value(QStringLiteral("groupId")).toString();
        return pageOrDialog(Routes::kTagSort, new TagSortPage(group, desktop), desktop);
    });
    NamedRoutes::define(Routes::kTagGroupSort, [](const QVariantMap &args) {
        const bool desktop = args.value(QStringLiteral("desktop")).toBool();
        return pageOrDialog(Routes::kTagGroupSort, new TagGroupSortPage(desktop), desktop);
    });
}
