/*
 * Sends saving-plan changes to the server and lets the local tables follow only after it accepted
 * them. Counters and events fire last, so pages that reload on them find the new rows. A failure
 * at either step is returned to the caller and nothing is announced.
 */
#include "core/savingplan/saving_plan_writes.h"

#include "core/bill/bill_balance_plan.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/saving_plan_api.h"
#include "core/savingplan/saving_plan_providers.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"

namespace SavingPlanWrites {

QCoro::Task<Result<SavingPlan>> submit(QString userId, SavingPlan plan)
{
    // A new plan has no id until the server replies, so this is decided from the submitted plan,
    // not the saved one.
    const bool edit = !plan.planid.isEmpty();
    auto call = WriteService::send([=] { return SavingPlanAPI().submit(userId, plan); });
    Result<SavingPlan> accepted = co_await std::move(call);
    if (!accepted)
        co_return accepted.failure();
    // A reply without a plan leaves nothing to store; saving again is safe.
    if (accepted.value().planid.isEmpty())
        co_return Failure { Failure::Kind::Server, 200, QString() };
    const SavingPlan saved = accepted.value();
    // The server's reply is stored, not the plan that was sent, so a new plan gets its row under
    // the id the server gave it.
    auto write = WriteService::storedIfTrue("saving plan", SavingPlanDao().insertOrReplace(saved.toDbJson()));
    const Result<bool> done = co_await std::move(write);
    if (!done)
        co_return done.failure();
    refreshSavingHomeProvider().increment();
    if (edit)
        refreshSavingDetailProvider(saved.planid).increment();
    co_return accepted;
}

QCoro::Task<Result<SavingPlanDepositResult>> deposit(QString userId, Deposit d)
{
    auto call = WriteService::send(
        [=] { return SavingPlanAPI().deposit(userId, d.planId, d.remark, d.time, d.billInfo, d.amount); });
    Result<SavingPlanDepositResult> accepted = co_await std::move(call);
    if (!accepted)
        co_return accepted.failure();
    const SavingPlanDepositResult result = accepted.value();
    // Without a record there is nothing to store, so the accepted call is still reported as a
    // server failure, with status 200.
    if (!result.transaction.hasRecord())
        co_return Failure { Failure::Kind::Server, 200, QString() };
    // Stays empty when the reply has no bill; otherwise the bill is handed to storeDeposit in the
    // same call as the deposit record.
    std::optional<BillSaveRequest> bill;
    if (result.bill) {
        BillSaveRequest request;
        request.bill = *result.bill;
        request.baseCurrency = SessionContext::instance().baseCurrency();
        BillBalancePlan::fill(request, std::nullopt, false);
        bill = std::move(request);
    }
    auto write = WriteService::stored(
        "saving deposit", SavingTransactionDao().storeDeposit(result.transaction.toJson(), std::move(bill)));
    const auto done = co_await std::move(write);
    if (!done)
        co_return done.failure();
    // The bill and asset pages are told only when a bill was stored with the deposit.
    if (result.bill) {
        EventBus::instance().sendEvent(QStringLiteral("bill.main_refresh_local"));
        EventBus::instance().sendEvent(QStringLiteral("asset.refresh_force"));
    }
    refreshSavingHomeProvider().increment();
    // Raises the plan's deposit counter, not the detail counter that submit raises after an edit.
    savingDepositProvider(d.planId).increment();
    co_return accepted;
}

QCoro::Task<Result<EmptyValue>> reorder(QString userId, QStringList planIds)
{
    // The list counter is raised in the last callback, which takes the results of both the server
    // call and the local reordering.
    auto write = WriteService::submit(
        "saving plan order", [=] { return SavingPlanAPI().reorder(userId, planIds); },
        [=](EmptyValue) { return SavingPlanDao().setOrder(planIds); },
        [](const EmptyValue &, const std::monostate &) { refreshSavingHomeProvider().increment(); });
    co_return co_await std::move(write);
}
} // namespace SavingPlanWrites
