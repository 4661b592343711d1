/*
 * Shows the user's books as a grid of cover tiles, with search, a choice of columns, and ways to
 * choose, open, add, copy, join and sort. Data runs one way: the presenter answers _refresh
 * through onGetList, which stores _all; applySearch narrows it to _shown, and rebuildGrid turns
 * that into model rows, column count and empty state. The content is built when the first list
 * arrives, a placeholder standing in until then. Actions that wait on a sheet or a request check
 * that the page still exists before touching it.
 */
#include "ui/book/list/book_list_page.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/book/book_page_rules.h"
#include "core/book/book_writes.h"
#include "core/category/manage_presenter.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/assetrecord/asset_help_doc.h"
#include "ui/book/book_sheets.h"
#include "ui/book/label/book_item_painter.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dovane_dialog.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The model keeps the Book under this role. The next role, Qt::UserRole + 2, holds the flag for
// large corners, and Qt::UserRole + 3 an identifier string.
constexpr int kBookRole = Qt::UserRole + 1;
// Half of this is taken off each side of a cell, leaving 12 between neighbouring tiles. Painting
// and hit testing must inset by the same amount.
constexpr int kGutter = 12;
constexpr int kMaxTileWidth = 520;
const QString kColumnsKey = QStringLiteral("book_list_cols");

// Paints one grid cell from the model's roles. The current book is asked from BookManager at each
// paint rather than stored in the model, so a repaint is enough to move the check mark.
class BookTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A tile fills its grid cell.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The unchecked cast requires the delegate's parent to be a QListView, which BookGridView
        // ensures by passing itself.
        return static_cast<QListView *>(parent())->gridSize();
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        BookTile tile;
        tile.book = index.data(kBookRole).value<Book>();
        tile.current = tile.book.bookId == BookManager::instance().getCurrentBookId();
        tile.withMore = true;
        tile.large = index.data(Qt::UserRole + 2).toBool();
        const QRectF r
            = QRectF(option.rect).adjusted(kGutter / 2.0, kGutter / 2.0, -kGutter / 2.0, -kGutter / 2.0);
        // The painter's device gives the pixel ratio, so the cover is requested in device pixels;
        // without a device the ratio is 1.
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        tile.cover = bookCoverImage(tile.book, (r.size() * dpr).toSize());
        paintBookTile(*p, r, tile);
        if (option.state & QStyle::State_HasFocus)
            paintFocusRing(*p, r, tile.large ? 12 : 8);
    }

private:
    static void paintFocusRing(QPainter &p, const QRectF &r, double radius)
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(currentTheme().color(ColorRole::FocusRingV2), 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide straddles its path, so an inset of 1 keeps the whole ring inside the tile.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
        p.restore();
    }
};

BookPageRules::Layout layoutOf(QSizeF window)
{
    if (Responsive::isDesktop(window))
        return BookPageRules::Layout::Desktop;
    if (Responsive::isTablet(window))
        return BookPageRules::Layout::Tablet;
    return BookPageRules::Layout::Mobile;
}

// A category download of the new current book that outlives the page.
QCoro::Task<> refreshCategories(qint64 bookId)
{
    // The application is the parent because chooseBook closes the page while this still runs; a
    // presenter owned by the page could be deleted in the middle of the download. It is therefore
    // released by hand at the end.
    auto *presenter = new ManagePresenter(qApp);
    co_await presenter->refresh(bookId, -1);
    presenter->deleteLater();
}
} // namespace

BookGridView::BookGridView(QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("book_list_scroll_view"));
    setAccessibleName(QStringLiteral("book_list_scroll_view"));
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Icon mode lets items be dragged about by default; the Static movement set below keeps the
    // tiles in their places.
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // Holds because the delegate answers each index with the same grid size; a size that varied by
    // book would break the view's layout.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new BookTileDelegate(this));
}

// An invalid index gives a default-constructed Book, so callers test the index first.
Book BookGridView::bookAt(const QModelIndex &index) const
{
    return index.data(kBookRole).value<Book>();
}

void BookGridView::setColumns(int columns, double ratio)
{
    // At least one column, since relayout divides by this number.
    _columns = std::max(1, columns);
    _ratio = ratio;
    relayout();
}

