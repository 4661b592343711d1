/*
 * Sends refunds and the push of local bill changes. Two static builders make the JSON: syncAll
 * calls syncAllValue itself, while the caller of refund prepares its values with refundValues
 * beforehand.
 */
#include "core/network/api/bill_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<QList<Bill>>> BillAPI::refund(QString uid, qint64 sourceBillId, Json values) const
{
    CommonRequest r(QStringLiteral("bill"), QStringLiteral("refund2"));
    r.userId(uid).dataId(sourceBillId).value(values);
    return r.post(BillListParser());
}

QCoro::Task<APIResult<Json>> BillAPI::syncAll(QString uid, QList<Bill> changed, QList<Bill> deleted) const
{
    CommonRequest r(QStringLiteral("bill"), QStringLiteral("syncall"));
    r.userId(uid).value(syncAllValue(changed, deleted));
    return r.post(SyncResultParser());
}

Json BillAPI::syncAllValue(const QList<Bill> &changed, const QList<Bill> &deleted)
{
    Json bills = Json::object();
    if (!changed.isEmpty()) {
        Json list = Json::array();
        for (const Bill &b : changed)
            list.push_back(b.toJson());
        // This member is a text holding JSON, so it is encoded twice on the wire, whereas
        // "dellist" stays a real array. Deleting bill 7 with nothing changed gives {"bills":
        // {"dellist": [7]}}.
        bills["changelist"] = dumpJson(list).toStdString();
    }
    if (!deleted.isEmpty()) {
        Json ids = Json::array();
        for (const Bill &b : deleted)
            ids.push_back(b.id);
        bills["dellist"] = ids;
    }
    // The outer member is present even when both lists are empty, giving {"bills": {}}.
    return Json { { "bills", bills } };
}

Json BillAPI::refundValues(double money, qint64 time, const QString &remark,
    std::optional<qint64> refundBillId, std::optional<qint64> assetId, const QStringList &images,
    const std::optional<Json> &currency, const std::optional<QStringList> &tags)
{
    Json v = Json::object();
    v["money"] = money;
    v["time"] = time;
    // Trimmed before the test, so a remark of blanks is left out like an empty one.
    const QString trimmed = remark.trimmed();
    if (!trimmed.isEmpty())
        v["remark"] = toStd(trimmed);
    if (refundBillId)
        v["billid"] = *refundBillId;
    if (assetId)
        v["assetid"] = *assetId;
    // Images are written even when empty, as [], while empty tags are dropped below.
    v["images"] = textArray(images);
    if (currency)
        v["currency"] = *currency;
    if (tags && !tags->isEmpty())
        v["tags"] = textArray(*tags);
    return v;
}
