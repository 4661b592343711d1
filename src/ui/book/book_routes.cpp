#include "ui/book/book_routes.h"

#include "core/book/book_list_presenter.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/book/delete/delete_book_page.h"
#include "ui/book/detail/book_detail_page.h"
#include "ui/book/invite/book_invite_pages.h"
#include "ui/book/list/book_list_page.h"
#include "ui/book/migrate/merge_book_flow_page.h"
#include "ui/book/sort/book_sort_page.h"
#include "ui/book/submit/book_submit_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/navigator/route.h"
#include "ui/settings/unsync_bill_list_page.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QPointer>

namespace {
// The window decides unless the caller said: desktop widths get dialogs.
bool desktopOf(const QVariantMap &args)
{
    if (args.contains(QStringLiteral("desktop")))
        return args.value(QStringLiteral("desktop")).toBool();
    Navigator *nav = Navigator::main();
    return nav && nav->window() && Responsive::isDesktop(QSizeF(nav->window()->size()));
}

std::optional<Book> bookOf(const QVariantMap &args, const char *key = "book")
{
    const QVariant v = args.value(QString::fromLatin1(key));
    if (!v.isValid() || !v.canConvert<Book>())
        return std::nullopt;
    return v.value<Book>();
}

} // namespace

void registerBookRoutes()
{
    NamedRoutes::define(QString::fromLatin1(BookListPage::kRouteName), [](const QVariantMap &args) {
        const QString name = QString::fromLatin1(BookListPage::kRouteName);
        const int filter = args.value(QStringLiteral("filter"), BookVisibility::kVisible).toInt();
        return assetFormRoute(new BookListPage(filter), name, desktopOf(args));
    });
    NamedRoutes::define(QString::fromLatin1(BookSortPage::kRouteName), [](const QVariantMap &args) {
        const QString name = QString::fromLatin1(BookSortPage::kRouteName);
        const bool desktop = desktopOf(args);
        return assetFormRoute(new BookSortPage(desktop), name, desktop);
    });
    NamedRoutes::define(QString::fromLatin1(BookSubmitPage::kRouteName), [](const QVariantMap &args) {
        const QString name = QString::fromLatin1(BookSubmitPage::kRouteName);
        return assetFormRoute(new BookSubmitPage(bookOf(args, "editBook")), name, desktopOf(args));
    });
    NamedRoutes::define(QString::fromLatin1(BookDetailPage::kRouteName), [](const QVariantMap &args) {
        const QString name = QString::fromLatin1(BookDetailPage::kRouteName);
        return assetFormRoute(
            new BookDetailPage(bookOf(args).value_or(Book::newDefaultBook())), name, desktopOf(args));
    });
    NamedRoutes::define(QString::fromLatin1(ClearBookPage::kRouteName), [](const QVariantMap &args) {
        const QString name = QString::fromLatin1(ClearBookPage::kRouteName);
        return gotoPageRoute(new ClearBookPage(bookOf(args)), name);
    });
    NamedRoutes::define(QString::fromLatin1(DeleteBookPage::kRouteName), [](const QVariantMap &args) {
        const QString name = QString::fromLatin1(DeleteBookPage::kRouteName);
        return gotoPageRoute(new DeleteBookPage(bookOf(args).value_or(Book::newDefaultBook())), name);
    });
    NamedRoutes::define(QString::fromLatin1(JoinBookPage::kRouteName), [](const QVariantMap &) {
        const QString name = QString::fromLatin1(JoinBookPage::kRouteName);
        return gotoPageRoute(new JoinBookPage(), name);
    });
    NamedRoutes::define(QString::fromLatin1(MergeBookFlowPage::kRouteName), [](const QVariantMap &args) {
        auto *page = new MergeBookFlowPage(bookOf(args).value_or(Book::newDefaultBook()));
        Route *route = gotoPageRoute(page, QString::fromLatin1(MergeBookFlowPage::kRouteName));
        QPointer<MergeBookFlowPage> guard = page;
        route->setWillPop([guard] { return !guard || guard->willPop(); });
        return route;
    });
    NamedRoutes::define(QString::fromLatin1(UnSyncBillListPage::kRouteName), [](const QVariantMap &) {
        return gotoPageRoute(new UnSyncBillListPage(), QString::fromLatin1(UnSyncBillListPage::kRouteName));
    });
    NamedRoutes::define(QString::fromLatin1(BookInviteCodeSheet::kRouteName), [](const QVariantMap &args) {
        const QString name = QString::fromLatin1(BookInviteCodeSheet::kRouteName);
        DVBottomSheetV2::Options frame;
        frame.title = S::book_member_invite();
        frame.child = new BookInviteCodeSheet(args.value(QStringLiteral("bookId")).toString().toLongLong());
        frame.heightFactor = 0.5;
        SheetV2Options o;
        o.routeName = name;
        return sheetV2Route(new DVBottomSheetV2(frame), o);
    });
}
