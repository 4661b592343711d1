/*
 * Marks a bill as deleted, has the DAO write it together with the balance changes and the log, and
 * then informs the rest of the app. A failed write returns early, so no event is sent and no push
 * starts.
 */
#include "core/bill/bill_delete_operation.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/eventbus/event_bus.h"
#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_entry_dao.h"

namespace {
QCoro::Task<> pushNow()
{
    co_await dataSyncerV2().startPush();
}
} // namespace

QCoro::Task<Result<std::vector<Asset>>> BillDeleteOperation::deleteBill(Bill bill)
{
    const SessionContext &session = SessionContext::instance();
    // Status and edit time are set before the bill is copied, so the request, the log entry and
    // the final event agree.
    bill.status = Bill::StatusDeleted;
    bill.updatetime = Bill::editTimeAfter(bill.updatetime);
    BillDeleteRequest request;
    request.bill = bill;
    request.revertBalances = session.signedIn();
    request.log = UserLog::newDeleteBillLog(bill);
    request.baseCurrency = session.baseCurrency();
    // Kept aside because the request is moved away in the next statement.
    const bool reverted = request.revertBalances;
    auto written = co_await tableResult(BillEntryDao().deleteWithBalances(std::move(request)));
    if (!written)
        co_return written.failure();
    if (reverted) {
        for (const Asset &a : written.value())
            eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(a));
        eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    }
    // Not awaited, so the deletion does not wait for the network.
    fireAndForget(pushNow(), "push after bill delete");
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(bill));
    co_return written;
}
