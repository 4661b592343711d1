/*
 * Runs the shared behaviour of a card list page: loading, the failure notice, the floating bar and
 * taps on cards. Loads start on first activation, by a pull, by the host or after a local change,
 * and all go through runLoad(), which then shows or hides the notice. The owner delivers a list by
 * calling shown(), which swaps the spinner for the list and refits the bar. Callbacks and
 * coroutines that may outlive the frame hold a QPointer to it.
 */
#include "ui/cycle/common/cycle_list_frame.h"

#include "core/async/fire_and_forget.h"
#include "core/network/server_reachability.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace cycle_list_detail {
constexpr int kBarSlideMs = 250;
} // namespace cycle_list_detail

CycleCardListView::CycleCardListView(Hooks hooks, QWidget *parent)
    : QListView(parent)
    , _hooks(std::move(hooks))
{
}

void CycleCardListView::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // The row is looked up before the base class handles the release, whose click signal can run
    // other code.
    const QModelIndex index = indexAt(pos);
    QListView::mouseReleaseEvent(e);
    if (!index.isValid() || e->button() != Qt::LeftButton || _hooks.isTips(index.row()) || !onRow)
        return;
    const QRect card = _hooks.cardRect(visualRect(index));
    // A row is larger than its card, so a tap in the margin around the card does nothing.
    if (!card.contains(pos))
        return;
    onRow(index.row(), _hooks.secondAt(index.row(), card, pos));
}

void CycleCardListView::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if ((enter || e->key() == Qt::Key_Space) && currentIndex().isValid()
        && !_hooks.isTips(currentIndex().row()) && onRow) {
        // The key is consumed here, so the base view does not act on it as well.
        onRow(currentIndex().row(), _hooks.secondKey(e));
        return;
    }
    QListView::keyPressEvent(e);
}

CycleListFrame::CycleListFrame(QWidget *page, QListView *list, QAbstractItemModel *model,
    QAbstractItemDelegate *delegate, bool active, Options options)
    : QObject(page)
    , _page(page)
    , _list(list)
    , _options(std::move(options))
    , _active(active)
{
    _stack = new QStackedLayout(page);
    // Until the first list arrives: a spinner, never the tips or an empty list.
    auto *loading = new QWidget(page);
    auto *loadingColumn = new QVBoxLayout(loading);
    // Stretches of 1 above and 2 below put a third of the free height over the spinner, so it sits
    // above the middle.
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ActivityIndicator(10, {}, loading), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(2);
    // The order of adding matters: the spinner is index 0 and the list index 1, which shown()
    // relies on.
    _stack->addWidget(loading);

    _list->setObjectName(_options.listName);
    _list->setAccessibleName(_options.accessibleName);
    _list->setModel(model);
    _list->setItemDelegate(delegate);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Items are laid out again when the view is resized, so cards follow the new width.
    _list->setResizeMode(QListView::Adjust);
    _list->setUniformItemSizes(false);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setStyleSheet(QStringLiteral(
        "QListView { background: transparent; } QListView::item:selected { background: transparent; }"));
    QPointer self = this;
    DVRefreshIndicatorOptions pull;
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->pullRefresh();
    };
    _pull = new DVRefreshIndicator(_list, pull);
    _stack->addWidget(_list);
    _stack->setCurrentIndex(0);

    _scrollHide.init(_list->verticalScrollBar(), [self](bool visible) {
        if (self)
            self->setBarVisible(visible);
    });
    // Over the list: a server load that failed, with Try again.
    _notice = new ServerUnreachableNotice(page, ServerUnreachableNotice::Kind::Read);
    _notice->setRetry([self] {
        if (self)
            self->startRefresh();
    });
    // Calls `rowCount` during construction, so the owner's callback must already work at this
    // point.
    rebuildBar();
}

CycleListFrame::~CycleListFrame()
{
    _scrollHide.dispose();
}

void CycleListFrame::loadSoon()
{
    QPointer self = this;
    // `_active` is read when the timer fires, so a setActive() call made in between is respected.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->loadIfActive();
    });
}

void CycleListFrame::loadIfActive()
{
    // Makes activation load once: the flag is set before the load starts, so neither a second
    // activation nor a pending loadSoon() starts another.
    if (!_active || _loadStarted)
        return;
    _loadStarted = true;
    fireAndForget(_pull->startRefresh(), _options.loadWhat);
}

// The user counts as the asker as soon as shown() has run: `byUser` is false before the first list
// and true afterwards, even when localChanged() is the caller.
QCoro::Task<> CycleListFrame::pullRefresh()
{
    _loadStarted = true;
    // The first load of a page nobody asked for stays quiet offline.
    const bool byUser = _loaded;
    co_await runLoad(byUser);
}

// Unlike a pull, this reports the load as asked for by the user even before any list was shown.
void CycleListFrame::startRefresh()
{
    _loadStarted = true;
    fireAndForget(runLoad(true), _options.refreshWhat);
}

