#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>

#include <vector>

// Deleting one stored bill, for every screen that offers it: the row is
// marked deleted (status 0, stamped now so the push and the pull's
// latest-edit rule treat it as the newest change), its balances are
// reverted while a user is signed in, its refunds and reimbursement records
// go with it or it leaves its source's lists, and the "BillDelete" log
// entry is written: all in one transaction. Only after it committed are the
// accounts announced, the push started and "bill.delete" sent.
class BillDeleteOperation {
public:
    // The accounts written, as stored.
    static QCoro::Task<Result<std::vector<Asset>>> deleteBill(Bill bill);
};