void BookGridView::relayout()
{
    const int width = viewport()->width() - 2;
    // A cover keeps a cover's size however wide the window: one book does
    // not stretch across a wide page.
    const int cell = std::clamp((width - kGutter) / _columns, 40, kMaxTileWidth);
    // The ratio is width over height and the gutter is added after it. With a viewport 814 wide, 2
    // columns and ratio 2.5, the cell is (812 - 12) / 2 = 400 wide and 160 + 12 = 172 high; with 1
    // column the width would stop at 520.
    setGridSize(QSize(cell, int(cell / _ratio) + kGutter));
    // A single column gets the large corners. The flag is written to the rows present now, so rows
    // added later need another relayout.
    if (model())
        for (int i = 0; i < model()->rowCount(); ++i)
            model()->setData(model()->index(i, 0), _columns == 1, Qt::UserRole + 2);
}

void BookGridView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    relayout();
}

void BookGridView::mouseReleaseEvent(QMouseEvent *e)
{
    // The index is taken first and the base class then finishes its own mouse handling before a
    // callback runs, because choosing a book can close the page that holds this view.
    const QModelIndex index = indexAt(e->position().toPoint());
    QListView::mouseReleaseEvent(e);
    if (!index.isValid() || e->button() != Qt::LeftButton)
        return;
    // This must match the inset in the delegate's paint, or the tappable area would drift away
    // from the mark as drawn.
    const QRectF r
        = QRectF(visualRect(index)).adjusted(kGutter / 2.0, kGutter / 2.0, -kGutter / 2.0, -kGutter / 2.0);
    const Book book = bookAt(index);
    if (bookTileMoreRect(r).contains(e->position())) {
        if (onMore)
            onMore(book);
    } else if (onChoose) {
        onChoose(book);
    }
}

void BookGridView::keyPressEvent(QKeyEvent *e)
{
    const QModelIndex index = currentIndex();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    // Menu or Shift with Enter or Space stands for the "more" mark. This test has to precede the
    // plain one, as `enter` is true with Shift held too.
    if (index.isValid() && (e->key() == Qt::Key_Menu || (enter && (e->modifiers() & Qt::ShiftModifier)))) {
        if (onMore)
            onMore(bookAt(index));
        return;
    }
    if (index.isValid() && enter) {
        if (onChoose)
            onChoose(bookAt(index));
        return;
    }
    QListView::keyPressEvent(e);
}

