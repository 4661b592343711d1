#include "ui/category/category_routes.h"

#include "ui/category/manage/category_delete_check_page.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/category/sort/cate_sort_page.h"
#include "ui/category/submit/category_submit_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"

namespace {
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
    const QString manage = QString::fromLatin1(CategoryManagePage::kRouteName);
    NamedRoutes::define(manage, [manage](const QVariantMap &args) {
        return pageRoute(manage,
            new CategoryManagePage(args.value(QStringLiteral("bookId"), qint64(-1)).toLongLong(),
                args.value(QStringLiteral("tab"), 0).toInt()));
    });
    const QString submit = QString::fromLatin1(CategorySubmitPage::kRouteName);
    NamedRoutes::define(submit, [submit](const QVariantMap &args) {
        std::optional<qint64> book;
        if (args.contains(QStringLiteral("bookId")))
            book = args.value(QStringLiteral("bookId")).toLongLong();
        return pageRoute(submit,
            new CategorySubmitPage(book, args.value(QStringLiteral("type"), 0).toInt(),
                categoryArg(args, "category"), categoryArg(args, "parent")));
    });
    const QString check = QString::fromLatin1(CategoryDeleteCheckPage::kRouteName);
    NamedRoutes::define(check, [check](const QVariantMap &args) {
        return pageRoute(check,
            new CategoryDeleteCheckPage(categoryArg(args, "category").value_or(Category()),
                args.value(QStringLiteral("count")).toLongLong(),
                args.value(QStringLiteral("other")).toLongLong()));
    });
    const QString sort = QString::fromLatin1(CateSortPage::kRouteName);
    NamedRoutes::define(sort, [sort](const QVariantMap &args) {
        const bool desktop = args.value(QStringLiteral("desktop")).toBool();
        auto *page = new CateSortPage(args.value(QStringLiteral("bookId"), qint64(-1)).toLongLong(),
            args.value(QStringLiteral("type")).toInt(), categoryArg(args, "parentCate"), desktop);
        if (!desktop)
            return pageRoute(sort, page);
        OverlayOptions o;
        o.routeName = sort;
        return makeOverlayRoute(OverlayKind::Dialog, page, o);
    });
}
