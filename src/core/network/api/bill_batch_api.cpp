/*
 * Applies one deletion or one set of changes to many bills by sending their ids as an array under
 * "billIds". For a change, the caller first builds the values with modifyValues and passes them to
 * modify, which forwards them as they are.
 */
#include "core/network/api/bill_batch_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<EmptyValue>> BillBatchAPI::deleteV2(QString uid, QList<qint64> billIds) const
{
    CommonRequest r(QStringLiteral("billbatch"), QStringLiteral("deletev2"));
    r.userId(uid).param(QStringLiteral("billIds"), idArray(billIds));
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> BillBatchAPI::modify(QString uid, QList<qint64> billIds, Json values) const
{
    CommonRequest r(QStringLiteral("billbatch"), QStringLiteral("modify"));
    r.userId(uid).param(QStringLiteral("billIds"), idArray(billIds)).param(QStringLiteral("values"), values);
    return r.post(EmptyParser());
}

Json BillBatchAPI::modifyValues(std::optional<qint64> category, std::optional<qint64> book,
    std::optional<QString> remark, std::optional<qint64> time, std::optional<QStringList> tags,
    std::optional<int> flag)
{
    Json v = Json::object();
    // At most one of the two is written: category 3 with book 8 gives just {"category": 3}.
    if (category)
        v["category"] = *category;
    else if (book)
        v["book"] = *book;
    if (remark)
        v["remark"] = toStd(*remark);
    if (time)
        v["time"] = *time;
    // Presence alone decides here, so an empty list is sent as [], unlike in
    // BillAPI::refundValues, where empty tags are dropped. The same holds for an empty remark.
    if (tags)
        v["tags"] = textArray(*tags);
    if (flag)
        v["flag"] = *flag;
    return v;
}
