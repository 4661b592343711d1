#pragma once

#include <QStringList>

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// Reimbursement of expense bills.
class BaoxiaoAPI {
public:
    // amounts: bill id (text) to {"money": x} or {"curr": currency values}.
    // tags none travels as the JSON text null.
    QCoro::Task<APIResult<BaoxiaoResult>> baoxiao(QString uid, qint64 accountId, qint64 time,
        QStringList images, Json amounts, QString remark, std::optional<QStringList> tags) const;
    // billIdsJson: the JSON text of the bill ids.
    QCoro::Task<APIResult<QList<qint64>>> cancelBaoXiao(QString uid, QString billIdsJson) const;
    QCoro::Task<APIResult<qint64>> upgradeV2(QString uid) const;
};
