/*
 * Builds the requests for instalment plans, repeating tasks and saving plans. Each starts from a
 * local helper that sets module, action and user, then adds its fields and posts with a parser.
 * Changes to an instalment plan or a repeating task come back as a bean of the changed record and
 * optional bills, and one template reads both kinds. Saving plans have their own parsers and use
 * text ids.
 */
#include "core/network/api/plan_apis.h"

#include "core/network/api/json_fields.h"

namespace {
// Returned by value, so each caller chains its fields onto a request of its own.
CommonRequest request(const char *module, const char *action, const QString &uid)
{
    CommonRequest r(QString::fromLatin1(module), QString::fromLatin1(action));
    r.userId(uid);
    return r;
}

Json sortFilter(const QString &sortValue)
{
    return Json{{"sort", toStd(sortValue)}};
}

// Reads the record under key and the optional "bills" into a Bean. It either returns a filled bean
// or throws ParserError, and never returns none; name only serves to tell in the message which
// parser failed.
template<typename Bean>
std::optional<Bean> readBean(const std::optional<Json> &data, const char *key, const char *name)
{
    // This check has to come first, as the lookups below dereference data and expect an object.
    if (!data || !data->is_object())
        throw ParserError(std::string(name) + ": reply has no data object");
    const auto it = data->find(key);
    // The end test guards the dereference. A missing key and a record that nonEmptyObject turns
    // down both end as none and are treated alike in the next step.
    const std::optional<Json> record = it == data->end() ? std::nullopt : RecordReaders::nonEmptyObject(*it);
    if (!record)
        throw ParserError(std::string(name) + ": no \"" + key + "\"");
    // Bean must be an aggregate with the record first and the bills second; swapping its members
    // breaks this line.
    Bean bean{*record, std::nullopt};
    // An absent "bills" and a null one both leave the field none, so the caller can tell "no bills
    // in the reply" from a list that was sent.
    if (const auto b = data->find("bills"); b != data->end() && !b->is_null())
        bean.bills = AbsParser<Json>::parseList<Json>(*b, RecordReaders::object);
    return bean;
}
} // namespace

// The key "install" is required: {"bills": []} alone throws.
std::optional<InstallmentSubmitBean> _InstallmentSubmitParser::parseFromJson(const std::optional<Json> &data) const
{
    return readBean<InstallmentSubmitBean>(data, "install", "_InstallmentSubmitParser");
}

// Same reading as for instalments, but the record sits under "task".
std::optional<RepeatTaskSubmitBean> _RepeatTaskSubmitParser::parseFromJson(const std::optional<Json> &data) const
{
    return readBean<RepeatTaskSubmitBean>(data, "task", "_RepeatTaskSubmitParser");
}

QCoro::Task<APIResult<QList<Json>>> InstallmentAPI::list(QString uid, QString sortValue) const
{
    return request("installment", "list", uid)
        .param(QStringLiteral("flts"), sortFilter(sortValue))
        .post(_InstallmentListParser());
}

QCoro::Task<APIResult<InstallmentSubmitBean>> InstallmentAPI::submit(QString uid, Json plan) const
{
    return request("installment", "submit", uid).value(plan).post(_InstallmentSubmitParser());
}

QCoro::Task<APIResult<InstallmentSubmitBean>> InstallmentAPI::config(QString uid, qint64 planId, Json settings) const
{
    return request("installment", "config", uid).dataId(planId).value(settings).post(_InstallmentSubmitParser());
}

QCoro::Task<APIResult<InstallmentSubmitBean>> InstallmentAPI::prepayment(QString uid, Json prepayment) const
{
    // Only the JSON is sent, so it must itself say which plan is prepaid.
    return request("installment", "prepay", uid).value(prepayment).post(_InstallmentSubmitParser());
}

QCoro::Task<APIResult<EmptyValue>> InstallmentAPI::deleteInstallment(QString uid, qint64 planId) const
{
    return request("installment", "delete", uid).dataId(planId).post(EmptyParser());
}

