/*
 * Declares the account group requests together with the two parsers that shape their replies. A
 * list reply goes through the shared record list parser, a single group through a parser of its
 * own that can give none.
 */
#pragma once

#include <QStringList>

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

class _AssetGroupListParser : public RecordListParser<AssetGroup> { };

// None when there is no data or it is empty.
class _AssetGroupParser : public AbsParser<AssetGroup> {
public:
    std::optional<AssetGroup> parseFromJson(const std::optional<Json> &data) const override;
};

// User-defined account groups; group ids are texts.
class AssetGroupAPI {
public:
    QCoro::Task<APIResult<QList<AssetGroup>>> list(QString uid) const;
    QCoro::Task<APIResult<AssetGroup>> submit(
        QString uid, QString name, std::optional<QString> groupId) const;
    QCoro::Task<APIResult<EmptyValue>> deleteGroup(QString uid, QString groupId) const;
    QCoro::Task<APIResult<EmptyValue>> add2Group(QString uid, QString groupId, QList<qint64> assetIds) const;
    // Takes no group id, unlike add2Group: the request names just the account, and one account per
    // call.
    QCoro::Task<APIResult<EmptyValue>> removeFromGroup(QString uid, qint64 assetId) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QStringList groupIds) const;
};
