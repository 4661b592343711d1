/*
 * Shows and edits the categories of one book in two tabs, one for each type. A tab reads the local
 * list first and may then fetch the server's; both end up in _cateList, from which rebuild makes
 * the rows. A row's option dialog leads to the editor, the sort and statistics pages, a change of
 * level or a deletion, and events on the bus make the tabs read the local list again. The tabs
 * report refreshing and scrolling to the page through callbacks, which drive the shared refresh
 * button and the floating add bar.
 */
#include "ui/category/manage/category_manage_page.h"

#include "core/async/fire_and_forget.h"
#include "core/category/manage_presenter.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv_keys.h"
#include "core/records/local_records.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/ui_base.h"
#include "ui/category/category_manage_item.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/category/manage/segmented_title.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/common/manage_dialogs.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/button/dv_button_common.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Counted from the tab's construction; until the first read is done the tab shows its placeholder.
constexpr int kFirstLoadDelayMs = 250;

// Level and parent must agree. A missing parent counts as -1 and passes, while a missing level
// fails.
bool isRoot(const Category &c)
{
    return c.level.value_or(-1) == 1 && c.parentId.value_or(-1) == -1;
}

// Not the opposite of isRoot: a category of level 2 without a parent is neither, and _changeLevel
// then does nothing.
bool isSub(const Category &c)
{
    return c.level.value_or(-1) == 2 && c.parentId.value_or(-1) > 0;
}

} // namespace

// ---- one tab ---------------------------------------------------------------

CateManageSinglePage::CateManageSinglePage(int type, qint64 bookId, std::function<void(bool)> onRefreshState,
    std::function<void(bool)> onScrollVisible, QWidget *parent)
    : QWidget(parent)
    , _type(type)
    , _bookId(bookId)
    , _onRefreshState(std::move(onRefreshState))
    , _presenter(new ManagePresenter(this))
    , _scrollHide(std::make_unique<ScrollHideViewWrapper>())
{
    setObjectName(QStringLiteral("category_manage_tab_%1").arg(type));
    // Index 0 is the placeholder and index 1 the list; rebuild() switches by _loaded, so the order
    // of the two addWidget calls matters.
    _stack = new QStackedLayout(this);
    _stack->addWidget(new LazyLoadEmptyPage(std::nullopt));

    auto *shown = new QWidget(this);
    auto *shownStack = new QStackedLayout(shown);
    // Keeps the empty hint and the list visible together, one over the other, instead of showing
    // one at a time.
    shownStack->setStackingMode(QStackedLayout::StackAll);
    _scroll = new QScrollArea(shown);
    _scroll->setObjectName(QStringLiteral("category_manage_list_%1").arg(type));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rowsHost = new QWidget();
    _rows = new QVBoxLayout(_rowsHost);
    _rows->setContentsMargins(12, 12, 12, 96); // room under the add bar
    _rows->setSpacing(10);
    // The stretch pushes the rows to the top. rebuild() counts on it being the last item and never
    // removes it.
    _rows->addStretch(1);
    _scroll->setWidget(_rowsHost);
    bindThemePalette(_scroll->viewport(), { { QPalette::Window, roleColor(ColorRole::PageBgV2) } });
    _scroll->viewport()->setAutoFillBackground(true);
    DVRefreshIndicatorOptions pull;
    QPointer self = this;
    // A pull by the user is a forced refresh, so it skips the check whether one is due.
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_onRefresh(true);
    };
    _pull = new DVRefreshIndicator(_scroll, pull);
    _empty = new EmptyListHintWidget({}, shown);
    // The hint can lie over the list, so it lets mouse events through; otherwise it would block
    // the pull on an empty list.
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    _empty->hide();
    shownStack->addWidget(_empty);
    shownStack->addWidget(_scroll);
    _stack->addWidget(shown);

    _scrollHide->init(_scroll->verticalScrollBar(), std::move(onScrollVisible));
    initState();
    // The tab is the timer's context object, so nothing fires once it is destroyed. Passing true
    // makes this load go on to the server step.
    QTimer::singleShot(kFirstLoadDelayMs, this, [self] {
        if (self)
            fireAndForget(self->_loadData(true), "CateManageSinglePage._loadData");
    });
}

// Runs while the scroll bar still exists: child widgets are destroyed later, in the QWidget
// destructor.
CateManageSinglePage::~CateManageSinglePage()
{
    _scrollHide->dispose();
}

