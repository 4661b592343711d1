/*
 * Turns the pickers and the loading overlay of the book screens into awaitable calls. Each picker
 * gives its sheet a callback that writes the answer into a shared cell and closes the sheet's
 * route; the cell is returned once the overlay ends, so a dismissal yields its starting value. The
 * loading overlay keeps a shared state instead, which both its dismissal callback and close()
 * update.
 */
#include "ui/book/book_sheets.h"
#include "core/routes/route_names.h"

#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/navigator/route.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dovane_dialog.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QPointer>

QCoro::Task<int> pickBookOption(QWidget *context, BookOptionSheet sheet)
{
    // Shared with the callback kept in the sheet; -1 stays when nothing is tapped.
    auto picked = std::make_shared<int>(-1);
    // Filled only after the sheet is built, because the callback must exist before the sheet it
    // closes.
    auto holder = std::make_shared<QPointer<QWidget>>();
    SimpleOptionListSheetOptions o;
    o.title = sheet.title;
    o.options = sheet.options;
    if (!sheet.subTitles.isEmpty())
        o.subTitles = sheet.subTitles;
    if (!sheet.icons.isEmpty())
        o.icons = sheet.icons;
    o.selectedIndex = sheet.selectedIndex;
    o.semanticsIdentifier = sheet.identifier;
    o.onSelected = [picked, holder](int i, const QString &) {
        *picked = i;
        if (*holder)
            closeRouteOf(*holder);
    };
    auto *list = new SimpleOptionListSheet(std::move(o));
    *holder = list;
    // With no window to measure, the sheet is laid out for 800 by 600.
    const QSize window = context && context->window() ? context->window()->size() : QSize(800, 600);
    OverlayOptions overlay = list->overlayOptions(window, sheet.identifier);
    co_await showOverlay(context, OverlayKind::Sheet, list, std::move(overlay));
    co_return *picked;
}

QCoro::Task<std::optional<Book>> pickBook(QWidget *context, QString title, int filter, qint64 markedId)
{
    auto picked = std::make_shared<std::optional<Book>>();
    auto sheet = std::make_shared<QPointer<ChooseBookSheetV2>>();
    std::function<QWidget *()> builder = [=]() -> QWidget * {
        ChooseBookSheetOptions o;
        o.title = title;
        o.visibleFilter = filter;
        o.selectedBookIds = QSet<qint64> { markedId };
        o.onSelect = [picked, sheet](const Book &b) {
            *picked = b;
            if (*sheet)
                closeRouteOf(*sheet);
        };
        auto *w = new ChooseBookSheetV2(o);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = Routes::kChooseBookSheetV2;
    co_await showSheetV2(context, std::move(builder), std::move(options));
    co_return *picked;
}

struct BookLoading::State {
    QPointer<Route> route;
    bool open = true;
};

BookLoading::BookLoading(QWidget *context, bool cancelOnTouchOutSide)
    : _state(std::make_shared<State>())
{
    // Weak, so that the dialog's callback does not keep the state alive by itself.
    std::weak_ptr<State> weak = _state;
    _state->route = showLoadingDialog(
        context,
        [weak] {
            if (auto s = weak.lock())
                s->open = false;
        },
        cancelOnTouchOutSide);
}

void BookLoading::close()
{
    // Once the dismissal callback has run, or after a first close(), this does nothing.
    if (_state->open && _state->route && _state->route->content())
        closeRouteOf(_state->route->content());
    _state->open = false;
}
