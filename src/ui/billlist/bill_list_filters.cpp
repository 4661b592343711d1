#include "ui/billlist/bill_list_filters.h"

#include "ui/billlist/bill_list_model.h"

void BillTypeFilterProxy::setTypes(QSet<int> types)
{
    _types = std::move(types);
    invalidateFilter();
}

bool BillTypeFilterProxy::billPasses(int sourceRow) const
{
    const QModelIndex i = sourceModel()->index(sourceRow, 0);
    return _types.isEmpty() || _types.contains(i.data(BillListModel::BillTypeRole).toInt());
}

bool BillTypeFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const QAbstractItemModel *m = sourceModel();
    if (!m->index(sourceRow, 0).data(BillListModel::IsGroupRole).toBool())
        return billPasses(sourceRow);
    if (_types.isEmpty())
        return true;
    for (int r = sourceRow + 1; r < m->rowCount(); ++r) {
        if (m->index(r, 0).data(BillListModel::IsGroupRole).toBool())
            break;
        if (billPasses(r))
            return true;
    }
    return false;
}

CollapsedGroupProxy::CollapsedGroupProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Rows that change their data are filtered again at once.
    setDynamicSortFilter(true);
}

bool CollapsedGroupProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const QModelIndex i = sourceModel()->index(sourceRow, 0);
    return i.data(BillListModel::IsGroupRole).toBool() || !i.data(BillListModel::CollapsedRole).toBool();
}