EventMap CateManageSinglePage::initEventBus()
{
    QPointer self = this;
    // For these events the payload is read as a bare type, so a change to spending does not reload
    // the income tab.
    auto reloadOfType = [self](const QVariant &v) {
        if (self && v.toInt() == self->_type)
            fireAndForget(self->_loadData(false), "CateManageSinglePage reload");
    };
    // A deletion is sent as a list of id and type, which toInt() cannot read as a type. Its
    // handler therefore ignores the payload and each tab reloads.
    return {
        { QStringLiteral("category.update"), reloadOfType },
        { QStringLiteral("category.reorder"), reloadOfType },
        { QStringLiteral("category.delete"),
            [self](const QVariant &) {
                if (self)
                    fireAndForget(self->_loadData(false), "CateManageSinglePage reload");
            } },
    };
}

// Reads the local list and redraws. With first set it also looks up the book and goes on to the
// server step; reloads after an event stop at the local data.
QCoro::Task<> CateManageSinglePage::_loadData(bool first)
{
    QPointer self = this;
    // A ticket against overtaking. If load 4 is still waiting when load 5 starts, load 4 finds
    // _loads at 5 when it resumes and leaves without touching the list.
    const quint64 load = ++_loads;
    Result<QList<Category>> roots = co_await _presenter->loadList(_bookId, _type);
    if (!self || load != _loads)
        co_return;
    // A failed read keeps the previous list.
    if (roots)
        _cateList = roots.value();
    // Stays 0 if the book cannot be read, and then only an empty list forces the download.
    int memberCount = 0;
    if (first) {
        Result<std::optional<Book>> book = co_await LocalRecords::book(_bookId);
        if (!self)
            co_return;
        if (book && book.value())
            memberCount = book.value()->membercount;
    }
    // Set after a failed read too, so the placeholder gives way to the list or the empty hint.
    _loaded = true;
    rebuild();
    // Nothing local, or a book with several members, forces the download. With 3 members it always
    // runs here; with 1 member and a filled list, needRefresh decides.
    if (first)
        co_await _onRefresh(_cateList.isEmpty() || memberCount > 1);
}

QCoro::Task<> CateManageSinglePage::forceRefresh()
{
    co_await _onRefresh(true);
}

// Fetches the server's lists and takes the one of this tab's type. Unforced calls return at once
// when the presenter sees no need, and then no refresh state is reported.
QCoro::Task<> CateManageSinglePage::_onRefresh(bool forced)
{
    if (!forced && !ManagePresenter::needRefresh(_bookId, _type))
        co_return;
    QPointer self = this;
    if (_onRefreshState)
        _onRefreshState(true);
    Result<CategoryTypeLists> lists = co_await _presenter->refresh(_bookId, _type);
    if (!self)
        co_return;
    // An empty or failed download keeps what is shown.
    if (lists && !lists.value().ofType(_type).isEmpty()) {
        ++_loads; // a local read still under way is older than this
        _cateList = lists.value().ofType(_type);
        rebuild();
    }
    // Reported after a failure or an empty answer as well, so the button does not keep spinning.
    if (_onRefreshState)
        _onRefreshState(false);
}

void CateManageSinglePage::toggleExpanded(qint64 id)
{
    // remove() tells whether the id was there, so an open row closes and a closed one is added.
    // Ids are kept instead of rows because rebuild() replaces the row widgets.
    if (!_expanded.remove(id))
        _expanded.insert(id);
    rebuild();
}

