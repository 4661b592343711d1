#pragma once

#include <QDate>

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// Accounts, debts and loans, account types and banks.
class AssetAPI {
public:
    // status: 0 shown, 2 hidden, -1 every account.
    QCoro::Task<APIResult<AssetLists>> list(QString uid, int status) const;
    QCoro::Task<APIResult<AssetLists>> listLoan(QString uid, int subtype, int status) const;
    QCoro::Task<APIResult<Asset>> info(QString uid, qint64 assetId) const;
    // "groupid" handled as the server expects (see submitJson).
    QCoro::Task<APIResult<SubmitAssetWrapper>> submit(
        QString uid, Asset asset, std::optional<Json> extra, std::optional<Json> diffParams) const;
    // `delete` of the server.
    QCoro::Task<APIResult<EmptyValue>> deleteAsset(QString uid, qint64 assetId) const;
    QCoro::Task<APIResult<AssetDeleteCheck>> deleteCheck(QString uid, qint64 assetId) const;
    // Sends the wanted state ("status" 0 shown, 2 hidden) along with the id.
    QCoro::Task<APIResult<EmptyValue>> visible(QString uid, qint64 assetId, bool visible) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QList<qint64> assetIds) const;
    QCoro::Task<APIResult<EmptyValue>> finish(QString uid, qint64 assetId, std::optional<QDate> date) const;
    QCoro::Task<APIResult<QList<AssetTypeWrapper>>> typeList() const;
    QCoro::Task<APIResult<QList<Bank>>> bankList() const;

    // The "v" of `submit` from the account's JSON form: a new account without
    // a group sends no "groupid", an existing one sends it empty so the
    // server ungroups it.
    static Json submitJson(const Json &asset);
};
