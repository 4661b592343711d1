/*
 * Joins the row model and the delegate in one scrolling view and runs the page's load and refresh
 * callbacks as coroutines. Scrolling near the end starts loadMore(), which turns the closing row
 * into a spinner until the callback finishes. The counts come either from the page through
 * setCounts() or from an attached item model through syncItemCount(). Model changes are passed on
 * to the delegate so that row heights are measured again.
 */
#include "widgets/refresh_list_view.h"

#include "core/async/fire_and_forget.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QPointer>
#include <QScrollBar>

RefreshListView::RefreshListView(QWidget *parent)
    : QListView(parent)
{
    _model = new RefreshListModel(this);
    _delegate = new RefreshListDelegate(this);
    setModel(_model);
    setItemDelegate(_delegate);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RefreshListView::onScrolled);
    // A data change alone repaints a row but keeps its old height. Passing it on as a size hint
    // change has the view lay out again, as when the closing row goes from height 0 to the
    // spinner's 56. The first index is enough because the model reports one row at a time.
    connect(_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &first, const QModelIndex &) { _delegate->rowChanged(first); });
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        const int i = _model->indexAt(index.row());
        switch (_model->kindAt(index.row())) {
        case RefreshListModel::RowKind::Item:
            emit itemClicked(i);
            break;
        case RefreshListModel::RowKind::Header:
            emit headerClicked(i);
            break;
        default:
            break;
        }
    });
    _spinnerTimer.setInterval(50);
    // Steps of 30 degrees every 50 ms make a full turn in 12 ticks, or 600 ms. Only the closing
    // row is repainted.
    connect(&_spinnerTimer, &QTimer::timeout, this, [this]() {
        _delegate->spinnerAngle = (_delegate->spinnerAngle + 30) % 360;
        viewport()->update(visualRect(_model->index(_model->rowCount() - 1)));
    });
}

void RefreshListView::setCounts(int headerCount, int itemCount, bool hasMore)
{
    _model->setCounts(headerCount, itemCount, hasMore);
}

void RefreshListView::setItemModel(QAbstractItemModel *items, QAbstractItemDelegate *painter)
{
    // The former model must stop driving the count. The guarded pointer is null if that model has
    // already been destroyed.
    if (_items)
        disconnect(_items, nullptr, this, nullptr);
    _items = items;
    connect(items, &QAbstractItemModel::modelReset, this, &RefreshListView::syncItemCount);
    connect(items, &QAbstractItemModel::layoutChanged, this, &RefreshListView::syncItemCount);
    connect(items, &QAbstractItemModel::rowsInserted, this, &RefreshListView::syncItemCount);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &RefreshListView::syncItemCount);
    // A changed row may change its height.
    connect(items, &QAbstractItemModel::dataChanged, this, [this] {
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    // The painter is held as a plain pointer and not owned here, so it must live as long as these
    // functions are in use. The item model is looked up at each call, since it may be replaced or
    // destroyed.
    _delegate->item.height = [this, painter](int i, int width) {
        QStyleOptionViewItem o;
        o.rect = QRect(0, 0, width, 0);
        return _items ? painter->sizeHint(o, _items->index(i, 0)).height() : 0;
    };
    _delegate->item.paint
        = [this, painter](QPainter &p, const QRect &r, int i, const QStyleOptionViewItem &option) {
              if (!_items)
                  return;
              // The copy narrows the rectangle to the content, without the separator, since the
              // painter only sees the option.
              QStyleOptionViewItem o(option);
              o.rect = r;
              painter->paint(&p, o, _items->index(i, 0));
          };
    // Picks up rows the model already holds, for which no signal will come.
    syncItemCount();
}

void RefreshListView::setOnRefresh(std::function<QCoro::Task<>()> f)
{
    _onRefresh = std::move(f);
    // One indicator serves for good: it calls refresh(), which looks up the callback at that
    // moment, so a later call here only swaps the callback.
    if (!_indicator) {
        DVRefreshIndicatorOptions o;
        o.onRefresh = [this] { return refresh(); };
        _indicator = new DVRefreshIndicator(this, std::move(o));
    }
}

void RefreshListView::setHasMore(bool hasMore)
{
    _model->setCounts(_model->headerCount(), _model->itemCount(), hasMore);
}

// Brings the row count in line with the item model. A list that did not grow is first set to zero
// items, because setCounts() would take 20 to 20 as no change and keep the old rows; going from
// zero always resets. A growing list skips that step and is inserted at the end.
void RefreshListView::syncItemCount()
{
    const int count = _items ? _items->rowCount() : 0;
    // A longer list is the next page (the view keeps its place); any other
    // change is a new list.
    if (count <= _model->itemCount() && _model->itemCount() > 0)
        _model->setCounts(_model->headerCount(), 0, _model->hasMore());
    _model->setCounts(_model->headerCount(), count, _model->hasMore());
    // Rows above may have changed too (a page can add bills to the last group).
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void RefreshListView::setContentInsets(const QMargins &insets)
{
    setViewportMargins(insets);
}

void RefreshListView::onScrolled(int value)
{
    if (!_model->hasMore() || _model->isLoading())
        return;
    // With a maximum of 1000, loading starts from 800 on. When the maximum is 200 or less, any
    // scroll movement is near enough.
    if (value >= verticalScrollBar()->maximum() - kLoadMoreDistance)
        fireAndForget(loadMore(), "RefreshListView.loadMore");
}

QCoro::Task<> RefreshListView::loadMore()
{
    // Checked again here because callers can reach this without scrolling. The loading flag is set
    // before the first await, so a second call during a load returns at once.
    if (!_model->hasMore() || _model->isLoading() || !_onLoadMore)
        co_return;
    // The view can be destroyed while the callback is awaited. After that no member may be
    // touched, so the coroutine ends, and a failure is dropped with it.
    QPointer<RefreshListView> self = this;
    _model->setLoading(true);
    _spinnerTimer.start();
    std::exception_ptr failure;
    try {
        co_await _onLoadMore();
    } catch (...) {
        // The failure is kept until the spinner and the loading flag are reset; leaving earlier
        // would block every later load.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _spinnerTimer.stop();
    _model->setLoading(false);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> RefreshListView::refresh()
{
    if (!_onRefresh || _refreshing)
        co_return;
    QPointer<RefreshListView> self = this;
    // Set before the await so that a second pull during a refresh does nothing, and cleared on
    // failure too, so that the next pull works.
    _refreshing = true;
    std::exception_ptr failure;
    try {
        co_await _onRefresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _refreshing = false;
    if (failure)
        std::rethrow_exception(failure);
}
