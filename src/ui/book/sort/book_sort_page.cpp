/*
 * Lets the user reorder books by moving rows and then saves that order. The list _books holds the
 * order; the item model is a copy rebuilt from it after a load or a move, so changes go to _books
 * first. A move sets _changed, a running save sets _saving, and updateAction passes both flags to
 * the frame after they change. The save sends the book ids in list order and closes the page on
 * success.
 */
#include "ui/book/sort/book_sort_page.h"

#include "core/book/book_list_presenter.h"
#include "core/book/book_writes.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/book/label/book_item_painter.h"
#include "ui/common/sort/sort_drag_list.h"
#include "ui/common/sort/sort_page_scaffold.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"

#include <QPainterPath>
#include <QPointer>
#include <QStandardItemModel>

namespace {
constexpr int kRowHeight = 60;
constexpr int kBookRole = Qt::UserRole + 1;

// Rows together look like one card: a side that meets a neighbour is extended by the radius and
// then clipped off. A middle row 60 high gets a shape from -10 to 70, so its rounded corners fall
// outside the clip and its edges stay straight.
void paintBookSortRow(QPainter *p, const QRectF &r, const QModelIndex &index, bool first, bool last)
{
    const AppTheme &theme = currentTheme();
    const Book book = index.data(kBookRole).value<Book>();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double rad = 10;
    path.addRoundedRect(r.adjusted(0, first ? 0 : -rad, 0, last ? 0 : rad), rad, rad);
    p->setClipRect(r);
    p->fillPath(path, theme.color(ColorRole::CardBgV2));
    p->setClipping(false);
    if (!first) {
        p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
        p->drawLine(QPointF(r.left() + 16, r.top()), QPointF(r.right(), r.top()));
    }
    const QRectF thumb(r.left() + 16, r.center().y() - 16, 32, 32);
    QPainterPath thumbShape;
    thumbShape.addRoundedRect(thumb, 6, 6);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // The cover is requested in device pixels and drawn into the logical square: at a ratio of 2,
    // 64 by 64 pixels fill 32 by 32.
    const QImage cover = bookCoverImage(book, (thumb.size() * dpr).toSize());
    if (cover.isNull()) {
        p->fillPath(thumbShape, theme.color(ColorRole::SubtleBgV2));
    } else {
        p->setClipPath(thumbShape);
        p->drawImage(thumb, cover);
        p->setClipping(false);
    }
    TextStyle name;
    name.size = 15;
    name.weight = 500;
    p->setFont(name.font());
    p->setPen(theme.color(ColorRole::PrimaryTextV2));
    // The text starts 60 from the left edge (16 + 32 + 12) and ends 60 before the right one, which
    // leaves 20 free before the drag handle at 40.
    const QRectF text(thumb.right() + 12, r.top(), r.width() - 120, r.height());
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        p->fontMetrics().elidedText(
            book.name.value_or(QStringLiteral("NULL")), Qt::ElideRight, int(text.width())));
    const QImage handle
        = IconPixmapCache::instance().icon(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"),
            QSize(int(24 * dpr), int(24 * dpr)), theme.color(ColorRole::Hint));
    p->drawImage(QRectF(r.right() - 40, r.center().y() - 12, 24, 24), handle);
    p->restore();
}
} // namespace

BookSortPage::BookSortPage(bool inDialog, QWidget *parent)
    : QWidget(parent)
    , _presenter(new BookListPresenterImpl(nullptr, this))
{
    setObjectName(QStringLiteral("book_sort_page"));
    _list = new SortDragList(kRowHeight, this);
    _list->paintRow = paintBookSortRow;
    SortPageScaffoldOptions o;
    o.title = S::title_book_sort();
    o.saveId = QStringLiteral("book_sort_save");
    o.withoutClose = inDialog;
    o.busyId = QStringLiteral("book_sort_busy");
    o.onSave = SortPageScaffold::saveWith(this, &BookSortPage::_saveOrders, "book order save");
    _frame = std::make_unique<SortPageScaffold>(this, _list, std::move(o));
    _model = new QStandardItemModel(this);
    _list->setUp(_model, QStringLiteral("book_sort_list"));
    SortPageScaffold::routeMoves(_list, this);
    updateAction();
    SortPageScaffold::loadSoon(this, &BookSortPage::load, "book order load");
}

// Defined here because the header only forward-declares SortPageScaffold, and unique_ptr needs the
// complete type to delete it.
BookSortPage::~BookSortPage() = default;

QCoro::Task<> BookSortPage::load()
{
    QPointer<BookSortPage> self = this;
    const Result<QList<Book>> rows = co_await _presenter->loadFromDB(1);
    // The page may be gone after the wait; a failed read leaves the rows as they were.
    if (!self || !rows)
        co_return;
    _books = rows.value();
    rebuildModel();
}

void BookSortPage::rebuildModel()
{
    _model->clear();
    for (const Book &b : _books) {
        auto *item = new QStandardItem(b.name.value_or(QStringLiteral("NULL")));
        item->setData(QVariant::fromValue(b), kBookRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        _model->appendRow(item);
    }
}

// `to` is the row's final position: moving 0 to 2 turns A, B, C into B, C, A. A position outside
// the list, or no movement, changes nothing and does not mark the order as changed.
void BookSortPage::moveRow(int from, int to)
{
    const int n = int(_books.size());
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    _books.move(from, to);
    _changed = true;
    rebuildModel();
    // Rebuilding cleared the current row, so the moved book is made current again.
    _list->setCurrentIndex(_model->index(to, 0));
    updateAction();
}

QCoro::Task<> BookSortPage::_saveOrders()
{
    if (_saving || !_changed)
        co_return;
    QPointer<BookSortPage> self = this;
    _saving = true;
    updateAction();
    QList<qint64> ids;
    for (const Book &b : _books)
        ids << b.bookId;
    const Done done = co_await BookWrites::reorder(ids);
    if (!self)
        co_return;
    _saving = false;
    // On success the page closes. On failure _changed is still set, so the same order can be sent
    // again.
    if (done) {
        closeRouteOf(this);
        co_return;
    }
    // The order on screen stays and Save is offered again.
    updateAction();
}

void BookSortPage::updateAction()
{
    _frame->showState(_changed, _saving);
}
