/*
 * Serves a list of ready rows to a view; setRows replaces them inside a model reset, so views drop
 * their old indexes.
 */
#include "ui/cycle/installment/bill_rows_model.h"

#include "ui/billlist/bill_list_model.h"

void BillRowsModel::setRows(QList<BillRowData> rows)
{
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int BillRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant BillRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const BillRowData &r = _rows.at(index.row());
    if (role == BillListModel::RowRole)
        return QVariant::fromValue(r);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r.title + QLatin1Char(' ') + r.subtitle;
    return {};
}
