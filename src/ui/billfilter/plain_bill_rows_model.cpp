#include "ui/billfilter/plain_bill_rows_model.h"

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

void PlainBillRowsModel::setFullDate(bool fullDate)
{
    beginResetModel();
    _o.fullDate = fullDate;
    endResetModel();
}

int PlainBillRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_bills.size());
}

BillRowData PlainBillRowsModel::rowDataOf(const Bill &b, Options o, bool last)
{
    BillRowData d;
    d.billId = b.id;
    d.billType = b.type;
    d.title = b.getTitle(b.parentCategory ? b.parentCategory->name.value_or(QString()) : QString());
    QString sub = b.remark && !b.remark->isEmpty() ? *b.remark : b.getDescInfo().value_or(QString());
    if (o.showDate) {
        const QString date = o.fullDate ? time2Date(b.time) : time2ShortDate(b.time);
        sub = sub.isEmpty() ? date : date + QStringLiteral(" · ") + sub;
    }
    d.subtitle = sub;
    d.moneyText = formatMoney(b.money, b.type);
    d.iconPath = b.category ? b.category->icon.value_or(QString()) : QString();
    d.placeholder = d.title.left(1);
    d.hasImages = b.hasImages();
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
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return b.getTitle() + QStringLiteral(" ") + formatMoney(b.money, b.type);
    default:
        return {};
    }
}

std::optional<Bill> billAtIndex(const QModelIndex &index)
{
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
