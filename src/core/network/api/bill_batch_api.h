#pragma once

#include <QStringList>

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// Deleting and modifying bills in a batch.
class BillBatchAPI {
public:
    QCoro::Task<APIResult<EmptyValue>> deleteV2(QString uid, QList<qint64> billIds) const;
    // values: see modifyValues.
    QCoro::Task<APIResult<EmptyValue>> modify(QString uid, QList<qint64> billIds, Json values) const;

    // Only what the user set; a category wins over a book.
    static Json modifyValues(std::optional<qint64> category, std::optional<qint64> book,
        std::optional<QString> remark, std::optional<qint64> time, std::optional<QStringList> tags,
        std::optional<int> flag);
};