QCoro::Task<> CycleListFrame::runLoad(bool byUser)
{
    QPointer self = this;
    auto load = ServerUnreachableNotice::post([&] { return _options.load(byUser); });
    co_await std::move(load);
    // An owner that gives no `loadFailure` never has the notice changed here.
    if (!self || !_options.loadFailure)
        co_return;
    const std::optional<Failure> failure = _options.loadFailure();
    // A cancelled load is treated like a successful one: it hides the notice and reports nothing.
    if (failure && failure->kind != Failure::Kind::Cancelled) {
        _notice->showLoadFailed(unreachableServer(*failure));
        placeNotice();
    } else {
        _notice->hide();
    }
}

void CycleListFrame::placeNotice()
{
    // Leaves 16 on both sides: a page 360 wide gives a notice of 328.
    const int w = _page->width() - 32;
    // A widget whose height does not depend on its width returns -1 from heightForWidth(), so the
    // size hint is used instead.
    _notice->setGeometry(
        16, 8, w, _notice->heightForWidth(w) > 0 ? _notice->heightForWidth(w) : _notice->sizeHint().height());
    _notice->raise();
}

void CycleListFrame::setActive(bool active)
{
    // Compared with the old value before it is overwritten: just the change from inactive to
    // active may load. `_active` must be updated first because loadIfActive() reads it.
    const bool turnedOn = active && !_active;
    _active = active;
    if (turnedOn)
        loadIfActive();
}

void CycleListFrame::shown()
{
    _loaded = true;
    // The stack raises the list it shows; the bar must stay above it or the
    // see-through list takes its clicks.
    _stack->setCurrentIndex(1);
    rebuildBar();
    // rebuildBar() returns early when the bar already fits, so the bar is placed and raised here
    // in any case.
    placeBar();
}

void CycleListFrame::localChanged(std::function<QCoro::Task<>()> reread, const char *what)
{
    if (!_active) {
        // Clearing the flag lets the next activation pass the guard in loadIfActive() and load
        // again.
        _loadStarted = false;
        return;
    }
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine frame. Captures would die with the temporary lambda while the coroutine was still
    // suspended.
    fireAndForget(
        [](QPointer<CycleListFrame> self, std::function<QCoro::Task<>()> reread) -> QCoro::Task<> {
            auto local = reread();
            co_await std::move(local);
            if (self)
                co_await self->pullRefresh();
        }(this, std::move(reread)),
        what);
}

void CycleListFrame::rebuildBar()
{
    // Three rows give a bar with Add alone; the fourth brings Sort.
    const bool wantsSort = _options.rowCount() > 3;
    // The bar has just these two forms, so an existing one is kept while it has the right form.
    if (_bar && (_sortItem != nullptr) == wantsSort)
        return;
    if (_bar) {
        // Deletion waits for the event loop, so the old bar is hidden now to keep it from showing
        // beside its replacement.
        _bar->hide();
        _bar->deleteLater();
    }
    // Reset because the old item belongs to the bar being replaced; a null value also records that
    // the new bar has no Sort.
    _sortItem = nullptr;
    QPointer self = this;
    QList<QWidget *> items;
    if (wantsSort) {
        FloatingPillActionItemV2::Options sort;
        sort.label = S::common_sort();
        sort.semanticsIdentifier = _options.sortId;
        sort.onTap = [self] {
            if (self)
                self->_options.onSort();
        };
        auto *item = new FloatingPillActionItemV2(std::move(sort));
        _sortItem = item;
        items << item;
    }
    FloatingPillActionItemV2::Options add;
    add.label = S::common_add();
    add.highlighted = true;
    add.semanticsIdentifier = _options.addId;
    add.onTap = [self] {
        if (self)
            self->_options.onAdd();
    };
    items << new FloatingPillActionItemV2(std::move(add));
    _bar = new FloatingPillActionBarV2(items, QMargins(16, 8, 16, 24), _page);
    _bar->setObjectName(_options.barName);
    _bar->show();
    placeBar();
}

void CycleListFrame::placeBar()
{
    if (_notice && _notice->isVisible())
        placeNotice();
    if (!_bar)
        return;
    const QSize hint = _bar->sizeHint();
    const int width = _page->width();
    const int height = _page->height();
    // At least 300 wide with Sort and 180 without, but never wider than the page: a hint of 120
    // without Sort gives 180, or 160 on a page 160 wide.
    const int w = std::min(width, std::max(hint.width(), _sortItem ? 300 : 180));
    const int h = hint.height();
    // On a page 600 high, a bar of 80 sits at 520 when the shift is 0, at 560 halfway, and at 600,
    // just past the bottom edge, when it is 1.
    const int y = height - h + int(_barShift * h);
    _bar->setGeometry((width - w) / 2, y, w, h);
    _bar->raise();
}

void CycleListFrame::setBarVisible(bool visible)
{
    if (visible == _barVisible)
        return;
    _barVisible = visible;
    QPointer self = this;
    // Starts from the present shift and not from an end position, so a change of direction in
    // mid-slide does not make the bar jump.
    Animations::run(this, _barShift, visible ? 0.0 : 1.0, cycle_list_detail::kBarSlideMs,
        QEasingCurve::InOutCubic, [self](double v) {
            if (!self)
                return;
            self->_barShift = v;
            // The shift is stored before placing, because placeBar() computes the position from
            // it; a resize during the slide therefore keeps the same progress.
            self->placeBar();
        });
}
