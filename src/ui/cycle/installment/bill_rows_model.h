#pragma once

#include "ui/billlist/bill_row_data.h"

#include <QAbstractListModel>
#include <QList>

// Ready bill rows for the bill list's delegate, in the order given: the
// plan bills and the prepayment preview, which are never stored.
class BillRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<BillRowData> rows);
    const QList<BillRowData> &rows() const { return _rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<BillRowData> _rows;
};