BookListPage::BookListPage(int filter, QWidget *parent)
    : QWidget(parent)
    , _filter(filter)
    , _presenter(new BookListPresenterImpl(this, this))
{
    setObjectName(QStringLiteral("book_list_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    col->addWidget(_stack);
    const QString title = filter == BookVisibility::kHidden ? S::title_book_hidden() : S::title_book_manage();
    // The placeholder stays on top of the stack until buildContent puts the real content in its
    // place.
    _stack->addWidget(new LazyLoadEmptyPage(title, true, std::nullopt, nullptr, _stack));
    initState();
    QPointer<BookListPage> self = this;
    // The first load waits a quarter of a second and is not forced; the page as context object
    // cancels it if the page goes away sooner.
    QTimer::singleShot(250, this, [self] {
        if (self)
            fireAndForget(self->_refresh(false), "book list load");
    });
}

EventMap BookListPage::initEventBus()
{
    QPointer<BookListPage> self = this;
    return { { QStringLiteral("book_refresh_local"), [self](const QVariant &data) {
                  if (!self)
                      return;
                  // An empty payload addresses every filter; otherwise the first entry names the
                  // filter meant. A page showing visible books thus ignores an event that carries
                  // kHidden.
                  const QVariantList list = data.toList();
                  if (!list.isEmpty() && list.first().toInt() != self->_filter)
                      return;
                  fireAndForget(self->_refresh(false), "book list reload");
              } } };
}

// Builds app bar, search field, grid and empty states, then brings them to the front. onGetList
// calls it once, guarded by _loaded, since a second run would add another set of widgets.
void BookListPage::buildContent()
{
    auto *content = new QWidget(_stack);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<BookListPage> self = this;
    // Created ahead of the app bar, which needs it as the area to scroll to the top, though it
    // joins the column further down.
    _grid = new BookGridView(content);
    DVAppBarOptions bar;
    bar.title = _filter == BookVisibility::kHidden ? S::title_book_hidden() : S::title_book_manage();
    bar.centerTitle = !Responsive::isMobile(QSizeF(window()->size()));
    bar.tapScrollToTop = true;
    bar.scrollArea = _grid;
    // Only the visible list of a signed-in user gets these actions. Elsewhere no refresh button is
    // made, which is why _refresh and onGetList test the pointer.
    if (_filter == BookVisibility::kVisible && SessionContext::instance().signedIn()) {
        _refreshButton = new DVRefreshAppBarButton(
            [self] {
                if (self)
                    fireAndForget(self->_refresh(true), "book list reload");
            },
            QStringLiteral("book_list_refresh"));
        SimpleBarActionOptions add;
        add.svgAsset = QStringLiteral("assets/icons/ic_appbar_add.svg");
        add.svgSize = 24;
        add.tooltips = S::title_book_add();
        add.semanticsIdentifier = QStringLiteral("book_list_add");
        SimpleBarActionOptions options;
        options.title = S::common_option();
        options.tooltips = S::common_option();
        options.semanticsIdentifier = QStringLiteral("book_list_options");
        bar.actions << _refreshButton
                    << DVAppBar::buildSimpleBarAction(
                           [self] {
                               if (self)
                                   fireAndForget(self->showAddSheet(), "book add sheet");
                           },
                           add)
                    << DVAppBar::buildSimpleBarAction(
                           [self] {
                               if (self)
                                   fireAndForget(self->showSettingSheet(), "book options sheet");
                           },
                           options);
    }
    col->addWidget(DVAppBar::build(bar, content));

    _searchText = new TextEditingController(QString(), this);
    SearchWidgetInListOptions search;
    search.hint = S::book_search_hint();
    search.controller = _searchText;
    search.fieldIdentifier = QStringLiteral("book_search_input");
    search.clearIdentifier = QStringLiteral("book_search_clear");
    // Typing filters the books already held in _all and sends no request.
    search.onChanged = [self](const QString &text) {
        if (!self)
            return;
        self->_search = text;
        self->applySearch();
        self->rebuildGrid();
    };
    _searchBox = new SearchWidgetInList(search, content);
    // One line high whatever shows below it, an empty list included.
    _searchBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    col->addWidget(_searchBox);

    _model = new QStandardItemModel(this);
    _grid->setModel(_model);
    _grid->onChoose = [self](const Book &b) {
        if (self)
            fireAndForget(self->chooseBook(b), "book choose");
    };
    _grid->onMore = [self](const Book &b) {
        if (self)
            self->openDetails(b);
    };
    col->addWidget(_grid, 1);
    DVRefreshIndicatorOptions pull;
    // A pull forces the load just as the toolbar button does, and awaiting it keeps the pull's
    // task open until the load has ended.
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_refresh(true);
    };
    new DVRefreshIndicator(_grid, std::move(pull));

    // This hint, the two widgets after it and the grid compete for the same stretch of the column;
    // rebuildGrid shows exactly one of the four.
    EmptyListHintOptions none;
    _noMatch = new EmptyListHintWidget(none, content);
    col->addWidget(_noMatch, 1);
    _emptyHidden = new QWidget(content);
    auto *hiddenCol = new QVBoxLayout(_emptyHidden);
    hiddenCol->addStretch(1);
    auto *line1 = themedLabel(
        QStringLiteral("暂无隐藏账本"), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint));
    auto *line2 = DVBtnV2::secondaryTonal(QStringLiteral("什么是隐藏账本？"), [] {
        AssetHelpDoc::open(
            AssetHelpDoc::settingUrl(QStringLiteral("guide_multibook_url")), S::title_book_guide());
    });
    line2->setObjectName(QStringLiteral("book_hidden_guide"));
    line1->setAlignment(Qt::AlignCenter);
    hiddenCol->addWidget(line1);
    hiddenCol->addWidget(line2, 0, Qt::AlignHCenter);
    hiddenCol->addStretch(2);
    col->addWidget(_emptyHidden, 1);
    _emptyRoom = new QWidget(content);
    _emptyRoom->hide();
    col->addWidget(_emptyRoom, 1);
    _stack->addWidget(content);
    _stack->setCurrentWidget(content);
}

