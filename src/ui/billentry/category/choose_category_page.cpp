/*
 * Paints the category grid, turns mouse and key input into picks and option requests, and keeps
 * the category state loaded. The view emits picked or longPressed; a pick goes into the state,
 * after which rebuild() refreshes the model through relayout() and finds the current cell again by
 * category id. A load reads the local list first and then asks the server if that list is empty or
 * due for a refresh. Each load checks after its wait that the page still exists and still shows
 * the same book.
 */
#include "ui/billentry/category/choose_category_page.h"

#include "core/async/fire_and_forget.h"
#include "core/category/manage_presenter.h"
#include "core/config/user_api_configs.h"
#include "core/session/session_context.h"
#include "responsive/responsive.h"
#include "ui/billentry/category/category_option_sheet.h"
#include "ui/billentry/category/choose_category_grid_model.h"
#include "ui/category/category_item.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
QColor panelColor(const AppTheme &theme)
{
    return theme.isDark() ? QColor(0x1A, 0x1B, 0x1F) : QColor(0xF5, 0xF5, 0xF5);
}
} // namespace

void ChooseCategoryGridDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = currentTheme();
    const int kind = index.data(ChooseCategoryGridModel::KindRole).toInt();
    const QRectF r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // There are two sorts of blank cell: a negative position marks a filler inside the panel,
    // while the blanks after a short root row get no background.
    const bool onPanel = kind == ChooseCategoryGridModel::SubCell
        || (kind == ChooseCategoryGridModel::BlankCell
            && index.data(ChooseCategoryGridModel::PositionRole).toInt() < 0);
    if (onPanel)
        painter->fillRect(r, panelColor(theme));
    if (kind != ChooseCategoryGridModel::BlankCell) {
        CategoryItemLook look;
        look.label = index.data(Qt::DisplayRole).toString();
        const QVariant icon = index.data(ChooseCategoryGridModel::IconRole);
        // The icon stays unset when the category has none, which differs from an empty name.
        if (icon.isValid())
            look.icon = icon.toString();
        look.iconOptions.isSelected = index.data(ChooseCategoryGridModel::ChosenRole).toBool();
        look.iconOptions.selectedColor = index.data(ChooseCategoryGridModel::ColorRole).value<QColor>();
        look.iconOptions.unselectedIconColor = theme.color(ColorRole::CategoryCellIconV2);
        look.iconOptions.iconPercent = 0.52;
        look.iconOptions.iconSize = index.data(ChooseCategoryGridModel::IconSizeRole).toDouble();
        look.iconOptions.withSub = index.data(ChooseCategoryGridModel::HasSubRole).toBool();
        look.iconOptions.subIconSizeFactor = 0.3;
        if (onPanel)
            look.iconOptions.unselectedColor = theme.color(ColorRole::CategoryPanelCellV2);
        look.elide = true;
        look.horizontalPadding = 2;
        const QSizeF item = categoryGridItemSize(look);
        // The item is centred in its cell and its width is cut to the cell's: an item 80 wide in a
        // cell of 64 gets a box of 64, and the label is elided. The height is not limited here;
        // relayout() chooses cells tall enough for the icon plus 20 pixels.
        const QRectF box(r.center().x() - std::min(item.width(), r.width()) / 2,
            r.center().y() - item.height() / 2, std::min(item.width(), r.width()), item.height());
        paintCategoryGridItem(*painter, box, look, theme);
    }
    // The ring follows the keyboard's current cell, not the chosen category, and is inset so that
    // it stays within its own cell.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(theme.color(ColorRole::Secondary), 1.2, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r.adjusted(2, 2, -2, -2), 8, 8);
    }
    painter->restore();
}

QSize ChooseCategoryGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Every cell fills its grid place, so the panel's background has no gaps.
    return index.data(Qt::SizeHintRole).toSize();
}

