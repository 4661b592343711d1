#pragma once

#include "common/records/bill.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QList>

// The signed-in user's bills (and those without a user) whose changes are
// not pushed yet: new or edited (status 2) and deleted (status 0), newest
// first, reimbursement packs never read. At most `limit` of them.
namespace UnSyncBills {
constexpr int kLimit = 20000;
QCoro::Task<Result<QList<Bill>>> load(int limit = kLimit);
} // namespace UnSyncBills
