#pragma once

#include <QStringList>

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// Bill operations the server applies across several bills.
class BillAPI {
public:
    // values: see refundValues; the result is the bills created or changed.
    QCoro::Task<APIResult<QList<Bill>>> refund(QString uid, qint64 sourceBillId, Json values) const;

    static Json refundValues(double money, qint64 time, const QString &remark, std::optional<qint64> refundBillId,
                             std::optional<qint64> assetId, const QStringList &images,
                             const std::optional<Json> &currency, const std::optional<QStringList> &tags);
};