ChooseCategoryGridView::ChooseCategoryGridView(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // Holds because the model answers the same size hint for every cell.
    setUniformItemSizes(true);
    setSpacing(0);
    // The choice lives in the state and is painted from ChosenRole, so the view's own selection is
    // not used.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An as-needed bar makes the icon layout keep its width free even while
    // hidden, which wraps the last column of a full row; the wheel, the keys
    // and a drag still scroll a long grid.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("category_picker"));
    setObjectName(QStringLiteral("category_picker"));
    viewport()->setAutoFillBackground(false);
    _hold = new QTimer(this);
    _hold->setSingleShot(true);
    _hold->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    // The held index is persistent, so a model reset during the press makes it invalid and the
    // timeout then does nothing.
    connect(_hold, &QTimer::timeout, this, [this] {
        if (!_held.isValid())
            return;
        // Set before the signal, so the release that follows is already known to end a long press.
        _holdFired = true;
        emit longPressed(_held);
    });
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The release that ends a long press is not a tap.
        if (_holdFired) {
            _holdFired = false;
            return;
        }
        emit picked(index);
    });
}

void ChooseCategoryGridView::mousePressEvent(QMouseEvent *event)
{
    // A long press released off its cell may bring no click to clear the flag; without this line
    // it would swallow the next tap.
    _holdFired = false;
    // Other buttons leave the held index invalid, so only the left button can start a hold. A
    // right click arrives through contextMenuEvent().
    _held = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    if (_held.isValid())
        _hold->start();
    QListView::mousePressEvent(event);
}

void ChooseCategoryGridView::mouseMoveEvent(QMouseEvent *event)
{
    // Small movements inside the cell keep the hold alive; reaching another cell or empty space
    // ends it.
    if (_hold->isActive() && indexAt(event->position().toPoint()) != _held)
        _hold->stop();
    QListView::mouseMoveEvent(event);
}

void ChooseCategoryGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // Stopped before the base class handles the release, since that may emit clicked, and a quick
    // tap must not turn into a long press afterwards.
    _hold->stop();
    QListView::mouseReleaseEvent(event);
}

void ChooseCategoryGridView::contextMenuEvent(QContextMenuEvent *event)
{
    // A keyboard request is meant for the current cell, wherever the pointer happens to be.
    const QModelIndex index
        = event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (index.isValid())
        emit longPressed(index);
    event->accept();
}

void ChooseCategoryGridView::keyPressEvent(QKeyEvent *event)
{
    // These keys are consumed even without a current cell, so they reach neither the base view nor
    // a parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (currentIndex().isValid())
            emit picked(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// The model keeps a pointer to _state, so _state must stay declared before _model in the class:
// members are initialised in declaration order.
ChooseCategoryPage::ChooseCategoryPage(int cateType, qint64 initCategoryId, OnSelect onSelect,
    ChooseCategoryNotifier *notifier, qint64 bookId, QWidget *parent)
    : QWidget(parent)
    , _state(cateType, initCategoryId, notifier, std::move(onSelect))
    , _notifier(notifier)
    , _view(new ChooseCategoryGridView(this))
    , _model(new ChooseCategoryGridModel(&_state, this))
    , _spinner(new ActivityIndicator(10, {}, this))
{
    // The expand setting and the book go into the state before anything loads, because the loads
    // take their book from it.
    _state.setExpandSubList(UserApiConfigs::isExpandSubList());
    _state.setBookId(bookId);
    _view->setModel(_model);
    _view->setItemDelegate(new ChooseCategoryGridDelegate(_view));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_spinner, 0, Qt::AlignCenter);
    layout->addWidget(_view, 1);
    _spinner->setFixedSize(32, 32);
    // The grid stays hidden until the state has roots; rebuild() then swaps it with the spinner.
    _view->hide();
    connect(_view, &ChooseCategoryGridView::picked, this, &ChooseCategoryPage::pick);
    connect(_view, &ChooseCategoryGridView::longPressed, this, &ChooseCategoryPage::showOptions);
    if (notifier)
        connect(notifier, &ChooseCategoryNotifier::changed, this, [this](qint64 book, int type) {
            // The notifier also reports changes for other books and types, which leave this grid
            // as it is.
            if (book == _state.bookId() && type == _state.cateType())
                rebuild();
        });

    // A failed read gives an empty list, so the spinner still ends and updateCategoryList() goes
    // on to consider the server.
    _local = [](qint64 book, int type) -> QCoro::Task<QList<Category>> {
        BasePresenter presenter;
        const Result<QList<Category>> list = co_await presenter.loadList(book, type);
        co_return list ? list.value() : QList<Category> {};
    };
    // Failure is nullopt here, apart from an empty answer, though updateCategoryList() keeps the
    // present list in both cases.
    _server = [](qint64 book, int type) -> QCoro::Task<std::optional<QList<Category>>> {
        ManagePresenter presenter;
        const Result<CategoryTypeLists> lists = co_await presenter.refresh(book, type);
        if (!lists)
            co_return std::nullopt;
        co_return lists.value().ofType(type);
    };

    const auto onEvent = [this](const char *name, bool listPayload) {
        EventListener l
            = eventBus().addListener(QString::fromLatin1(name), [this, listPayload](const QVariant &v) {
                  const QVariantList list = v.toList();
                  // A list payload carries the type as its second element, and a shorter list
                  // gives -1. loadListFromDB() ignores any type but the page's own.
                  const int type = listPayload ? (list.size() > 1 ? list.at(1).toInt() : -1) : v.toInt();
                  fireAndForget(loadListFromDB(type), "category grid reload");
              });
        // Kept with its event name so the destructor can remove it.
        _events.emplace_back(QString::fromLatin1(name), l);
    };
    onEvent("category.update", false);
    onEvent("category.delete", true);
    onEvent("category.reorder", false);
}

void ChooseCategoryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first load waits for the first frame, so a test or preview can set its loaders first.
    if (!_started) {
        _started = true;
        fireAndForget(initCategoryList(), "category grid load");
    }
    relayout();
}

