#pragma once

#include "core/search/bill_image_gallery_data.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

// The gallery's data: one local query per load cycle, its bills mapped into
// image items 50 bills at a time. A reset while a query runs (a reload after
// "bill.edit") makes that query's answer stale: the loader queries again
// instead of filling the fresh cycle with rows from before the change.
class BillImageLoader : public QObject {
public:
    static constexpr int kPageBills = 50;
    using Query = std::function<QCoro::Task<QList<Bill>>(SearchCriteria)>;

    explicit BillImageLoader(BillImageGalleryArgs args, QObject *parent = nullptr);

    // Resets and loads the first page. A failure of the query reaches the caller.
    QCoro::Task<> loadInitial();
    // The next page; nothing while loading or finished.
    QCoro::Task<> loadMore();
    void removeBillImages(qint64 billId);

    QList<BillImageItem> allItems() const { return _items; }
    bool loading() const { return _loading; }
    bool finished() const { return _finished; }
    int position() const { return _position; }
    const BillImageGalleryArgs &args() const { return _args; }

    // The query with its narrowing; tests put a slower or failing one in.
    void setQuery(Query query) { _query = std::move(query); }
    // The table's search followed by the in-memory narrowing.
    static QCoro::Task<QList<Bill>> queryAllBills(SearchCriteria criteria);

private:
    void mergeItems(const QList<BillImageItem> &items);

    BillImageGalleryArgs _args;
    Query _query;
    QList<BillImageItem> _items;
    std::optional<QList<Bill>> _cached;
    bool _finished = false;
    bool _loading = false;
    int _position = 0;
    quint64 _generation = 0;
};
