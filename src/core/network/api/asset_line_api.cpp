/*
 * Reads, creates and resets the accounts' snapshots on the server. Both list and submit parse
 * their reply with the same item parser, so they skip malformed snapshots alike.
 */
#include "core/network/api/asset_line_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<QList<AssetSnapshot>>> AssetLineAPI::list(QString uid) const
{
    return userRequest("assetline", "list", uid).post(_AssetLineListParser());
}

QCoro::Task<APIResult<qint64>> AssetLineAPI::init(QString uid) const
{
    return userRequest("assetline", "init", uid).post(IntValueParser());
}

QCoro::Task<APIResult<QList<AssetSnapshot>>> AssetLineAPI::submit(
    QString uid, QList<AssetSnapshot> snapshots) const
{
    // Started as an array so that an empty list of snapshots is sent as [] and not as null.
    Json list = Json::array();
    for (const AssetSnapshot &s : snapshots)
        list.push_back(s.toJson());
    return userRequest("assetline", "submit", uid).value(list).post(_AssetLineListParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetLineAPI::reset(QString uid, QStringList snapshotIds) const
{
    return userRequest("assetline", "reset", uid).value(textArray(snapshotIds)).post(EmptyParser());
}
