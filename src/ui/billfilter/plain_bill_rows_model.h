#pragma once

#include "ui/billlist/bill_list_model.h"

#include <QAbstractListModel>
#include <QList>

// What the rows of a plain bill list show besides the bill.
struct PlainBillRowsOptions {
    bool showDate = false;
    bool fullDate = false;
    // The rows offer Edit and Delete on their bills (a list of bills that
    // are not to be changed from here says no).
    bool actions = true;
};

// Bills as list rows in exactly the order given (no groups, no folding of
// reimbursement records), with the same row roles as BillListModel so the
// bill list delegate paints them. Used where a list must keep its own order:
// linked bills, pack records, filtered sheets.
class PlainBillRowsModel : public QAbstractListModel {
public:
    using Options = PlainBillRowsOptions;
    explicit PlainBillRowsModel(Options options = {}, QObject *parent = nullptr);

    void setBills(QList<Bill> bills);
    void setFullDate(bool fullDate);
    const QList<Bill> &bills() const { return _bills; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // One bill's row texts.
    static BillRowData rowDataOf(const Bill &bill, Options options, bool last);

private:
    Options _o;
    QList<Bill> _bills;
};

// The bill behind a row of either bill list model, through any proxies.
std::optional<Bill> billAtIndex(const QModelIndex &index);
