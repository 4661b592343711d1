/*
 * Runs one query for the gallery's bills and hands out their images page by page. loadInitial
 * clears the state and calls loadMore, which queries if no result is cached, maps the next slice
 * of bills and merges the items. _position counts bills of the cached result, not images.
 */
#include "core/search/bill_image_loader.h"

#include "core/session/session_context.h"
#include "database/bill_dao.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

BillImageLoader::BillImageLoader(BillImageGalleryArgs args, QObject *parent)
    : QObject(parent)
    , _args(std::move(args))
    , _query(queryAllBills)
{
}

// Takes the criteria by value because they are needed again after the suspension.
QCoro::Task<QList<Bill>> BillImageLoader::queryAllBills(SearchCriteria criteria)
{
    BillSearchQuery query
        = search_rules::toBillSearchQuery(criteria, SessionContext::instance().loginUserId());
    QList<Bill> bills = co_await BillDao().search(std::move(query));
    co_return search_rules::narrow(std::move(bills), criteria);
}

QCoro::Task<> BillImageLoader::loadInitial()
{
    _items.clear();
    _finished = false;
    _position = 0;
    _cached.reset();
    // If an earlier loadMore still waits for its query, the call below returns at once; the
    // changed generation makes the waiting call query again and fill the new cycle.
    ++_generation;
    co_await loadMore();
}

QCoro::Task<> BillImageLoader::loadMore()
{
    if (_loading || _finished)
        co_return;
    // The loader can be destroyed while the query runs, so this is checked after the await before
    // any member is touched.
    QPointer self = this;
    _loading = true;
    try {
        while (!_cached) {
            const quint64 generation = _generation;
            QList<Bill> bills = co_await _query(_args.toCriteria());
            if (!self)
                co_return;
            // Reset while the query ran: its rows may predate the change.
            if (generation == _generation)
                _cached = std::move(bills);
        }
    } catch (...) {
        if (self)
            _loading = false;
        throw;
    }
    // With 120 bills the pages end at 50, 100 and 120, and the third already sets _finished.
    const int length = int(_cached->size());
    const int end = std::min(_position + kPageBills, length);
    if (_position < length) {
        const QList<BillImageItem> next
            = BillImageMapper::fromBills(_cached->mid(_position, end - _position));
        _position = end;
        _finished = end >= length;
        mergeItems(next);
    } else {
        _finished = true;
    }
    _loading = false;
}

void BillImageLoader::mergeItems(const QList<BillImageItem> &items)
{
    QSet<QString> held;
    for (const BillImageItem &i : _items)
        held.insert(i.key);
    for (const BillImageItem &i : items) {
        if (held.contains(i.key))
            continue;
        held.insert(i.key);
        _items << i;
    }
    std::stable_sort(_items.begin(), _items.end(), BillImageMapper::itemBefore);
}

void BillImageLoader::removeBillImages(qint64 billId)
{
    _items.removeIf([billId](const BillImageItem &i) { return i.billId == billId; });
    if (!_cached)
        return;
    QList<Bill> kept;
    kept.reserve(_cached->size());
    for (int i = 0; i < _cached->size(); ++i) {
        if (_cached->at(i).id == billId) {
            // Later bills move down by one: at position 50, removing the bill at index 10 puts the
            // next unread one at 49, which would otherwise be skipped.
            if (i < _position)
                --_position;
            continue;
        }
        kept << _cached->at(i);
    }
    _cached = std::move(kept);
}
