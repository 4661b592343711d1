/*
 * Registers the book pages and the invite sheet under their route names. Each builder takes what
 * it needs from the argument map, creates its page and wraps it in a form route, a page route or a
 * bottom sheet. bookOf() and desktopOf() do the shared reading of arguments and settle what a
 * missing one means. registerBookRoutes() has to run before one of these names is pushed.
 */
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
#include "ui/common/discard_guard.h"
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
    // The key is tested, not its value, so that an explicit false also overrides the window.
    if (args.contains(QStringLiteral("desktop")))
        return args.value(QStringLiteral("desktop")).toBool();
    Navigator *nav = Navigator::main();
    // Without a navigator or a window the answer is false.
    return nav && nav->window() && Responsive::isDesktop(QSizeF(nav->window()->size()));
}

std::optional<Book> bookOf(const QVariantMap &args, const char *key = "book")
{
    const QVariant v = args.value(QString::fromLatin1(key));
    // A missing key and a value that cannot become a Book end alike in nullopt; the caller picks
    // the fallback.
    if (!v.isValid() || !v.canConvert<Book>())
        return std::nullopt;
    return v.value<Book>();
}

} // namespace

void registerBookRoutes()
{
    NamedRoutes::define(Routes::kBookList, [](const QVariantMap &args) {
        // Without the argument the list opens on the visible books; a value toInt() cannot read
        // gives 0.
        const int filter = args.value(QStringLiteral("filter"), BookVisibility::kVisible).toInt();
        return assetFormRoute(new BookListPage(filter), Routes::kBookList, desktopOf(args));
    });
    NamedRoutes::define(Routes::kBookSort, [](const QVariantMap &args) {
        // Worked out once, so that the page and its route get the same answer.
        const bool desktop = desktopOf(args);
        return assetFormRoute(new BookSortPage(desktop), Routes::kBookSort, desktop);
    });
    NamedRoutes::define(Routes::kBookSubmit, [](const QVariantMap &args) {
        // This route looks under "editBook", not "book"; without it the page is given no book to
        // edit.
        auto *page = new BookSubmitPage(bookOf(args, "editBook"));
        return DiscardGuard::install(assetFormRoute(page, Routes::kBookSubmit, desktopOf(args)), page);
    });
    NamedRoutes::define(Routes::kBookDetail, [](const QVariantMap &args) {
        // The page takes a Book, not an optional, so a new default one stands in when none was
        // passed.
        return assetFormRoute(new BookDetailPage(bookOf(args).value_or(Book::newDefaultBook())),
            Routes::kBookDetail, desktopOf(args));
    });
    NamedRoutes::define(Routes::kClearBook, [](const QVariantMap &args) {
        // The optional goes in as it is, so this page has to deal with the case of no book itself.
        return gotoPageRoute(new ClearBookPage(bookOf(args)), Routes::kClearBook);
    });
    NamedRoutes::define(Routes::kDeleteBook, [](const QVariantMap &args) {
        return gotoPageRoute(
            new DeleteBookPage(bookOf(args).value_or(Book::newDefaultBook())), Routes::kDeleteBook);
    });
    NamedRoutes::define(Routes::kJoinBook,
        [](const QVariantMap &) { return gotoPageRoute(new JoinBookPage(), Routes::kJoinBook); });
    NamedRoutes::define(Routes::kBookMigrate, [](const QVariantMap &args) {
        auto *page = new MergeBookFlowPage(bookOf(args).value_or(Book::newDefaultBook()));
        Route *route = gotoPageRoute(page, Routes::kBookMigrate);
        // The route's handler may be asked when the page is already gone, so it holds the page
        // weakly; with no page left the pop goes ahead.
        QPointer<MergeBookFlowPage> guard = page;
        route->setWillPop([guard] { return !guard || guard->willPop(); });
        return route;
    });
    NamedRoutes::define(Routes::kUnSyncBillList,
        [](const QVariantMap &) { return gotoPageRoute(new UnSyncBillListPage(), Routes::kUnSyncBillList); });
    NamedRoutes::define(Routes::kBookInviteCodeSheet, [](const QVariantMap &args) {
        DVBottomSheetV2::Options frame;
        frame.title = S::book_member_invite();
        // Read by way of a string, so a number and its digits as text both work: 42 and "42" give
        // the same id. A missing or unreadable one gives 0.
        frame.child = new BookInviteCodeSheet(args.value(QStringLiteral("bookId")).toString().toLongLong());
        frame.heightFactor = 0.5;
        SheetV2Options o;
        o.routeName = Routes::kBookInviteCodeSheet;
        return sheetV2Route(new DVBottomSheetV2(frame), o);
    });
}
