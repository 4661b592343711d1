/*
 * Adds a second stage to the base model's paging: held rows first, then a signal that itself
 * inserts nothing.
 */
#include "ui/home/list/home_period_list_model.h"

bool HomePeriodListModel::canFetchMore(const QModelIndex &parent) const
{
    return BillListModel::canFetchMore(parent) || (!parent.isValid() && _more);
}

void HomePeriodListModel::fetchMore(const QModelIndex &parent)
{
    if (BillListModel::canFetchMore(parent))
        BillListModel::fetchMore(parent);
    else if (!parent.isValid() && _more)
        emit moreWanted();
}
