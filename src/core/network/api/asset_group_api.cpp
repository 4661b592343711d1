/*
 * Sends the requests for account groups and reads their replies. Group ids travel as texts and
 * account ids as integers, so a list of groups goes through textArray and a list of accounts
 * through idArray. Only list and submit give data back; the other replies are parsed as empty.
 */
#include "core/network/api/asset_group_api.h"

#include "core/network/api/request_fields.h"

std::optional<AssetGroup> _AssetGroupParser::parseFromJson(const std::optional<Json> &data) const
{
    // Presence is tested first because the second test dereferences the data. An empty object
    // stops here instead of reaching fromJson as a record without fields.
    if (!data || !RecordReaders::nonEmptyObject(*data))
        return std::nullopt;
    return AssetGroup::fromJson(*data);
}

QCoro::Task<APIResult<QList<AssetGroup>>> AssetGroupAPI::list(QString uid) const
{
    return userRequest("asset_group", "list", uid).post(_AssetGroupListParser());
}

QCoro::Task<APIResult<AssetGroup>> AssetGroupAPI::submit(
    QString uid, QString name, std::optional<QString> groupId) const
{
    // The name goes out as given; unlike BookAPI::bookValues, nothing is trimmed here.
    return userRequest("asset_group", "submit", uid)
        .param(QStringLiteral("name"), name)
        .param(QStringLiteral("groupid"), groupId)
        .post(_AssetGroupParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetGroupAPI::deleteGroup(QString uid, QString groupId) const
{
    return userRequest("asset_group", "delete", uid)
        .param(QStringLiteral("groupid"), groupId)
        .post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetGroupAPI::add2Group(
    QString uid, QString groupId, QList<qint64> assetIds) const
{
    return userRequest("asset_group", "addasset", uid)
        .param(QStringLiteral("groupid"), groupId)
        .param(QStringLiteral("assetids"), idArray(assetIds))
        .post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetGroupAPI::removeFromGroup(QString uid, qint64 assetId) const
{
    return userRequest("asset_group", "removeasset", uid)
        .param(QStringLiteral("assetid"), assetId)
        .post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetGroupAPI::reorder(QString uid, QStringList groupIds) const
{
    return userRequest("asset_group", "reorder", uid).value(textArray(groupIds)).post(EmptyParser());
}
