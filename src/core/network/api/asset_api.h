#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

#include <QDate>
#include <QStringList>

// Accounts, debts and loans, account types and banks.
class AssetAPI {
public:
    // status: 0 shown, 2 hidden, -1 every account.
    QCoro::Task<APIResult<AssetLists>> list(QString uid, int status) const;
    QCoro::Task<APIResult<AssetLists>> listLoan(QString uid, int subtype, int status) const;
    QCoro::Task<APIResult<Json>> info(QString uid, qint64 assetId) const;
    // asset: the account's JSON form; "groupid" handled as the server expects.
    QCoro::Task<APIResult<SubmitAssetWrapper>> submit(QString uid, Json asset, std::optional<Json> extra,
                                                      std::optional<Json> diffParams) const;
    // `delete` of the server.
    QCoro::Task<APIResult<EmptyValue>> deleteAsset(QString uid, qint64 assetId) const;
    QCoro::Task<APIResult<Json>> deleteCheck(QString uid, qint64 assetId) const;
    QCoro::Task<APIResult<EmptyValue>> visible(QString uid, qint64 assetId) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QList<qint64> assetIds) const;
    QCoro::Task<APIResult<EmptyValue>> finish(QString uid, qint64 assetId, std::optional<QDate> date) const;
    QCoro::Task<APIResult<QList<Json>>> typeList() const;
    QCoro::Task<APIResult<QList<Json>>> bankList() const;

    // The "v" of `submit`: a new account without a group sends no "groupid",
    // an existing one sends it empty so the server ungroups it.
    static Json submitJson(const Json &asset);
};

class _AssetGroupListParser : public JsonListParser {};

class _AssetGroupParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

// User-defined account groups; group ids are texts.
class AssetGroupAPI {
public:
    QCoro::Task<APIResult<QList<Json>>> list(QString uid) const;
    QCoro::Task<APIResult<Json>> submit(QString uid, QString name, std::optional<QString> groupId) const;
    QCoro::Task<APIResult<EmptyValue>> deleteGroup(QString uid, QString groupId) const;
    QCoro::Task<APIResult<EmptyValue>> add2Group(QString uid, QString groupId, QList<qint64> assetIds) const;
    QCoro::Task<APIResult<EmptyValue>> removeFromGroup(QString uid, qint64 assetId) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QStringList groupIds) const;
};

class _AssetLineListParser : public JsonListParser {};

// Monthly value records of the accounts.
class AssetLineAPI {
public:
    QCoro::Task<APIResult<QList<Json>>> list(QString uid) const;
    QCoro::Task<APIResult<qint64>> init(QString uid) const;
    // snapshots: an array of {dataid, userid, assetid, time, value}.
    QCoro::Task<APIResult<QList<Json>>> submit(QString uid, Json snapshots) const;
    QCoro::Task<APIResult<EmptyValue>> reset(QString uid, QStringList snapshotIds) const;
};
