#pragma once

#include "widgets/refresh_list_delegate.h"
#include "widgets/refresh_list_model.h"

class DVRefreshIndicator;

#include <QCoro/QCoroTask>
#include <QListView>
#include <QPointer>
#include <QTimer>

#include <functional>

// A scrolling list with header rows, loading of the next page when the user
// scrolls near the end, an empty state and an end-of-list line. The page
// owns the data and the paging: it sets the counts again after every load.
class RefreshListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kLoadMoreDistance = 200;

    explicit RefreshListView(QWidget *parent = nullptr);

    RefreshListModel *listModel() const { return _model; }
    RefreshListDelegate *listDelegate() const { return _delegate; }

    void setCounts(int headerCount, int itemCount, bool hasMore);
    // The items are the rows of `items`, drawn by `painter`: their count
    // follows the model, the header rows, paging and the last row stay here.
    // The page then only says whether more may come.
    void setItemModel(QAbstractItemModel *items, QAbstractItemDelegate *painter);
    void setHasMore(bool hasMore);
    void setOnLoadMore(std::function<QCoro::Task<>()> f) { _onLoadMore = std::move(f); }
    // With a refresh callback, pulling the list down past its top refreshes
    // (the shared pull-to-refresh indicator; the page may switch it off).
    void setOnRefresh(std::function<QCoro::Task<>()> f);
    DVRefreshIndicator *refreshIndicator() const { return _indicator; }
    void setContentInsets(const QMargins &insets);

    bool isLoading() const { return _model->isLoading(); }
    bool isRefreshing() const { return _refreshing; }

    // Loads the next page when more may come and no load runs. A failure of
    // the page's loader is raised again to the caller.
    QCoro::Task<> loadMore();
    QCoro::Task<> refresh();

signals:
    void itemClicked(int itemIndex);
    void headerClicked(int headerIndex);

private:
    void onScrolled(int value);

    void syncItemCount();

    RefreshListModel *_model;
    QPointer<QAbstractItemModel> _items;
    RefreshListDelegate *_delegate;
    std::function<QCoro::Task<>()> _onLoadMore;
    std::function<QCoro::Task<>()> _onRefresh;
    QTimer _spinnerTimer;
    bool _refreshing = false;
    DVRefreshIndicator *_indicator = nullptr;
};