void ChooseCategoryPage::setRoots(QList<Category> roots)
{
    // Counts as started, so a first show after this call does not begin a load that would replace
    // these roots.
    _started = true;
    _state.applyInitialLoad(std::move(roots));
    rebuild();
}

ChooseCategoryPage::~ChooseCategoryPage()
{
    // The listeners capture this page, so they must not outlive it.
    for (const auto &[name, listener] : _events)
        eventBus().removeListener(name, listener);
}

void ChooseCategoryPage::setLoaderForTest(std::function<QCoro::Task<QList<Category>>(qint64, int)> local,
    std::function<QCoro::Task<std::optional<QList<Category>>>(qint64, int)> server)
{
    _local = std::move(local);
    _server = std::move(server);
}

// Gives the caller a task to await, which ends after the server step too. It leaves _started
// alone, so a reload before the first show does not replace the load made by that show.
QCoro::Task<> ChooseCategoryPage::reload()
{
    return initCategoryList();
}

void ChooseCategoryPage::setBookId(qint64 bookId)
{
    if (bookId == _state.bookId())
        return;
    _state.setBookId(bookId);
    rebuild();
    // Before the first show nothing is loaded here, because showEvent() will load with the book
    // just set.
    if (_started)
        fireAndForget(initCategoryList(), "category grid load");
}

QCoro::Task<> ChooseCategoryPage::initCategoryList()
{
    QPointer self = this;
    // Copied before the wait, since the page may have moved to another book by the time the list
    // arrives.
    const qint64 book = _state.bookId();
    const int type = _state.cateType();
    QList<Category> roots = co_await _local(book, type);
    // The page is checked first, because _state is gone along with it. The book check drops late
    // answers: if book 1 is still loading when the page moves to book 2, the list of book 1 is
    // ignored and the load started by setBookId() fills the grid.
    if (!self || book != _state.bookId())
        co_return;
    _state.applyInitialLoad(std::move(roots));
    rebuild();
    co_await updateCategoryList();
}

QCoro::Task<> ChooseCategoryPage::updateCategoryList()
{
    QPointer self = this;
    const qint64 book = _state.bookId();
    const int type = _state.cateType();
    const bool empty = _state.roots().value_or(QList<Category> {}).isEmpty();
    // An empty list always goes on to the server; a filled one does so only when a refresh is due.
    if (!empty && !ManagePresenter::needRefresh(book, type))
        co_return;
    // Signed out there is nobody to download for: the server would only
    // refuse, and say so over a page the user opened to try the app out.
    if (!SessionContext::instance().signedIn())
        co_return;
    std::optional<QList<Category>> fresh = co_await _server(book, type);
    // A failed or empty answer leaves the local list on screen.
    if (!self || book != _state.bookId() || !fresh || fresh->isEmpty())
        co_return;
    _state.applyServerRefresh(std::move(*fresh));
    rebuild();
}

