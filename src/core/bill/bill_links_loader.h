#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>
#include <vector>

// The local reads behind a bill's detail sheets: its refunds and
// reimbursement records, the source bill of a refund or record, and the
// accounts its account row leads to. Table failures come back as values.
class BillLinksLoader {
public:
    // Whether each kind of linked record is looked up for the bill.
    static bool looksUpBaoxiaoRecords(const Bill &bill);
    static bool looksUpRefunds(const Bill &bill);
    // The source id of a refund (type 20) or reimbursement record (type 21); -1 otherwise.
    static qint64 sourceIdOf(const Bill &bill);

    // Reimbursement records first, then refunds, each in the order the
    // extra stores them; ids whose bill is not stored are skipped.
    static QCoro::Task<Result<QList<Bill>>> loadLinkedBills(Bill bill);
    // None when the bill has no source or the source is not stored.
    static QCoro::Task<Result<std::optional<Bill>>> loadSourceBill(Bill bill);
    // The signed-in user's accounts among the bill's account ids.
    static QCoro::Task<Result<std::vector<Asset>>> loadAccounts(Bill bill, QString userId);
};