// Runs one load with the button turning meanwhile. The books themselves arrive through onGetList,
// not as a result here.
QCoro::Task<> BookListPage::_refresh(bool force)
{
    QPointer<BookListPage> self = this;
    if (_refreshButton)
        _refreshButton->startRefresh();
    co_await _presenter->refresh(_filter, force);
    if (self && _refreshButton)
        _refreshButton->stopRefresh();
}

void BookListPage::onGetList(std::optional<QList<Book>> list, bool finished)
{
    // A load may report more than once. A list that is not final is shown while the button keeps
    // turning; a missing list leaves the shown books alone and only stops the button.
    if (list) {
        if (!_loaded) {
            _loaded = true;
            buildContent();
        }
        _all = *list;
        applySearch();
        rebuildGrid();
        if (!finished)
            return;
    }
    if (_refreshButton)
        _refreshButton->stopRefresh();
}

// Changes _shown only; rebuildGrid has to follow before the user sees a difference.
void BookListPage::applySearch()
{
    _shown = BookPageRules::search(_all, _search);
}

void BookListPage::rebuildGrid()
{
    // Without a model the content has not been built yet, so there is nothing to fill.
    if (!_model)
        return;
    // Clearing the model loses the current tile, so its book id is remembered and the matching new
    // row made current again. Keyboard users thus keep their place through a search or reload.
    const qint64 keep = _grid->currentIndex().isValid() ? _grid->bookAt(_grid->currentIndex()).bookId : -2;
    _model->clear();
    for (const Book &b : _shown) {
        auto *item = new QStandardItem(b.name.value_or(QString::number(b.bookId)));
        item->setData(QVariant::fromValue(b), kBookRole);
        item->setData(QStringLiteral("book_item_%1").arg(b.bookId), Qt::UserRole + 3);
        item->setData(QStringLiteral("book_list_item_") + b.name.value_or(QString::number(b.bookId)),
            Qt::AccessibleTextRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        _model->appendRow(item);
        if (b.bookId == keep)
            _grid->setCurrentIndex(item->index());
    }
    const QSizeF win = QSizeF(window()->size());
    // Without a stored choice the count is 1; the rules then weigh it against the number of books
    // and the window's layout.
    const int stored = int(KV::getUserInt(kColumnsKey).value_or(1));
    const int cols
        = BookPageRules::columnCount(int(_shown.size()), layoutOf(win), Responsive::isLandscape(win), stored);
    // Must come after the rows are appended, because setColumns also writes the corner flag onto
    // them.
    _grid->setColumns(cols, Book::getBookRatio(win, cols));
    // With no books shown, a search text selects the no-match hint, the hidden filter without one
    // selects its explanation, and what remains gets the blank room. isHidden is asked below
    // rather than isVisible, which would also be false while the page itself is not on screen.
    const bool empty = _shown.isEmpty();
    _noMatch->setVisible(empty && !_search.isEmpty());
    _emptyHidden->setVisible(empty && _search.isEmpty() && _filter == BookVisibility::kHidden);
    _grid->setVisible(!empty);
    // An empty book list shows nothing below the search field: the room
    // stays empty rather than stretching the field.
    _emptyRoom->setVisible(empty && _noMatch->isHidden() && _emptyHidden->isHidden());
}

void BookListPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A new window size can change the column count as well as the cell size, so the grid is
    // rebuilt and not merely laid out again.
    if (_loaded)
        rebuildGrid();
}

// Makes the tapped book the current one and closes the page. A hidden book only gives a toast, an
// ignored tap does nothing, and a refused switch leaves the page open.
QCoro::Task<> BookListPage::chooseBook(Book book)
{
    switch (BookPageRules::tapOf(book, BookManager::instance().getCurrentBookId())) {
    case BookPageRules::TileTap::HiddenToast:
        toast(S::book_hide_can_not_select());
        co_return;
    case BookPageRules::TileTap::Ignore:
        co_return;
    case BookPageRules::TileTap::Choose:
        break;
    }
    if (!BookManager::instance().switchBook(book))
        co_return;
    // One positive check is enough to start the download. It is not awaited, so the page closes at
    // once and the categories follow on their own.
    if (ManagePresenter::needRefresh(book.bookId, 0) || ManagePresenter::needRefresh(book.bookId, 1))
        fireAndForget(refreshCategories(book.bookId), "categories of the chosen book");
    closeRouteOf(this);
}

