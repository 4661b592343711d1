/*
 * Turns saving-plan calls into POST requests on the "saving" module. Each method starts from
 * userRequest, names the plan or transaction through dataId where one is concerned, and passes
 * post the parser for the expected reply. Nothing is kept between calls.
 */
#include "core/network/api/saving_plan_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<QList<SavingPlan>>> SavingPlanAPI::list(QString uid) const
{
    return userRequest("saving", "list", uid).post(SavingPlanListParser());
}

QCoro::Task<APIResult<SavingPlan>> SavingPlanAPI::submit(QString uid, SavingPlan plan) const
{
    // An empty planid is turned into none, because an empty text would otherwise be passed on as
    // an id and the plan would not count as new. The mode goes out by name, not as its enum value.
    return userRequest("saving", "submit", uid)
        .dataId(plan.planid.isEmpty() ? std::nullopt : std::optional<QString>(plan.planid))
        .param(QStringLiteral("mode"), savingsModeName(plan.mode))
        .param(QStringLiteral("name"), plan.name)
        .param(QStringLiteral("currency"), plan.currency)
        .param(QStringLiteral("rule"), plan.rule)
        .param(QStringLiteral("remark"), plan.remark)
        .param(QStringLiteral("icon"), plan.icon)
        .param(QStringLiteral("color"), plan.color)
        .post(SavingPlanParser());
}

QCoro::Task<APIResult<SavingPlanDepositResult>> SavingPlanAPI::deposit(QString uid, QString planId,
    std::optional<QString> remark, qint64 time, Json billInfo, double amount) const
{
    // planId goes in as the data id, and the bill travels whole as JSON in "billInfo" beside the
    // amount.
    return userRequest("saving", "deposit", uid)
        .dataId(planId)
        .param(QStringLiteral("amount"), amount)
        .param(QStringLiteral("remark"), remark)
        .param(QStringLiteral("billInfo"), billInfo)
        .param(QStringLiteral("time"), time)
        .post(SavingPlanDepositParser());
}

QCoro::Task<APIResult<EmptyValue>> SavingPlanAPI::cancelDeposit(QString uid, QString transactionId) const
{
    return userRequest("saving", "canceldeposit", uid).dataId(transactionId).post(EmptyParser());
}

QCoro::Task<APIResult<qint64>> SavingPlanAPI::deleteSavingPlan(
    QString uid, QString planId, bool alsoDeleteBills) const
{
    // The flag is sent as the number 1 or 0, not as a JSON boolean; the reply is read as an
    // integer.
    return userRequest("saving", "delete", uid)
        .dataId(planId)
        .param(QStringLiteral("deleteBills"), alsoDeleteBills ? 1 : 0)
        .post(IntValueParser());
}

QCoro::Task<APIResult<EmptyValue>> SavingPlanAPI::reorder(QString uid, QStringList planIds) const
{
    // The array keeps the order of planIds, so the list must already be in the wanted order.
    return userRequest("saving", "reorder", uid).value(textArray(planIds)).post(EmptyParser());
}