// Throws away the row widgets and makes new ones from _cateList and _expanded. Pointers to rows
// must not be kept across a call.
void CateManageSinglePage::rebuild()
{
    _stack->setCurrentIndex(_loaded ? 1 : 0);
    // The focus follows the rebuild: the row (or the part of it) that had it
    // takes it again, so keys go on where they were.
    qint64 focusedRow = -1;
    QString focusedName;
    if (QWidget *f = QApplication::focusWidget(); f && _rowsHost->isAncestorOf(f)) {
        focusedName = f->objectName();
        // The focus may sit on a part deep inside a row, so this climbs from there to the row that
        // holds it. Its category id is what finds the row again among the new ones.
        for (QWidget *w = f; w && w != _rowsHost; w = w->parentWidget())
            if (auto *item = dynamic_cast<CategoryManageItemWidget *>(w)) {
                focusedRow = item->category().id.value_or(-1);
                break;
            }
    }
    // Rows go later: a tap on one rebuilds the list from inside its handler.
    while (_rows->count() > 1) {
        QLayoutItem *item = _rows->takeAt(0);
        if (QWidget *w = item->widget()) {
            // deleteLater() leaves the widget alive until control is back in the event loop, so it
            // is hidden now to keep old and new rows from showing together.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete the widget.
        delete item;
    }
    QPointer self = this;
    int at = 0;
    for (const Category &root : std::as_const(_cateList)) {
        // The id is the key for expanding and for the focus, so a root without one gets no row.
        if (!root.id)
            continue;
        const qint64 id = *root.id;
        QWidget *row = buildCategoryItemForManage(
            _rowsHost, root, _expanded.contains(id),
            [self, id](const Category &) {
                if (self)
                    self->toggleExpanded(id);
            },
            [self](const Category &c) {
                if (self)
                    self->_onParentOption(c);
            },
            [self](const Category &r, const Category &s) {
                if (self)
                    self->_onSubOption(r, s);
            });
        _rows->insertWidget(at++, row);
        if (id == focusedRow) {
            // A child added to a visible parent stays hidden until it is shown, and a hidden
            // widget cannot take the focus right away.
            row->show();
            // Looks for the same part by object name, and falls back to the whole row if the new
            // one lacks it, for example after it collapsed.
            QWidget *part = row->objectName() == focusedName ? row : row->findChild<QWidget *>(focusedName);
            (part ? part : row)->setFocus(Qt::OtherFocusReason);
        }
    }
    // Needs _loaded as well, so an empty list is not taken for a result before the first read.
    _empty->setVisible(_loaded && _cateList.isEmpty());
}

void CateManageSinglePage::_onParentOption(const Category &root)
{
    QPointer self = this;
    // The actions run later, when a reload may have replaced the list and its rows, so they work
    // on a copy.
    const Category c = root;
    // Wraps an action so that it is dropped if the tab is gone when the option is tapped.
    auto run = [self](std::function<void(CateManageSinglePage *)> f) {
        return [self, f] {
            if (self)
                f(self);
        };
    };
    // Sorting without a parent means the roots themselves; the other actions concern the tapped
    // root.
    QList<DVSimpleDialogOption *> options {
        manageOption(S::common_edit(), QStringLiteral("category_option_edit"),
            run([c](CateManageSinglePage *p) { p->openEditor(c); })),
        manageOption(S::common_sort(), QStringLiteral("category_option_sort"),
            run([](CateManageSinglePage *p) { p->openSort(std::nullopt); })),
        manageOption(
            S::common_delete(), QStringLiteral("category_option_delete"), run([c](CateManageSinglePage *p) {
                fireAndForget(p->_beforeDeleteCheck(c), "category delete");
            })),
        manageOption(S::category_move_to_level2(), QStringLiteral("category_option_level"),
            run([c](CateManageSinglePage *p) { fireAndForget(p->_changeLevel(c), "category level"); })),
        manageOption(S::category_option_stat(), QStringLiteral("category_option_stat"),
            run([c](CateManageSinglePage *p) { p->openStat(c); })),
    };
    fireAndForget(showSimpleOptionDialog(this, root.name.value_or(QString()), options), "category options");
}

void CateManageSinglePage::_onSubOption(const Category &root, const Category &sub)
{
    QPointer self = this;
    const Category r = root;
    const Category c = sub;
    auto run = [self](std::function<void(CateManageSinglePage *)> f) {
        return [self, f] {
            if (self)
                f(self);
        };
    };
    QList<DVSimpleDialogOption *> options;
    // A single subcategory has nothing to be sorted against. The sort gets the root, as its
    // children are what is put in order.
    if (root.getSubListCount() > 1)
        options << manageOption(S::common_sort(), QStringLiteral("category_option_sort"),
            run([r](CateManageSinglePage *p) { p->openSort(r); }));
    options << manageOption(S::common_edit(), QStringLiteral("category_option_edit"),
        run([c](CateManageSinglePage *p) { p->openEditor(c); }))
            << manageOption(S::common_delete(), QStringLiteral("category_option_delete"),
                   run([c](CateManageSinglePage *p) {
                       fireAndForget(p->_beforeDeleteCheck(c), "category delete");
                   }))
            << manageOption(S::category_move_to_level1(), QStringLiteral("category_option_level"),
                   run([c](CateManageSinglePage *p) { fireAndForget(p->_changeLevel(c), "category level"); }))
            << manageOption(S::category_move_to_other_parent(), QStringLiteral("category_option_move"),
                   run([c](CateManageSinglePage *p) {
                       fireAndForget(p->_moveSubCategory(c), "category move");
                   }))
            << manageOption(S::category_option_stat(), QStringLiteral("category_option_stat"),
                   run([c](CateManageSinglePage *p) { p->openStat(c); }));
    fireAndForget(showSimpleOptionDialog(this, sub.name.value_or(QString()), options), "subcategory options");
}

void CateManageSinglePage::openEditor(const Category &category)
{
    NamedRoutes::push(
        Routes::kCategorySubmit, { { QStringLiteral("category"), QVariant::fromValue(category) } }, this);
}

// Without a parent the "parentCate" argument is left out altogether, which is how the sort of
// roots differs from that of one root's children.
void CateManageSinglePage::openSort(std::optional<Category> parent)
{
    QVariantMap args { { QStringLiteral("bookId"), _bookId }, { QStringLiteral("type"), _type },
        { QStringLiteral("desktop"), Responsive::isDesktop(window()->size()) } };
    if (parent)
        args.insert(QStringLiteral("parentCate"), QVariant::fromValue(*parent));
    NamedRoutes::push(Routes::kCateSort, args, this);
}

void CateManageSinglePage::openStat(const Category &category)
{
    NamedRoutes::push(
        Routes::kSingleStat, { { QStringLiteral("category"), QVariant::fromValue(category) } }, this);
}

// Lets the user pick a root from a sheet and then carries out the change. `move` is only passed
// through and selects the presenter call in _doChangeLevel.
QCoro::Task<> CateManageSinglePage::_chooseRoot(
    Category category, QString title, QList<qint64> excluded, bool move)
{
    QPointer self = this;
    auto held = std::make_shared<QPointer<QWidget>>();
    // Carries the pick out of the callback. It stays empty if the sheet is closed without a tap,
    // and then nothing is changed.
    auto chosen = std::make_shared<std::optional<qint64>>();
    ChooseCategorySheetOptions options;
    options.excludeIds = excluded;
    // Depth 1 lists roots only, since a subcategory cannot be a parent.
    auto *sheet = new ChooseCategorySheetWidget(
        title, category.bookId, 1, category.type,
        [held, chosen](const Category &root, const std::optional<Book> &) {
            *chosen = root.id;
            if (*held)
                closeRouteOf(*held);
        },
        options);
    *held = sheet;
    OverlayOptions o;
    o.routeName = QStringLiteral("ChooseCategorySheetWidget");
    co_await showOverlay(this, OverlayKind::Sheet, sheet, o);
    if (!self || !*chosen)
        co_return;
    co_await _doChangeLevel(category, **chosen, move);
}

// Switches a category between the two levels: a root goes under a chosen root, a subcategory
// becomes a root after confirmation.
QCoro::Task<> CateManageSinglePage::_changeLevel(Category category)
{
    QPointer self = this;
    if (isRoot(category)) {
        // There are only two levels, so a root with children cannot go down: its children would
        // end up on a third.
        if (category.getSubListCount() > 0) {
            toast(S::category_has_sub_cannot_become_sub());
            co_return;
        }
        const QString title = S::category_choose_root_for(category.name.value_or(QString()));
        co_await _chooseRoot(category, title, {}, false);
        co_return;
    }
    if (!isSub(category))
        co_return;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    // Shared with the dialog's callback and read after the dialog closes. Cancelling leaves it
    // false.
    auto confirmed = std::make_shared<bool>(false);
    o.onConfirm = [confirmed] { *confirmed = true; };
    DVDialogV2 *dialog = DVDialogV2::text(S::category_move_to_level1_msg(), S::common_tips(), o);
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("category_level_dialog"));
    co_await std::move(shown);
    if (!self || !*confirmed)
        co_return;
    // A parent of -1 means none, the same value isRoot() checks for.
    co_await _doChangeLevel(category, -1, false);
}

