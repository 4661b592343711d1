#pragma once

#include "core/network/abs_request.h"

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// Bill files handed to the server for parsing, their packs and results.
class ImportAPI {
public:
    static constexpr int kTimeoutSec = 60;

    QCoro::Task<APIResult<QList<ImportPlatform>>> platforms(QString uid) const;
    // bookId -1 when none is chosen (sent); accountId only when above 0.
    QCoro::Task<APIResult<ImportPack>> submit(QString uid, qint64 bookId, QString fileKey, QString fileName,
        qint64 platformId, qint64 accountId, AbsRequest::ErrorCallback onRequestError = {}) const;
    QCoro::Task<APIResult<QList<ImportPack>>> packs(QString uid) const;
    QCoro::Task<APIResult<ImportResult>> confirmResult(QString uid, qint64 packId, bool confirm) const;
    QCoro::Task<APIResult<EmptyValue>> deletePack(QString uid, qint64 packId) const;
};
