/*
 * Adds multi-selection to a bill list by putting a proxy on its model and an event filter on its
 * view. Both follow one shared state, billBatchProvider(): the filter turns presses into calls
 * that change it, and its stateChanged signal makes the proxy repaint the rows and the hook create
 * or drop the operation panel. Neither class keeps a selection of its own, so lists using them
 * show the same one. The hook is a child of its view and is destroyed with it.
 */
#include "ui/batch/bill_batch_list_hook.h"

#include "core/batch/bill_batch_notifier.h"
#include "ui/batch/bill_batch_operation_panel.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_model.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>

BillBatchRowsProxy::BillBatchRowsProxy(QObject *parent)
    : QIdentityProxyModel(parent)
{
    // The check marks are computed in data() and not stored, so a change of the selection has to
    // announce the rows as changed. An empty model is skipped, as it has no last row to name.
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { BillListModel::RowRole });
    });
}

QVariant BillBatchRowsProxy::data(const QModelIndex &index, int role) const
{
    QVariant v = QIdentityProxyModel::data(index, role);
    if (role != BillListModel::RowRole || !v.canConvert<BillRowData>())
        return v;
    const BillBatchState &state = billBatchProvider().state();
    if (!state.isSelectionMode())
        return v;
    // This is a copy: the check box goes into the returned value, and the source model's row stays
    // as it was.
    BillRowData row = v.value<BillRowData>();
    if (row.isGroup || row.form != BillRowForm::Bill)
        return v;
    const std::optional<Bill> bill = billAtIndex(index);
    if (!bill)
        return v;
    row.prefix = BillRowPrefix::Check;
    row.mainListBatch = true;
    row.checked = state.isChecked(*bill);
    return QVariant::fromValue(row);
}

BillBatchListHook::BillBatchListHook(QAbstractItemView *view, std::function<QList<Bill>()> shownBills)
    : QObject(view)
    , _view(view)
    , _shownBills(std::move(shownBills))
    , _timer(new QTimer(this))
{
    _timer->setSingleShot(true);
    _timer->setInterval(kLongPressMs);
    // The persistent index turns invalid if its row is removed during the press, and the long
    // press is then dropped.
    connect(_timer, &QTimer::timeout, this, [this] {
        if (!_pressed.isValid())
            return;
        _longPressed = true;
        longPress(_pressed);
    });
    // An item view receives its mouse events on the viewport, so a filter on the view itself would
    // miss them.
    view->viewport()->installEventFilter(this);
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [this] { syncPanel(); });
    // The selection may already be on when this list is created, and no signal would follow to
    // bring up the panel.
    syncPanel();
}

BillBatchOperationPanel *BillBatchListHook::panel() const
{
    return _panel;
}

void BillBatchListHook::setPanelOptions(bool selectAllToggles, double bottomPadding)
{
    _selectAllToggles = selectAllToggles;
    _bottomPadding = bottomPadding;
    if (_panel) {
        // The padding is handed over when the panel is constructed, so a new value needs a new
        // panel. Deleting it directly clears the QPointer at once, which lets syncPanel() build
        // the replacement.
        delete _panel;
        syncPanel();
    }
}

// The walk continues up to the window and keeps the last match, so the outermost scroll area wins:
// for a list in area A inside area B the host is B.
QWidget *BillBatchListHook::panelHost() const
{
    QWidget *host = _view;
    for (QWidget *w = _view ? _view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<QScrollArea *>(w))
            host = w;
    return host;
}

void BillBatchListHook::syncPanel()
{
    const bool on = billBatchProvider().state().isSelectionMode();
    if (!on) {
        // Deletion is deferred because the panel's own select-all callback can end the selection
        // and lead here while the panel is still running it. The pointer is cleared right away, so
        // a selection started before the deletion gets a new panel.
        if (_panel)
            _panel->deleteLater();
        _panel = nullptr;
        return;
    }
    if (_panel || !_view)
        return;
    QWidget *host = panelHost();
    QPointer<BillBatchListHook> self = this;
    _panel = new BillBatchOperationPanel(
        [self] {
            if (self)
                self->onSelectAll(self->_selectAllToggles);
        },
        [self] { return self ? self->selectableCount() : 0; }, _bottomPadding, host);
    _panel->show();
    _panel->place();
}

QList<Bill> BillBatchListHook::shownBills() const
{
    if (_shownBills)
        return _shownBills();
    QList<Bill> out;
    const QAbstractItemModel *m = _view ? _view->model() : nullptr;
    if (!m)
        return out;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, 0);
        if (m->data(i, BillListModel::IsGroupRole).toBool())
            continue;
        if (const auto bill = billAtIndex(i))
            out << *bill;
    }
    return out;
}

int BillBatchListHook::selectableCount() const
{
    return countSelectableBills(shownBills());
}

bool BillBatchListHook::allSelected() const
{
    const int selectable = selectableCount();
    // Compares numbers, not bills: with 3 selectable, 3 or 4 selected gives true and 2 gives
    // false. With 0 selectable it is false.
    return selectable >= 1 && billBatchProvider().state().selectedCount() >= selectable;
}

void BillBatchListHook::onSelectAll(bool toggles)
{
    if (_selectAllHandler)
        _selectAllHandler(toggles);
    else
        selectAllShown(toggles);
}

void BillBatchListHook::selectAllShown(bool toggles)
{
    if (toggles && allSelected())
        billBatchProvider().exitSelectionMode();
    else
        billBatchProvider().selectAll(shownBills());
}

void BillBatchListHook::longPress(const QModelIndex &index)
{
    if (billBatchProvider().state().isSelectionMode())
        return;
    if (const auto bill = billAtIndex(index))
        billBatchProvider().enterSelectionMode(*bill);
}

void BillBatchListHook::tap(const QModelIndex &index)
{
    if (!billBatchProvider().state().isSelectionMode())
        return;
    if (const auto bill = billAtIndex(index))
        billBatchProvider().toggleSelection(*bill);
}

bool BillBatchListHook::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse events touch `_view`: a list being destroyed still sends its
    // viewport's last events here, when `_view` names an object that is no
    // longer a list.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return false;
    }
    if (!_view || watched != _view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        _longPressed = false;
        _pressed = _view->indexAt(e->position().toPoint());
        // Also starts while selecting. longPress() then changes nothing, but _longPressed is set,
        // so releasing a long hold doesn't toggle the row.
        if (_pressed.isValid())
            _timer->start();
        // While selecting, the row's own press handling (and its open) stays out.
        return billBatchProvider().state().isSelectionMode();
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Leaving the pressed row cancels the long press; small movements within it don't. The
        // event is passed on, so the view still sees the drag.
        if (_pressed.isValid() && _view->indexAt(e->position().toPoint()) != QModelIndex(_pressed))
            _timer->stop();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        _timer->stop();
        const QModelIndex at = _view->indexAt(e->position().toPoint());
        const bool wasLong = std::exchange(_longPressed, false);
        // Copied before the member is cleared, since the comparison below needs the row where the
        // press began.
        const QModelIndex pressed = _pressed;
        _pressed = QPersistentModelIndex();
        if (wasLong)
            return true; // the long press was the gesture: no tap after it
        if (!billBatchProvider().state().isSelectionMode())
            return false;
        // A tap needs press and release on the same row. The release is swallowed either way, so
        // the row doesn't open.
        if (at.isValid() && at == pressed)
            tap(at);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return billBatchProvider().state().isSelectionMode();
    default:
        return false;
    }
}