QCoro::Task<> CateManageSinglePage::_moveSubCategory(Category sub)
{
    const QString title = S::category_choose_new_root_for(sub.name.value_or(QString()));
    // The present parent is left out, because moving there would change nothing.
    const QList<qint64> excluded { sub.parentId.value_or(-1) };
    co_await _chooseRoot(sub, title, excluded, true);
}

// The common end of the level changes and the move: it shows the loading note, runs one of the two
// presenter calls and reloads on success.
QCoro::Task<> CateManageSinglePage::_doChangeLevel(Category category, qint64 parentId, bool move)
{
    QPointer self = this;
    LoadingNote loading(this);
    const qint64 id = category.id.value_or(-1);
    Done done = move ? co_await _presenter->moveSubCategory(id, parentId)
                     : co_await _presenter->changeLevel(id, parentId);
    // Closed before the check on the tab, so the note goes away on success, on failure and when
    // the tab is gone.
    loading.close();
    if (!self)
        co_return;
    // The write has announced itself; this tab reloads on its event too.
    if (done)
        co_await _loadData(false);
}

// The checks that need no request come first, then the user's confirmation, and only then does
// _doDeleteCheck ask the presenter.
QCoro::Task<> CateManageSinglePage::_beforeDeleteCheck(Category category)
{
    QPointer self = this;
    if (category.getSubListCount() > 0) {
        toast(S::category_has_sub_cannot_delete());
        co_return;
    }
    // A missing flag counts as 0, so such a category is refused like a built-in one.
    if (category.editable.value_or(0) != 1) {
        toast(S::category_default_cannot_delete());
        co_return;
    }
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    auto confirmed = std::make_shared<bool>(false);
    o.onConfirm = [confirmed] { *confirmed = true; };
    DVDialogV2 *dialog = DVDialogV2::text(S::category_delete_msg(), S::common_delete(), o);
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("category_delete_dialog"));
    co_await std::move(shown);
    if (!self || !*confirmed)
        co_return;
    co_await _doDeleteCheck(category);
}