void BookListPage::openDetails(const Book &book)
{
    NamedRoutes::push(Routes::kBookDetail, { { QStringLiteral("book"), QVariant::fromValue(book) } }, this);
}

QCoro::Task<> BookListPage::showAddSheet()
{
    QPointer<BookListPage> self = this;
    BookOptionSheet sheet;
    sheet.title = S::title_book_add();
    sheet.identifier = QStringLiteral("book_add_sheet");
    // Titles, subtitles and icons are matched by position, and the picked index is compared with
    // the same order below. Adding or moving an entry means changing all four places.
    sheet.options = { S::title_book_add(), S::title_book_copy(), S::title_book_join() };
    sheet.subTitles = { S::title_book_add_hint(), S::title_book_copy_hint(), S::title_book_join_hint() };
    sheet.icons = { QStringLiteral("assets/nav/ic_new_book.svg"),
        QStringLiteral("assets/nav/ic_copy_book.svg"), QStringLiteral("assets/nav/ic_join_others.svg") };
    const int picked = co_await pickBookOption(this, sheet);
    if (!self)
        co_return;
    if (picked == 0)
        NamedRoutes::push(Routes::kBookSubmit, {}, this);
    else if (picked == 1)
        fireAndForget(copyBook(), "book copy");
    else if (picked == 2)
        NamedRoutes::push(Routes::kJoinBook, {}, this);
}

QCoro::Task<> BookListPage::showSettingSheet()
{
    QPointer<BookListPage> self = this;
    const bool mobile = Responsive::isMobile(QSizeF(window()->size()));
    BookOptionSheet sheet;
    sheet.title = S::common_option();
    sheet.identifier = QStringLiteral("book_option_sheet");
    sheet.options = { S::common_sort(), S::title_book_hidden(), S::title_book_guide() };
    // The column entry comes last and only on mobile, so index 3 can arise only when it was
    // offered and the earlier indexes stay the same in both cases.
    if (mobile) {
        const int cols = int(KV::getUserInt(kColumnsKey).value_or(1));
        sheet.options << S::title_book_cols() + QStringLiteral(": ")
                + (cols == 2 ? S::title_book_col_2() : S::title_book_col_1()).trimmed();
    }
    const int picked = co_await pickBookOption(this, sheet);
    if (!self)
        co_return;
    // Measured again after the wait, since the window may have been resized while the sheet was
    // open.
    const bool desktop = Responsive::isDesktop(QSizeF(window()->size()));
    switch (picked) {
    case 0:
        NamedRoutes::push(Routes::kBookSort, { { QStringLiteral("desktop"), desktop } }, this);
        break;
    case 1:
        NamedRoutes::push(Routes::kBookList,
            { { QStringLiteral("filter"), BookVisibility::kHidden }, { QStringLiteral("desktop"), desktop } },
            this);
        break;
    case 2:
        AssetHelpDoc::open(
            AssetHelpDoc::settingUrl(QStringLiteral("guide_multibook_url")), S::title_book_guide());
        break;
    case 3: {
        // The two column counts of the mobile layout, one tap each way.
        const int cols = int(KV::getUserInt(kColumnsKey).value_or(1)) == 2 ? 1 : 2;
        // Saved before the rebuild, which reads the value back. With nothing stored the first tap
        // saves 2 and the next one 1.
        KV::saveUserInt(kColumnsKey, cols);
        rebuildGrid();
        break;
    }
    default:
        break;
    }
}

// Asks which book to copy, has the copy made and adds it to the list held here, without loading
// the list again. A cancelled choice or a failed copy leaves the list as it was.
QCoro::Task<> BookListPage::copyBook()
{
    QPointer<BookListPage> self = this;
    const QString title = S::title_choose_book_to_copy();
    auto picking = pickBook(this, title, BookVisibility::kAll, 0);
    const std::optional<Book> from = co_await std::move(picking);
    if (!self || !from)
        co_return;
    BookLoading loading(this, false);
    const Result<Book> copied = co_await BookWrites::copy(from->bookId);
    // Closed before the result is looked at, so the loading display ends on failure as well as on
    // success.
    loading.close();
    if (!self || !copied)
        co_return;
    // Shown at the end, out of the usual order, until the next load.
    _all << copied.value();
    // The search still applies: with a search text entered, the copy appears only if it matches.
    applySearch();
    rebuildGrid();
}
