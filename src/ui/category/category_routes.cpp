/*
 * Ties the route names of the category pages to the functions that build them. Each builder reads
 * its page's values from the argument map when it is called, with fallbacks for missing keys, so
 * the key strings and value types here must match what callers pass. Registration has to run
 * before one of these names is used.
 */
#include "ui/category/category_routes.h"

#include "ui/category/manage/category_delete_check_page.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/category/sort/cate_sort_page.h"
#include "ui/category/submit/category_submit_page.h"
#include "ui/common/discard_guard.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"

namespace {
// Only a missing key gives nullopt; a value that is present but does not convert gives a default
// Category.
std::optional<Category> categoryArg(const QVariantMap &args, const char *key)
{
    const QString name = QString::fromLatin1(key);
    if (!args.contains(name))
        return std::nullopt;
    return args.value(name).value<Category>();
}
} // namespace

void registerCategoryRoutes()
{
    NamedRoutes::define(Routes::kCategoryManage, [](const QVariantMap &args) {
        return pageRoute(Routes::kCategoryManage,
            new CategoryManagePage(args.value(QStringLiteral("bookId"), qint64(-1)).toLongLong(),
                args.value(QStringLiteral("tab"), 0).toInt()));
    });
    NamedRoutes::define(Routes::kCategorySubmit, [](const QVariantMap &args) {
        // Stays empty when the key is missing, so the page can tell that from a given id; the
        // management route passes -1 instead.
        std::optional<qint64> book;
        if (args.contains(QStringLiteral("bookId")))
            book = args.value(QStringLiteral("bookId")).toLongLong();
        auto *page = new CategorySubmitPage(book, args.value(QStringLiteral("type"), 0).toInt(),
            categoryArg(args, "category"), categoryArg(args, "parent"));
        return DiscardGuard::install(pageRoute(Routes::kCategorySubmit, page), page);
    });
    NamedRoutes::define(Routes::kCategoryDeleteCheck, [](const QVariantMap &args) {
        // A missing category becomes a blank one, and missing counts read as 0.
        return pageRoute(Routes::kCategoryDeleteCheck,
            new CategoryDeleteCheckPage(categoryArg(args, "category").value_or(Category()),
                args.value(QStringLiteral("count")).toLongLong(),
                args.value(QStringLiteral("other")).toLongLong()));
    });
    NamedRoutes::define(Routes::kCateSort, [](const QVariantMap &args) {
        // A missing flag reads as false, which gives the plain page instead of the dialog.
        const bool desktop = args.value(QStringLiteral("desktop")).toBool();
        auto *page = new CateSortPage(args.value(QStringLiteral("bookId"), qint64(-1)).toLongLong(),
            args.value(QStringLiteral("type")).toInt(), categoryArg(args, "parentCate"), desktop);
        if (!desktop)
            return pageRoute(Routes::kCateSort, page);
        OverlayOptions o;
        o.routeName = Routes::kCateSort;
        return makeOverlayRoute(OverlayKind::Dialog, page, o);
    });
}
