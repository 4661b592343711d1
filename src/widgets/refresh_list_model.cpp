/*
 * Stores two counts and two flags and works out every row's kind and index from them on request,
 * so there is no per-row state to keep in step. setCounts() announces the smallest change that
 * fits: the last row only, an insertion, or a full reset. setLoading() touches only the last row.
 */
#include "widgets/refresh_list_model.h"

#include <algorithm>

void RefreshListModel::setCounts(int headerCount, int itemCount, bool hasMore)
{
    headerCount = std::max(0, headerCount);
    itemCount = std::max(0, itemCount);
    if (headerCount == _headerCount && itemCount == _itemCount) {
        if (hasMore != _hasMore) {
            _hasMore = hasMore;
            lastRowChanged();
        }
        return;
    }
    // Items appended after a page load keep the rows above (and the scroll
    // position); anything else is a new list.
    if (headerCount == _headerCount && itemCount > _itemCount && _itemCount > 0) {
        // The new rows go in before the closing row. With 2 headers and 20 items growing to 30,
        // rows 22 to 31 are inserted and the closing row moves from 22 to 32.
        const int first = _headerCount + _itemCount;
        beginInsertRows({}, first, first + (itemCount - _itemCount) - 1);
        _itemCount = itemCount;
        _hasMore = hasMore;
        endInsertRows();
        // The insertion does not tell views that the closing row itself changed, which it may have
        // through the new hasMore.
        lastRowChanged();
        return;
    }
    beginResetModel();
    _headerCount = headerCount;
    _itemCount = itemCount;
    _hasMore = hasMore;
    endResetModel();
}

void RefreshListModel::setLoading(bool loading)
{
    if (loading == _loading)
        return;
    _loading = loading;
    lastRowChanged();
}

void RefreshListModel::lastRowChanged()
{
    // There is one row even with both counts at zero, so this index is valid.
    const QModelIndex last = index(rowCount() - 1);
    emit dataChanged(last, last);
}

int RefreshListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report zero rows.
    if (parent.isValid())
        return 0;
    return _headerCount + _itemCount + 1;
}

RefreshListModel::RowKind RefreshListModel::kindAt(int row) const
{
    if (row < _headerCount)
        return RowKind::Header;
    // Tested before the last row, because with no items the one row after the headers is the empty
    // state, even while loading.
    if (_itemCount == 0)
        return RowKind::Empty;
    if (row == rowCount() - 1) {
        if (_loading)
            return RowKind::Loading;
        return _hasMore ? RowKind::Spacer : RowKind::NoMore;
    }
    return RowKind::Item;
}

int RefreshListModel::indexAt(int row) const
{
    switch (kindAt(row)) {
    case RowKind::Header:
        return row;
    case RowKind::Item:
        return row - _headerCount;
    default:
        return -1;
    }
}

QVariant RefreshListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case KindRole:
        return static_cast<int>(kindAt(row));
    case IndexRole:
        return indexAt(row);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (kindAt(row) == RowKind::Item && _itemLabel)
            return _itemLabel(indexAt(row));
        return {};
    default:
        return {};
    }
}