QCoro::Task<> CateManageSinglePage::_doDeleteCheck(Category category)
{
    QPointer self = this;
    LoadingNote loading(this);
    Result<CategoryDeleteCheck> check = co_await _presenter->deleteCheck(category.id.value_or(-1));
    loading.close();
    if (!self)
        co_return;
    if (!check) {
        // A cancelled request is no error to the user, so it ends without a message.
        if (!check.cancelled())
            toast(S::common_error_failed());
        co_return;
    }
    // One number above 0 is enough: count 0 and other 2 open the page that asks for a replacement,
    // while 0 and 0 delete directly.
    if (check.value().count > 0 || check.value().other > 0) {
        NamedRoutes::push(Routes::kCategoryDeleteCheck,
            { { QStringLiteral("category"), QVariant::fromValue(category) },
                { QStringLiteral("count"), check.value().count },
                { QStringLiteral("other"), check.value().other } },
            this);
        co_return;
    }
    co_await _doDelete(category.id.value_or(-1), category.type);
}

// Deletes a category for which the check found no bills, hence no replacement (-1) and no target
// book.
QCoro::Task<> CateManageSinglePage::_doDelete(qint64 id, int type)
{
    QPointer self = this;
    LoadingNote loading(this);
    Done done = co_await _presenter->deleteCategory(id, -1, std::nullopt);
    loading.close();
    // The tabs listen for this event and reload by it, so no reload is needed here. A failed
    // deletion sends nothing.
    if (done)
        eventBus().sendEvent(QStringLiteral("category.delete"), QVariantList { id, type });
}

// ---- the page ----------------------------------------------------------------

