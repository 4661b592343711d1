/*
 * Flat list model that serves bills in the order given, plus a lookup from any list index back to
 * its bill. data() answers the roles of BillListModel, so a delegate written for that model can
 * paint these rows too. rowDataOf is static because the filter sheets build the same rows without
 * owning a model.
 */
#include "ui/billfilter/plain_bill_rows_model.h"

#include "ui/billlist/bill_item_row.h"
#include "utils/date_utils.h"

#include <QAbstractProxyModel>

PlainBillRowsModel::PlainBillRowsModel(Options options, QObject *parent)
    : QAbstractListModel(parent)
    , _o(options)
{
}

void PlainBillRowsModel::setBills(QList<Bill> bills)
{
    beginResetModel();
    _bills = std::move(bills);
    endResetModel();
}

// The date format affects the text of every row, so the whole model is reset.
void PlainBillRowsModel::setFullDate(bool fullDate)
{
    beginResetModel();
    _o.fullDate = fullDate;
    endResetModel();
}

int PlainBillRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_bills.size());
}

// The last row gets no divider, as nothing follows it.
BillRowData PlainBillRowsModel::rowDataOf(const Bill &b, Options o, bool last)
{
    // The bill row of every bill list, with its date, as a plain entry of
    // this list: no own divider, no leading dot.
    BillItemOptions options;
    options.showDate = o.showDate;
    options.fullDate = o.fullDate;
    options.withDivider = !last;
    options.withPrefixDot = false;
    options.canClick = false;
    options.actions = o.actions;
    BillRowData d = makeBillItemRow(0, b, options);
    // Replaces the value makeBillItemRow took from the bill's own group flags, which do not
    // describe its place in this list.
    d.lastInGroup = last;
    return d;
}

QVariant PlainBillRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Bill &b = _bills.at(index.row());
    switch (role) {
    case BillListModel::RowRole:
        return QVariant::fromValue(rowDataOf(b, _o, index.row() + 1 == rowCount()));
    case BillListModel::IsGroupRole:
        return false;
    case BillListModel::BillIdRole:
        return b.id;
    case BillListModel::BillTypeRole:
        return b.type;
    case BillListModel::MoneyRole:
        return b.money;
    case BillListModel::TimeRole:
        return b.time;
    case Qt::AccessibleTextRole: {
        // As every bill row speaks: account, category, remark, type, amount.
        const BillRowData row = rowDataOf(b, _o, index.row() + 1 == rowCount());
        // The label is empty for a pack without records, because makeBillItemRow returns early
        // there; title and amount are spoken instead.
        if (!row.a11yLabel.isEmpty())
            return row.a11yLabel;
        return b.getTitle() + QStringLiteral(" ") + formatMoney(b.money, b.type);
    }
    case Qt::DisplayRole:
        return b.getTitle() + QStringLiteral(" ") + formatMoney(b.money, b.type);
    default:
        return {};
    }
}

std::optional<Bill> billAtIndex(const QModelIndex &index)
{
    // Each pass steps down through one proxy until a source model is reached, so a row 0 in a
    // sorted view may end as row 4 of the source. A group row has no bill and, like an unknown
    // model, ends in nullopt.
    QModelIndex i = index;
    while (i.isValid()) {
        if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(i.model())) {
            i = proxy->mapToSource(i);
            continue;
        }
        if (const auto *plain = dynamic_cast<const PlainBillRowsModel *>(i.model()))
            return plain->bills().value(i.row());
        if (const auto *list = dynamic_cast<const BillListModel *>(i.model())) {
            const BillListRow &row = list->rowAt(i.row());
            if (row.bill)
                return *row.bill;
        }
        break;
    }
    return std::nullopt;
}
