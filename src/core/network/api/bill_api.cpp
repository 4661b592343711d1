#include "core/network/api/bill_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<QList<Bill>>> BillAPI::refund(QString uid, qint64 sourceBillId, Json values) const
{
    CommonRequest r(QStringLiteral("bill"), QStringLiteral("refund2"));
    r.userId(uid).dataId(sourceBillId).value(values);
    return r.post(BillListParser());
}

Json BillAPI::refundValues(double money, qint64 time, const QString &remark, std::optional<qint64> refundBillId,
                           std::optional<qint64> assetId, const QStringList &images,
                           const std::optional<Json> &currency, const std::optional<QStringList> &tags)
{
    Json v = Json::object();
    v["money"] = money;
    v["time"] = time;
    const QString trimmed = remark.trimmed();
    if (!trimmed.isEmpty())
        v["remark"] = toStd(trimmed);
    if (refundBillId)
        v["billid"] = *refundBillId;
    if (assetId)
        v["assetid"] = *assetId;
    v["images"] = textArray(images);
    if (currency)
        v["currency"] = *currency;
    if (tags && !tags->isEmpty())
        v["tags"] = textArray(*tags);
    return v;
}
