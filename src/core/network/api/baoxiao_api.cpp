/*
 * Builds the reimbursement requests: the amounts per bill form the value, and the remaining
 * details are added as parameters. Cancelling takes ids that are already JSON text and gives back
 * a list of integers.
 */
#include "core/network/api/baoxiao_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<BaoxiaoResult>> BaoxiaoAPI::baoxiao(QString uid, qint64 accountId, qint64 time,
    QStringList images, Json amounts, QString remark, std::optional<QStringList> tags) const
{
    CommonRequest r = userRequest("baoxiao", "baoxiao", uid);
    r.value(amounts);
    if (!remark.isEmpty())
        r.param(QStringLiteral("remark"), remark);
    r.param(QStringLiteral("tags"), tags ? textArray(*tags) : Json(nullptr));
    // An empty image list is sent as null, not as []; tags differ, as an empty but present list
    // stays [].
    r.param(QStringLiteral("images"), images.isEmpty() ? Json(nullptr) : textArray(images));
    // Zero or a negative account id means no account, and the request then has no data id.
    if (accountId > 0)
        r.dataId(QString::number(accountId));
    r.param(QStringLiteral("bxtime"), time);
    return r.post(BaoxiaoResultParser());
}

QCoro::Task<APIResult<QList<qint64>>> BaoxiaoAPI::cancelBaoXiao(QString uid, QString billIdsJson) const
{
    return userRequest("baoxiao", "cancelbaoxiao", uid).value(billIdsJson).post(IntListParser());
}

QCoro::Task<APIResult<qint64>> BaoxiaoAPI::upgradeV2(QString uid) const
{
    return userRequest("baoxiao", "upgradev2", uid).post(IntValueParser());
}
