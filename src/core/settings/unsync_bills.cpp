/*
 * Passes the signed-in user's id and the limit to the bill table and wraps the answer.
 */
#include "core/settings/unsync_bills.h"

#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"

namespace UnSyncBills {

QCoro::Task<Result<QList<Bill>>> load(int limit)
{
    return tableResult(BillDao().listUnSync(SessionContext::instance().loginUserId(), limit));
}

} // namespace UnSyncBills
