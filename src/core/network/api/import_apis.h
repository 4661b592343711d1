#pragma once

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
    QCoro::Task<APIResult<Json>> submit(QString uid, qint64 bookId, QString fileKey, QString fileName,
                                        qint64 platformId, qint64 accountId,
                                        AbsRequest::ErrorCallback onRequestError = {}) const;
    QCoro::Task<APIResult<QList<Json>>> packs(QString uid) const;
    QCoro::Task<APIResult<ImportResult>> confirmResult(QString uid, qint64 packId, bool confirm) const;
    QCoro::Task<APIResult<EmptyValue>> deletePack(QString uid, qint64 packId) const;
};

// The set-up address of the automation shortcut: data "url".
class ShortcutsInitResultParser : public AbsParser<QString> {
public:
    std::optional<QString> parseFromJson(const std::optional<Json> &data) const override;
};

// The monthly matching quota: the map under data "usage".
class AutoRecordStatusInfoParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

class AutoRecordAPI {
public:
    QCoro::Task<APIResult<QString>> getShortcutsUrlV2(QString uid) const;
    QCoro::Task<APIResult<Json>> getStatus(QString uid) const;
};