// Runs after a category event and reads only the local data; unlike the first load, it does not go
// on to the server.
QCoro::Task<> ChooseCategoryPage::loadListFromDB(int type)
{
    if (type != _state.cateType())
        co_return;
    QPointer self = this;
    const qint64 book = _state.bookId();
    QList<Category> roots = co_await _local(book, type);
    if (!self || book != _state.bookId())
        co_return;
    _state.applyLocalReload(std::move(roots));
    rebuild();
}

void ChooseCategoryPage::pick(const QModelIndex &index)
{
    const std::optional<Category> category = _model->categoryAt(index.row());
    if (!category)
        return;
    const int kind = index.data(ChooseCategoryGridModel::KindRole).toInt();
    // The id, kind, row and position are all read before rebuild(), whose model reset makes the
    // index useless.
    const qint64 id = category->id.value_or(-1);
    if (kind == ChooseCategoryGridModel::RootCell)
        _state.clickRoot(*category, index.data(ChooseCategoryGridModel::RowRole).toInt(),
            index.data(ChooseCategoryGridModel::PositionRole).toInt());
    else
        _state.clickSub(*category);
    rebuild();
    // Makes the picked cell current so the arrow keys go on from it. If its panel has just closed,
    // the lookup gives -1 and the current cell stays as rebuild() left it.
    const int at = _model->indexOfCategory(id);
    if (at >= 0)
        _view->setCurrentIndex(_model->index(at));
}

void ChooseCategoryPage::rebuild()
{
    // No value means still loading; a loaded but empty list hides the spinner and shows an empty
    // grid.
    const bool ready = _state.roots().has_value();
    _spinner->setVisible(!ready);
    _view->setVisible(ready);
    // Read before relayout(), because the reset there clears the current index. No current cell
    // gives -1, and nothing is restored.
    const qint64 current = _view->currentIndex().isValid()
        ? _view->currentIndex().data(ChooseCategoryGridModel::CategoryIdRole).toLongLong()
        : -1;
    relayout();
    if (current >= 0) {
        const int at = _model->indexOfCategory(current);
        if (at >= 0)
            _view->setCurrentIndex(_model->index(at));
    }
}

void ChooseCategoryPage::relayout()
{
    const QWidget *win = window();
    const QSizeF windowSize = win ? QSizeF(win->size()) : QSizeF(size());
    const double layoutWidth = Responsive::layoutWidth(windowSize, width());
    const int columns = ChooseCategoryState::columnsForWidth(layoutWidth);
    const double ratio = ChooseCategoryState::itemRatio(layoutWidth, std::max(1, height()),
        Responsive::isTinySquareScreen(windowSize), Responsive::isSmallPhone(windowSize),
        Responsive::isBroadScreen(windowSize), Responsive::isLandscape(windowSize));
    // At least one pixel per column, for a viewport that has no real width yet.
    const int rowWidth = std::max(_view->viewport()->width(), columns);
    const double iconSize = ChooseCategoryState::categoryPickerIconSize(
        columns, Responsive::isTinySquareScreen(windowSize), rowWidth, ratio);
    // The icon layout wraps a cell that would reach the viewport's last pixel.
    const int cellWidth = std::max(1, (rowWidth - 1) / columns);
    // The ratio is width over height. A row of 360 with 5 columns gives cells 71 wide, and a ratio
    // of 0.8 makes them 89 high.
    const int cellHeight = int(std::lround(cellWidth / ratio));
    // The height never falls below the icon plus 20 pixels: an icon of 36 needs at least 56.
    const QSize cell(cellWidth, std::max(cellHeight, int(iconSize) + 20));
    // The size setters announce nothing, so they come before reload(), whose reset makes the view
    // ask for the sizes again.
    _model->setIconSize(iconSize);
    _model->setCellSize(cell);
    _view->setGridSize(cell);
    _model->reload(columns);
    // Lay the cells out now: arrow keys right after a pick move by the new rows.
    _view->doItemsLayout();
}

void ChooseCategoryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ChooseCategoryPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The delegate looks its colours up at each paint, so a repaint is enough and the model stays
    // as it is.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        _view->viewport()->update();
}

void ChooseCategoryPage::showOptions(const QModelIndex &index)
{
    std::optional<Category> category = _model->categoryAt(index.row());
    if (!category)
        return;
    // A negative book id is replaced by the page's book, in this copy only; the model's category
    // is unchanged.
    if (category->bookId < 0)
        category->bookId = _state.bookId();
    fireAndForget(CategoryOptionSheet::show(this, *category), "category options");
}
