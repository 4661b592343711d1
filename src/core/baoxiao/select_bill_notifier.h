#pragma once

#include "common/records/bill.h"

#include <QHash>
#include <QObject>

#include <memory>

// The bills picked on the reimbursement page, by id. Shared by the page,
// its bottom panel and the finish sheet.
class SelectBillNotifier : public QObject {
    Q_OBJECT
public:
    void addAll(const QList<Bill> &bills);
    void removeAll(const QList<Bill> &bills);
    // True when the bill is selected afterwards.
    bool toggle(const Bill &bill);
    void clear();

    bool contains(qint64 billId) const { return _bills.contains(billId); }
    int length() const { return int(_bills.size()); }
    const QHash<qint64, Bill> &bills() const { return _bills; }
    // The default amount of a reimbursement: the positive outstanding
    // amounts, 2-decimal additions.
    double totalMoney() const;
    // What a cancellation reverts.
    double totalEDMoney() const;
    bool anyReimbursed() const;

signals:
    void changed();

private:
    QHash<qint64, Bill> _bills;
};

// One selection while anybody holds it; a later holder after the last one
// let go starts empty.
std::shared_ptr<SelectBillNotifier> baoxiaoSelectProvider();
