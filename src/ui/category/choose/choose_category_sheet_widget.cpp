/*
 * Fills a list sheet with the categories of one book and lets the user pick one, or switch the
 * book through a header button. The base class is given the loading steps as overrides: the local
 * rows, the question whether they need a refresh, and the remote rows. Both loads go through the
 * same filter. _bookId decides what is loaded, while _book is the record behind the button's text
 * and the select callback, and may arrive later. Each coroutine that uses members after a wait
 * first checks that the sheet still exists.
 */
#include "ui/category/choose/choose_category_sheet_widget.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/category/choose_category_presenter.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/category/category_item.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {

constexpr double kArrow = 12;

} // namespace

ChooseCategoryBookAction::ChooseCategoryBookAction(QWidget *parent)
    : DVHeaderActionV2(parent)
{
    setSemantics(QStringLiteral("choose_category_book"));
    setCursor(Qt::PointingHandCursor);
}

void ChooseCategoryBookAction::setText(QString text)
{
    // The width comes from the text, so a new text needs a new layout pass as well as a repaint.
    _text = std::move(text);
    setSemanticsLabel(_text);
    updateGeometry();
    update();
}

QSize ChooseCategoryBookAction::sizeHint() const
{
    const QFontMetricsF fm(currentTheme().text(TextRole::BodyMedium).font());
    // Text, a gap of 4 and the chevron's 12: a text 60 wide gives 76 x 28.
    return QSizeF(fm.horizontalAdvance(_text) + 4 + kArrow, 28).toSize();
}

void ChooseCategoryBookAction::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    if (hasFocus())
        p.fillRect(rect(), theme.color(ColorRole::SelectedItemSoftBgV2));
    const QColor accent = theme.color(ColorRole::Secondary);
    const QFont font = theme.text(TextRole::BodyMedium).font();
    p.setFont(font);
    p.setPen(accent);
    const QRectF text(0, 0, width() - kArrow - 4, height());
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(_text, Qt::ElideRight, text.width()));
    // The chevron is centred in the last 12 of the width. At 76 x 28 the centre is (70, 14), and
    // the stroke runs from (68, 10) over the tip (72, 14) to (68, 18).
    const double cx = width() - kArrow / 2;
    const double cy = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(cx - 2, cy - 4);
    chevron.lineTo(cx + 2, cy);
    chevron.lineTo(cx - 2, cy + 4);
    p.setPen(QPen(accent, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

namespace choosecategorysheet {
// A free function, because the base class needs the options in the initializer list, before the
// sheet's own members exist.
AbsListSheetOptions baseOptions(QString title)
{
    AbsListSheetOptions o;
    o.title = std::move(title);
    o.draggable = false;
    o.shrinkWrap = false;
    o.isV2 = true;
    o.roundTop = true;
    o.semanticsIdentifier = QStringLiteral("choose_category_sheet");
    return o;
}
} // namespace choosecategorysheet

ChooseCategorySheetWidget::ChooseCategorySheetWidget(QString title, std::optional<qint64> bookId, int depth,
    int type, OnSelect onSelect, Options options, QWidget *parent)
    : AbsListSheetWidget<Category>(choosecategorysheet::baseOptions(std::move(title)), std::nullopt, parent)
    , _bookId(bookId)
    , _depth(depth)
    , _type(type)
    , _onSelect(std::move(onSelect))
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("choose_category_sheet"));
    setMinimumHeight(240);
    // The presenter's own sink is not used: the base runs the load sequence.
    _presenter = new ChooseCategoryPresenter([](QList<Category>, bool) {}, this);
    if (_o.withBookEntry) {
        _bookAction = new ChooseCategoryBookAction(this);
        _bookAction->setOnTap(
            [this] { fireAndForget(_chooseBook(), "ChooseCategorySheetWidget._chooseBook"); });
        // The current book is at hand, and a missing id or -1 gets the default book. Another id
        // leaves _book empty: with 7 asked for and 3 current, the button shows the general label
        // until _findBook() has the record.
        const BookManager &books = BookManager::instance();
        if (_bookId && *_bookId == books.getCurrentBookId())
            _book = books.currentBook();
        else if (_bookId.value_or(-1) == -1)
            _book = Book::newDefaultBook();
        updateBookAction();
        // After the first frame, beside the base's first load.
        QTimer::singleShot(0, this, [this] {
            if (!_book && _bookId)
                fireAndForget(_findBook(), "ChooseCategorySheetWidget._findBook");
        });
    }
}

ChooseCategorySheetWidget::~ChooseCategorySheetWidget() = default;

QList<ActionItem> ChooseCategorySheetWidget::buildActions()
{
    // The button is made once in the constructor and the same widget is handed out on each call;
    // without the book entry there are no actions.
    if (!_bookAction)
        return {};
    ActionItem book;
    book.widget = _bookAction;
    return { book };
}