QCoro::Task<APIResult<QList<Json>>> RepeatTaskAPI::list(QString uid, QString sortValue) const
{
    // The page index is left at its default, so the caller cannot choose a page.
    return request("repeat_task", "list", uid)
        .pageIndex()
        .param(QStringLiteral("flts"), sortFilter(sortValue))
        .post(_RepeatTaskListParser());
}

QCoro::Task<APIResult<RepeatTaskSubmitBean>> RepeatTaskAPI::submit(QString uid, Json task) const
{
    return request("repeat_task", "submit", uid).value(task).post(_RepeatTaskSubmitParser());
}

QCoro::Task<APIResult<RepeatTaskSubmitBean>> RepeatTaskAPI::toggle(QString uid, qint64 taskId) const
{
    // Only the task id is sent, not the wanted state, so the outcome has to be read from the task
    // in the reply.
    return request("repeat_task", "toggle", uid).dataId(taskId).post(_RepeatTaskSubmitParser());
}

QCoro::Task<APIResult<EmptyValue>> RepeatTaskAPI::deleteTask(QString uid, qint64 taskId) const
{
    return request("repeat_task", "delete", uid).dataId(taskId).post(EmptyParser());
}

QCoro::Task<APIResult<QList<Json>>> SavingPlanAPI::list(QString uid) const
{
    return request("saving", "list", uid).post(SavingPlanListParser());
}

QCoro::Task<APIResult<Json>> SavingPlanAPI::submit(QString uid, SavingPlanFields plan) const
{
    // The plan's id is sent whatever its value, with no test that leaves it out for a new plan.
    return request("saving", "submit", uid)
        .dataId(plan.id)
        .param(QStringLiteral("mode"), plan.mode)
        .param(QStringLiteral("name"), plan.name)
        .param(QStringLiteral("currency"), plan.currency)
        .param(QStringLiteral("rule"), plan.rule)
        .param(QStringLiteral("remark"), plan.remark)
        .param(QStringLiteral("icon"), plan.icon)
        .param(QStringLiteral("color"), plan.color)
        .post(SavingPlanParser());
}

QCoro::Task<APIResult<SavingPlanDepositResult>> SavingPlanAPI::deposit(QString uid, QString planId,
                                                                       std::optional<QString> remark, qint64 time,
                                                                       Json billInfo, double amount) const
{
    // The data id names the plan that receives the deposit; the amount and the bill details travel
    // as separate fields.
    return request("saving", "deposit", uid)
        .dataId(planId)
        .param(QStringLiteral("amount"), amount)
        .param(QStringLiteral("remark"), remark)
        .param(QStringLiteral("billInfo"), billInfo)
        .param(QStringLiteral("time"), time)
        .post(SavingPlanDepositParser());
}

QCoro::Task<APIResult<EmptyValue>> SavingPlanAPI::cancelDeposit(QString uid, QString transactionId) const
{
    // The data id is the deposit's transaction here, not the saving plan.
    return request("saving", "canceldeposit", uid).dataId(transactionId).post(EmptyParser());
}

QCoro::Task<APIResult<qint64>> SavingPlanAPI::deleteSavingPlan(QString uid, QString planId, bool alsoDeleteBills) const
{
    // The flag goes out either way, as 1 or 0, so keeping the bills is an explicit choice.
    return request("saving", "delete", uid)
        .dataId(planId)
        .param(QStringLiteral("deleteBills"), alsoDeleteBills ? 1 : 0)
        .post(IntValueParser());
}

QCoro::Task<APIResult<EmptyValue>> SavingPlanAPI::reorder(QString uid, QStringList planIds) const
{
    // Plan ids are texts, so this needs textArray, where cards use idArray; the position in the
    // array is the new order.
    return request("saving", "reorder", uid).value(textArray(planIds)).post(EmptyParser());
}
