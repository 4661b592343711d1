#include "widgets/refresh_list_view.h"

#include "core/async/fire_and_forget.h"

#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

RefreshListView::RefreshListView(QWidget *parent) : QListView(parent)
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
    connect(&_spinnerTimer, &QTimer::timeout, this, [this]() {
        _delegate->spinnerAngle = (_delegate->spinnerAngle + 30) % 360;
        viewport()->update(visualRect(_model->index(_model->rowCount() - 1)));
    });
}

void RefreshListView::setCounts(int headerCount, int itemCount, bool hasMore)
{
    _model->setCounts(headerCount, itemCount, hasMore);
}

void RefreshListView::setContentInsets(const QMargins &insets)
{
    setViewportMargins(insets);
}

void RefreshListView::onScrolled(int value)
{
    if (!_model->hasMore() || _model->isLoading())
        return;
    if (value >= verticalScrollBar()->maximum() - kLoadMoreDistance)
        fireAndForget(loadMore(), "RefreshListView.loadMore");
}

QCoro::Task<> RefreshListView::loadMore()
{
    if (!_model->hasMore() || _model->isLoading() || !_onLoadMore)
        co_return;
    QPointer<RefreshListView> self = this;
    _model->setLoading(true);
    _spinnerTimer.start();
    std::exception_ptr failure;
    try {
        co_await _onLoadMore();
    } catch (...) {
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

void RefreshListView::wheelEvent(QWheelEvent *e)
{
    QScrollBar *bar = verticalScrollBar();
    if (_onRefresh && e->angleDelta().y() > 0 && bar->value() == bar->minimum()) {
        // Three notches past the top stand in for a pull.
        _overscroll += e->angleDelta().y();
        if (_overscroll >= 360) {
            _overscroll = 0;
            fireAndForget(refresh(), "RefreshListView.refresh");
        }
    } else {
        _overscroll = 0;
    }
    QListView::wheelEvent(e);
}
