/*
 * Sends instalment changes to the server and brings the local tables and the open pages into line
 * with the answer. Each operation gives WriteService::submit a name, the server call, a step that
 * stores the reply and a step that sends the events. submit and prepay share storeBean, which
 * saves the plan with its bills and then takes over the account balances. config and remove touch
 * only the plan's row. The lambdas capture by value because a write may outlive the page that
 * began it.
 */
#include "core/cycle/installment/installment_writes.h"

#include "core/cycle/cycle_writes.h"
#include "core/eventbus/event_bus.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/installment_dao.h"

namespace installment_writes_detail {
const QString kRefreshEvent = QStringLiteral("install_refresh_loc");
const QString kDetailsEvent = QStringLiteral("install_refresh_details");

// A reply's plan counts only when it names its row.
bool carriesPlan(const InstallmentSubmitBean &bean)
{
    return bean.install.dataId.has_value();
}

QCoro::Task<> storeBean(InstallmentSubmitBean bean)
{
    std::optional<Installment> plan;
    if (carriesPlan(bean))
        plan = bean.install;
    // Bills are stored even when the reply carries no usable plan; the plan then stays empty.
    std::vector<Bill> bills;
    if (bean.bills)
        bills.assign(bean.bills->begin(), bean.bills->end());
    InstallmentDao dao;
    // The bills are passed without a move because the balance step below still needs them. Waiting
    // for the save first means balances are taken only after the rows have been written.
    auto write = dao.savePlanWithBills(std::move(plan), bills);
    co_await std::move(write);
    // The card, and on a prepayment the paying account, moved on the server.
    co_await cycle_writes::takeServerBalances(std::move(bills));
}
} // namespace installment_writes_detail

namespace InstallmentWrites {

QCoro::Task<Result<InstallmentSubmitBean>> submit(Installment plan)
{
    namespace d = installment_writes_detail;
    const QString userId = SessionContext::instance().loginUserId();
    const Json map = plan.toJson();
    auto write = WriteService::submit(
        "installment submit", [userId, map] { return InstallmentAPI().submit(userId, map); },
        [](InstallmentSubmitBean bean) { return d::storeBean(std::move(bean)); },
        [](const InstallmentSubmitBean &bean, std::monostate) {
            // The bills are announced before the plan list is told to read again, in the same
            // order as in prepay.
            cycle_writes::announceBills(bean.bills);
            EventBus::instance().sendEvent(d::kRefreshEvent);
        });
    co_return co_await std::move(write);
}

QCoro::Task<Result<std::optional<Installment>>> config(Installment plan, bool inCount, bool feeInCount)
{
    namespace d = installment_writes_detail;
    const QString userId = SessionContext::instance().loginUserId();
    const qint64 id = plan.dataId.value_or(-1);
    // The interest flag goes as it stands, also while the plan is out of the debt.
    const Json settings { { "incount", inCount ? 1 : 0 }, { "feeincount", feeInCount ? 1 : 0 } };
    auto write = WriteService::submit(
        "installment config",
        [userId, id, settings] { return InstallmentAPI().config(userId, id, settings); },
        [id, inCount, feeInCount](
            InstallmentSubmitBean) { return InstallmentDao().changeDebt(id, inCount, feeInCount); },
        [](const InstallmentSubmitBean &, const std::optional<Installment> &) {
            EventBus::instance().sendEvent(d::kRefreshEvent);
        });
    const auto accepted = co_await std::move(write);
    // Only the failure matters here. The row that the local step may have returned is ignored in
    // favour of the caller's plan.
    if (!accepted)
        co_return accepted.failure();
    // The caller's plan with the two fields, whether or not a row held it.
    plan.inCount = inCount ? 1 : 0;
    // A plan without data comes back with inCount changed but nowhere to hold the interest flag.
    if (plan.data)
        plan.data->setIsFeeInCount(feeInCount);
    co_return std::optional<Installment>(std::move(plan));
}

QCoro::Task<Result<InstallmentSubmitBean>> prepay(Json request)
{
    namespace d = installment_writes_detail;
    const QString userId = SessionContext::instance().loginUserId();
    auto write = WriteService::submit(
        "installment prepay", [userId, request] { return InstallmentAPI().prepayment(userId, request); },
        [](InstallmentSubmitBean bean) { return d::storeBean(std::move(bean)); },
        [](const InstallmentSubmitBean &bean, std::monostate) {
            cycle_writes::announceBills(bean.bills);
            EventBus::instance().sendEvent(d::kRefreshEvent);
            // The details event carries the plan itself, so it is skipped for a reply whose plan
            // has no id; the list event goes out either way.
            if (d::carriesPlan(bean))
                EventBus::instance().sendEvent(d::kDetailsEvent, QVariant::fromValue(bean.install));
        });
    co_return co_await std::move(write);
}

QCoro::Task<Done> remove(qint64 planId)
{
    namespace d = installment_writes_detail;
    const QString userId = SessionContext::instance().loginUserId();
    auto write = WriteService::submit(
        "installment delete", [userId, planId] { return InstallmentAPI().deleteInstallment(userId, planId); },
        [planId](EmptyValue) { return cycle_writes::removeRow<InstallmentDao>(planId); },
        [](const EmptyValue &, std::monostate) { EventBus::instance().sendEvent(d::kRefreshEvent); });
    // The write's own success value is dropped, and callers get a plain Done or the failure.
    const auto removed = co_await std::move(write);
    if (!removed)
        co_return removed.failure();
    co_return Done(std::monostate {});
}
} // namespace InstallmentWrites
