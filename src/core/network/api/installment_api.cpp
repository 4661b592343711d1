/*
 * Builds the instalment plan requests. Submitting, configuring and prepaying post through the same
 * parser, which reads the changed plan and its bills into one bean; listing returns plain records
 * and deleting returns no value.
 */
#include "core/network/api/installment_api.h"

#include "core/network/api/request_fields.h"
#include "core/network/api/submit_bean_reader.h"

namespace {
Json sortFilter(const QString &sortValue)
{
    // The inner braces form a key and value pair, so the result is an object: "key,1" becomes
    // {"sort": "key,1"}.
    return Json { { "sort", toStd(sortValue) } };
}
} // namespace

std::optional<InstallmentSubmitBean> _InstallmentSubmitParser::parseFromJson(
    const std::optional<Json> &data) const
{
    return readSubmitBean<InstallmentSubmitBean, Installment>(data, "install", "_InstallmentSubmitParser");
}

QCoro::Task<APIResult<QList<Installment>>> InstallmentAPI::list(QString uid, QString sortValue) const
{
    return userRequest("installment", "list", uid)
        .param(QStringLiteral("flts"), sortFilter(sortValue))
        .post(_InstallmentListParser());
}

QCoro::Task<APIResult<InstallmentSubmitBean>> InstallmentAPI::submit(QString uid, Json plan) const
{
    return userRequest("installment", "submit", uid).value(plan).post(_InstallmentSubmitParser());
}

QCoro::Task<APIResult<InstallmentSubmitBean>> InstallmentAPI::config(
    QString uid, qint64 planId, Json settings) const
{
    // The plan is named by the data id; the value holds only the settings.
    return userRequest("installment", "config", uid)
        .dataId(planId)
        .value(settings)
        .post(_InstallmentSubmitParser());
}

QCoro::Task<APIResult<InstallmentSubmitBean>> InstallmentAPI::prepayment(QString uid, Json prepayment) const
{
    // No separate plan id is sent, so whatever ties the prepayment to a plan must be inside its
    // JSON.
    return userRequest("installment", "prepay", uid).value(prepayment).post(_InstallmentSubmitParser());
}

QCoro::Task<APIResult<EmptyValue>> InstallmentAPI::deleteInstallment(QString uid, qint64 planId) const
{
    return userRequest("installment", "delete", uid).dataId(planId).post(EmptyParser());
}
