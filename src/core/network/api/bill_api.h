#pragma once

#include <QStringList>

#include "common/records/bill.h"
#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// Bill operations the server applies across several bills.
class BillAPI {
public:
    // values: see refundValues; the result is the bills created or changed.
    QCoro::Task<APIResult<QList<Bill>>> refund(QString uid, qint64 sourceBillId, Json values) const;

    // One pass of the push: the changed bills in full, the deleted ones by
    // id. The result is the push reply (the object under "sync_result" or
    // the data itself).
    QCoro::Task<APIResult<Json>> syncAll(QString uid, QList<Bill> changed, QList<Bill> deleted) const;
    // {"bills": B}: "changelist" the JSON text of the changed bills,
    // "dellist" the deleted ids; a member only for a non-empty list.
    static Json syncAllValue(const QList<Bill> &changed, const QList<Bill> &deleted);

    static Json refundValues(double money, qint64 time, const QString &remark,
        std::optional<qint64> refundBillId, std::optional<qint64> assetId, const QStringList &images,
        const std::optional<Json> &currency, const std::optional<QStringList> &tags);
};
