/*
 * Lets the user choose among their books, with the marks kept in _selection apart from the rows
 * the base holds. The presenter delivers books from the database or the server under the same
 * visibility filter, and each new list also renews the count in the title. A tap updates the
 * selection, redraws the rows and then calls onSelect. pickOne wraps the whole sheet as one
 * awaitable question whose answer is empty when it is closed without a tap.
 */
#include "ui/chooser/choose_book_sheet_v2.h"
#include "core/routes/route_names.h"

#include "core/book/book_page_rules.h"
#include "generated/l10n/s.h"
#include "ui/book/label/book_item_painter.h"
#include "ui/chooser/chooser_row_painter.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/navigator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/widget/sheet/sheet_title_widget.h"

#include <QPainter>
#include <QPointer>

namespace {
AbsListSheetOptions baseOptions(const ChooseBookSheetOptions &b)
{
    AbsListSheetOptions o;
    o.title = b.title;
    o.draggable = false;
    o.isV2 = true;
    o.roundTop = true;
    o.semanticsIdentifier = QStringLiteral("choose_book_sheet");
    return o;
}
} // namespace

// The base is initialised first, so it reads the title and presets before the options are moved
// into _b. _selection then reads from _b, which therefore has to be declared ahead of it in the
// class.
ChooseBookSheetV2::ChooseBookSheetV2(ChooseBookSheetOptions options, QWidget *parent)
    : AbsListSheetWidget<Book>(baseOptions(options), options.presetBooks, parent)
    , _b(std::move(options))
    , _selection(_b.singleChoice, _b.selectedBookIds, _b.currentBookId)
{
    // Preset rows are present already; otherwise the title waits for onGetData.
    if (_b.presetBooks)
        updateTitle();
}

QString ChooseBookSheetV2::titleText() const
{
    return chooserTitleWithCount(_b.title, itemCount());
}

void ChooseBookSheetV2::updateTitle()
{
    auto *title = dynamic_cast<SheetTitleWidget *>(titleView());
    if (!title)
        return;
    title->setTitle(titleText());
    // Screen readers hear the count only from five books on: with 5 the count phrase follows the
    // title, with 4 the title stands alone.
    title->setAccessibleName(
        itemCount() >= 5 ? _b.title + QStringLiteral("，") + S::a11y_book_count(itemCount()) : _b.title);
}

QList<ActionItem> ChooseBookSheetV2::buildActions()
{
    // Actions given by the caller replace the manage button entirely; an empty list counts as none
    // given.
    if (_b.actions && !_b.actions->isEmpty())
        return *_b.actions;
    ActionItem manage;
    manage.text = S::common_manage();
    manage.semanticsIdentifier = QStringLiteral("choose_book_manage_button");
    QPointer<ChooseBookSheetV2> self = this;
    manage.onTap = [self] {
        if (!self)
            return;
        GotoTarget target;
        target.page = Routes::kBookList;
        fireAndForget(AppGotoActions(Navigator::of(self)).openPage(target), "ChooseBookSheetV2.manage");
    };
    return { manage };
}

QCoro::Task<std::optional<QList<Book>>> ChooseBookSheetV2::loadFromDB()
{
    QPointer<ChooseBookSheetV2> self = this;
    const Result<QList<Book>> r = co_await _presenter.loadFromDB(_b.visibleFilter);
    // The sheet may have closed during the await, so self is tested before _b is read again below.
    if (!self || !r)
        co_return std::nullopt;
    co_return BookListPresenterImpl::withDefaultBook(r.value(), _b.visibleFilter);
}

QCoro::Task<bool> ChooseBookSheetV2::needRefresh(std::optional<QList<Book>> local)
{
    // Here the local list itself goes to the presenter, together with the filter it was loaded
    // under.
    co_return _presenter.needRefresh(local, _b.visibleFilter);
}

