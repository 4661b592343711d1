#pragma once

#include "core/network/common_request.h"
#include "bean/bill.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/value_parsers.h"

#include <QStringList>

// Bill operations the server applies across several bills.
class BillAPI {
public:
    // values: see refundValues; the result is the bills created or changed.
    QCoro::Task<APIResult<QList<Json>>> refund(QString uid, qint64 sourceBillId, Json values) const;

    // One pass of the push: the changed bills in full, the deleted ones by
    // id. The result is the push reply (the object under "sync_result" or
    // the data itself).
    QCoro::Task<APIResult<Json>> syncAll(QString uid, QList<Bill> changed, QList<Bill> deleted) const;
    // {"bills": B}: "changelist" the JSON text of the changed bills,
    // "dellist" the deleted ids; a member only for a non-empty list.
    static Json syncAllValue(const QList<Bill> &changed, const QList<Bill> &deleted);

    static Json refundValues(double money, qint64 time, const QString &remark, std::optional<qint64> refundBillId,
                             std::optional<qint64> assetId, const QStringList &images,
                             const std::optional<Json> &currency, const std::optional<QStringList> &tags);
};

class BillBatchAPI {
public:
    QCoro::Task<APIResult<EmptyValue>> deleteV2(QString uid, QList<qint64> billIds) const;
    // values: see modifyValues.
    QCoro::Task<APIResult<EmptyValue>> modify(QString uid, QList<qint64> billIds, Json values) const;

    // Only what the user set; a category wins over a book.
    static Json modifyValues(std::optional<qint64> category, std::optional<qint64> book,
                             std::optional<QString> remark, std::optional<qint64> time,
                             std::optional<QStringList> tags, std::optional<int> flag);
};