CategoryManagePage::CategoryManagePage(qint64 bookId, int initialIndex, QWidget *parent)
    : QWidget(parent)
    , _bookId(bookId)
{
    setObjectName(QStringLiteral("category_manage_page"));
    setAccessibleName(S::category_manage());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QPointer self = this;
    // The index of a segment is also the index of its tab and the tab's type: 0 for spending, 1
    // for income. All three must keep the same order.
    _segments = new SegmentedTitle(
        { S::spend(), S::income() }, QStringLiteral("category_manage_segment_"), [self](int index) {
            if (self)
                self->_onPageChange(index);
        });
    // Looks up the current tab at the time of the tap, so the button follows a change of tab.
    _refresh = new DVRefreshAppBarButton(
        [self] {
            if (self && self->tab(self->_current))
                fireAndForget(self->tab(self->_current)->forceRefresh(), "CategoryManagePage refresh");
        },
        QStringLiteral("category_manage_refresh"), this);
    SimpleBarActionOptions help;
    help.tooltips = S::common_help();
    help.title = QStringLiteral("?");
    help.semanticsIdentifier = QStringLiteral("category_manage_help");
    QWidget *helpAction = DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->_showGuide();
        },
        help, this);
    DVAppBarOptions bar;
    bar.title = S::category_manage();
    bar.titleWidget = _segments;
    bar.centerTitle = true;
    bar.actions = { _refresh, helpAction };
    column->addWidget(DVAppBar::build(bar, this));

    _body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget(_body);
    bodyColumn->addWidget(_pages);
    // Given to both tabs, which share the one button in the bar.
    auto refreshState = [self](bool on) {
        if (!self)
            return;
        if (on)
            self->_refresh->startRefresh();
        else
            self->_refresh->stopRefresh();
    };
    // Repeated reports of the same state are dropped, so the bar is placed again only when it has
    // to appear or go.
    auto scrollVisible = [self](bool visible) {
        if (!self || self->_addBarShown == visible)
            return;
        self->_addBarShown = visible;
        self->placeAddBar();
    };
    // The order is fixed, because the type doubles as the index in _pages.
    for (int type : { 0, 1 }) {
        auto *tab = new CateManageSinglePage(type, bookId, refreshState, scrollVisible, _pages);
        _tabs << tab;
        _pages->addWidget(tab);
    }
    column->addWidget(_body, 1);

    DVButtonCommonOptions add;
    add.semanticsIdentifier = QStringLiteral("category_add_button");
    // The current tab is read on the press, so the new category gets the type the user is looking
    // at.
    add.onPressed = [self] {
        if (!self)
            return;
        NamedRoutes::push(Routes::kCategorySubmit,
            { { QStringLiteral("bookId"), self->_bookId },
                { QStringLiteral("type"), self->_current == 1 ? 1 : 0 } },
            self);
    };
    // A child of _body but in no layout: it floats over the pages, raise() keeps it on top, and
    // placeAddBar() has to set its geometry.
    _addBar = new DVButtonCommon(S::category_title_add(), add, _body);
    _addBar->raise();
    // Only 1 selects the second tab; another value such as 2 falls back to 0.
    if (initialIndex != 0)
        _onPageChange(initialIndex == 1 ? 1 : 0);
}

void CategoryManagePage::_onPageChange(int index)
{
    if (index == _current)
        return;
    // Stored before the two widgets are told, so a call that comes back with the same index ends
    // at the check above.
    _current = index;
    _segments->setSelected(index);
    _pages->setCurrentIndex(index);
}

void CategoryManagePage::_showGuide()
{
    SimpleOptionListSheetOptions o;
    o.title = S::common_guide_title();
    // Titles and hints belong together by position, so the two lists must stay in the same order.
    o.options = { S::category_mange_guide1(), S::category_mange_guide2(), S::category_mange_guide3() };
    o.subTitles = QList<QString> { S::category_mange_guide1_hint(), S::category_mange_guide2_hint(),
        S::category_mange_guide3_hint() };
    SheetOptions sheet;
    sheet.routeName = QStringLiteral("category_manage_guide");
    fireAndForget(showSheet(this, new SimpleOptionListSheet(o), sheet), "category guide");
}

// No layout moves the add bar, so it is placed anew with each change of size.
void CategoryManagePage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeAddBar();
}

void CategoryManagePage::placeAddBar()
{
    // The function can be reached before the constructor has made the bar and the body.
    if (!_addBar || !_body)
        return;
    const QSize hint = _addBar->sizeHint();
    // At least 240 wide, but with 16 left free on each side. A body of 360 and a hint of 180 give
    // 240 at x = 60; a body of 250 gives 218 at x = 16.
    const int width = std::min(_body->width() - 32, std::max(hint.width(), 240));
    // With a body 700 high and a bar of 48, the bar stands at y = 628. When hidden it moves to y =
    // 700, just below the body's edge, where the parent clips it.
    const int y = _addBarShown ? _body->height() - hint.height() - 24 : _body->height();
    _addBar->setGeometry((_body->width() - width) / 2, y, width, hint.height());
}