QCoro::Task<std::optional<QList<Book>>> ChooseBookSheetV2::loadFromAPI()
{
    QPointer<ChooseBookSheetV2> self = this;
    const Result<QList<Book>> r = co_await _presenter.loadFromAPI(_b.visibleFilter);
    if (!self || !r)
        co_return std::nullopt;
    co_return BookListPresenterImpl::withDefaultBook(r.value(), _b.visibleFilter);
}

void ChooseBookSheetV2::onGetData(std::optional<QList<Book>> list)
{
    // Goes first, since updateTitle counts the rows the base holds. An empty optional is passed on
    // too, and the title is renewed either way.
    AbsListSheetWidget<Book>::onGetData(std::move(list));
    updateTitle();
}

// Hands the ids of all rows to _selection, whose answer decides the result: true returns every
// book, false an empty list. The rows are redrawn in both cases.
QList<Book> ChooseBookSheetV2::selectAll()
{
    QList<qint64> ids;
    for (const Book &b : items())
        ids << b.bookId;
    const bool all = _selection.selectAll(ids);
    listView()->rowsChanged();
    return all ? items() : QList<Book>();
}

void ChooseBookSheetV2::paintItem(QPainter &p, const QRect &rect, int index) const
{
    const Book &b = items().at(index);
    ChooserRow row;
    const QString cover = Book::coverAddress(b.cover.value_or(QString()));
    // "-" and "--" stand for a plain colour, not a picture.
    row.icon = cover.startsWith(QLatin1Char('-')) ? QString() : cover;
    row.picture = true;
    row.title = b.name.value_or(QString());
    row.mark = _b.singleChoice ? ChooserRow::Mark::radio : ChooserRow::Mark::check;
    row.selected = _selection.contains(b.bookId);
    // The first row goes without a divider, so no line stands directly beneath the title.
    row.divider = index > 0;
    // The painter is set only when there are labels or a member text to draw. It holds its own
    // copy of the book, so it does not depend on the list entry.
    if (!BookPageRules::labelsOf(b).isEmpty() || BookPageRules::memberText(b))
        row.subTitlePainter = [b](QPainter &painter, QPointF at) { paintBookLabels(painter, at, b); };
    paintChooserRow(p, rect, row);
}

QString ChooseBookSheetV2::itemLabel(int index) const
{
    return items().value(index).name.value_or(QString());
}

void ChooseBookSheetV2::onItemTapped(int index)
{
    if (index < 0 || index >= items().size())
        return;
    // Copied because onSelect may close the sheet; for the same reason the selection and rows are
    // brought up to date before the callback runs.
    const Book book = items().at(index);
    _selection.tap(book.bookId);
    listView()->rowsChanged();
    if (_b.onSelect)
        _b.onSelect(book);
}

QCoro::Task<std::optional<Book>> ChooseBookSheetV2::pickOne(
    QWidget *context, qint64 currentBookId, int visibleFilter)
{
    // Shared between this coroutine and the tap callback; it stays empty if the sheet is closed
    // without a choice.
    auto picked = std::make_shared<std::optional<Book>>();
    auto sheet = std::make_shared<QPointer<ChooseBookSheetV2>>();
    std::function<QWidget *()> builder = [picked, sheet, currentBookId, visibleFilter]() -> QWidget * {
        ChooseBookSheetOptions o;
        o.title = S::title_choose_book();
        o.visibleFilter = visibleFilter;
        o.currentBookId = currentBookId;
        // The book is stored before the pop, because closing the sheet is what lets the waiting
        // coroutine go on and read it.
        o.onSelect = [picked, sheet](const Book &b) {
            *picked = b;
            if (*sheet)
                if (Navigator *nav = Navigator::of(*sheet))
                    nav->pop();
        };
        auto *w = new ChooseBookSheetV2(o);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = Routes::kChooseBookSheetV2;
    // Waits until the sheet has closed; its own result is ignored, as the choice is already in
    // picked.
    co_await showSheetV2(context, std::move(builder), std::move(options));
    co_return *picked;
}