void ChooseCategorySheetWidget::updateBookAction()
{
    if (_bookAction)
        _bookAction->setText(_book ? _book->name.value_or(QString()) : S::book());
}

// Without an id the current book is looked up at each call, so the result can change with it. A
// stored -1 counts as an id and is returned as it is.
qint64 ChooseCategorySheetWidget::listBookId() const
{
    return _bookId.value_or(BookManager::instance().getCurrentBookId());
}

// One id per row in row order, so positions match rowRect(); a category without an id gives -1.
QList<qint64> ChooseCategorySheetWidget::rowIds() const
{
    QList<qint64> out;
    for (const Category &c : items())
        out << c.id.value_or(-1);
    return out;
}

QRect ChooseCategorySheetWidget::rowRect(int index)
{
    return listView()->visualRect(listView()->model()->index(index, 0));
}

QCoro::Task<std::optional<QList<Category>>> ChooseCategorySheetWidget::loadFromDB()
{
    // A null result means the sheet is gone. A failed local read gives an empty list instead, so
    // the two cases stay apart.
    QPointer self = this;
    const Result<QList<Category>> local = co_await _presenter->loadList(listBookId(), _type);
    if (!self)
        co_return std::nullopt;
    co_return ChooseCategoryPresenter::filterList(
        local ? local.value() : QList<Category>(), _depth, _o.excludeIds);
}

QCoro::Task<bool> ChooseCategorySheetWidget::needRefresh(std::optional<QList<Category>> local)
{
    // No local rows count as an empty list. The presenter gets the raw _bookId, which may be
    // empty, and not the id from listBookId().
    const QList<Category> rows = local.value_or(QList<Category>());
    co_return co_await _presenter->chooserNeedsRefresh(rows, _bookId, _type, _book);
}

QCoro::Task<std::optional<QList<Category>>> ChooseCategorySheetWidget::loadFromAPI()
{
    QPointer self = this;
    const Result<CategoryTypeLists> remote = co_await _presenter->refresh(listBookId(), _type);
    // A failed fetch keeps the local list on screen.
    if (!self || !remote)
        co_return std::nullopt;
    // The answer holds lists by type; the sheet's own type is taken and cut with the same depth
    // and exclusions as the local rows.
    co_return ChooseCategoryPresenter::filterList(remote.value().ofType(_type), _depth, _o.excludeIds);
}

int ChooseCategorySheetWidget::itemHeight(int, int) const
{
    return kCategoryChooseRowHeight;
}

void ChooseCategorySheetWidget::paintItem(QPainter &p, const QRect &rect, int index) const
{
    if (index < 0 || index >= items().size())
        return;
    paintCategoryChooseRow(p, rect, items().at(index), currentTheme(), false);
}

QString ChooseCategorySheetWidget::itemLabel(int index) const
{
    // value() gives a blank category for an index out of range, so the label is then empty.
    return items().value(index).name.value_or(QString());
}

void ChooseCategorySheetWidget::onItemTapped(int index)
{
    if (index < 0 || index >= items().size() || !_onSelect)
        return;
    // _book can still be empty here, when a row is tapped before _findBook() has finished or when
    // it found nothing.
    _onSelect(items().at(index), _book);
}

void ChooseCategorySheetWidget::onBookPicked(const Book &picked)
{
    // Picking the book already shown does not load again.
    if (_book && _book->bookId == picked.bookId)
        return;
    _book = picked;
    // Must be set before loadData(), as the load steps read the id through listBookId().
    _bookId = picked.bookId;
    updateBookAction();
    fireAndForget(loadData(), "ChooseCategorySheetWidget.loadData");
}

QCoro::Task<> ChooseCategorySheetWidget::_findBook()
{
    QPointer self = this;
    // The id is kept to compare after the wait, since the user may pick another book meanwhile: if
    // the search was for 7 and _bookId is now 3, the late result is dropped and the picked book
    // stays.
    const qint64 id = _bookId.value_or(-1);
    std::optional<Book> found = co_await ChooseCategoryPresenter::findBook(id);
    if (!self || !found || _bookId != id)
        co_return;
    _book = std::move(found);
    updateBookAction();
}

QCoro::Task<> ChooseCategorySheetWidget::_chooseBook()
{
    QPointer self = this;
    QVariantMap args;
    args.insert(QStringLiteral("currentBookId"), _book ? _book->bookId : qint64(-2));
    // The book chooser closes with the tapped book's id.
    auto chosen = NamedRoutes::pushForResult(Routes::kChooseBookSheetV2, args, this);
    const QVariant id = co_await std::move(chosen);
    // An invalid value means the chooser closed without a book, so the list stays as it is.
    if (!self || !id.isValid())
        co_return;
    const Result<std::optional<Book>> picked = co_await LocalRecords::book(id.toLongLong());
    // A failed read and an id without a record both end here, which leaves the old book in place.
    if (!self || !picked || !picked.value())
        co_return;
    onBookPicked(*picked.value());
}
