/*
 * Turns each account operation into one request: a pair of names such as "asset" and "submit", the
 * user id, then the ids, values and named parameters it needs. The parser handed to post decides
 * what the reply becomes. None of the methods is a coroutine itself; each returns the task that
 * post gives. The type and bank lists carry no user id, and submit first runs the account through
 * submitJson.
 */
#include "core/network/api/asset_api.h"

#include "common/json/json_field.h"
#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<AssetLists>> AssetAPI::list(QString uid, int status) const
{
    return userRequest("asset", "list", uid).param(QStringLiteral("status"), status).post(AssetListParser());
}

QCoro::Task<APIResult<AssetLists>> AssetAPI::listLoan(QString uid, int subtype, int status) const
{
    return userRequest("asset", "listloan", uid)
        .type(subtype)
        .param(QStringLiteral("status"), status)
        .post(AssetListParser());
}

QCoro::Task<APIResult<Asset>> AssetAPI::info(QString uid, qint64 assetId) const
{
    return userRequest("asset", "info", uid).dataId(assetId).post(AssetParser());
}

Json AssetAPI::submitJson(const Json &asset)
{
    // Works on a copy, so the caller's JSON stays as it was. Anything but an object is replaced by
    // an empty one, which then counts as a new account without a group.
    Json v = asset.is_object() ? asset : Json::object();
    const auto g = v.find("groupid");
    const bool emptyGroup = g == v.end() || g->is_null() || (g->is_string() && g->get<std::string>().empty());
    // An id that yields no value falls back to -1 and so counts as new, like a stored -1. Thus
    // {"id": -1, "groupid": null} loses the member, while {"id": 5} gains "groupid": "".
    const bool isNew = optInt(v, "id", "reply", Leniency::Tolerant).value_or(-1) == -1;
    if (emptyGroup) {
        if (isNew)
            v.erase("groupid");
        else
            v["groupid"] = "";
    }
    return v;
}

QCoro::Task<APIResult<SubmitAssetWrapper>> AssetAPI::submit(
    QString uid, Asset asset, std::optional<Json> extra, std::optional<Json> diffParams) const
{
    CommonRequest r = userRequest("asset", "submit", uid);
    r.value(submitJson(asset.toJson()));
    // An extra that is none, not an object or empty adds no parameter at all.
    if (extra && extra->is_object() && !extra->empty())
        r.param(QStringLiteral("extra"), *extra);
    r.param(QStringLiteral("diffparams"), diffParams);
    return r.post(SubmitAssetParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetAPI::deleteAsset(QString uid, qint64 assetId) const
{
    return userRequest("asset", "delete", uid).dataId(QString::number(assetId)).post(EmptyParser());
}

QCoro::Task<APIResult<AssetDeleteCheck>> AssetAPI::deleteCheck(QString uid, qint64 assetId) const
{
    return userRequest("asset", "deletecheck", uid)
        .dataId(QString::number(assetId))
        .post(AssetDeleteCheckParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetAPI::visible(QString uid, qint64 assetId, bool visible) const
{
    return userRequest("asset", "visible", uid)
        .dataId(QString::number(assetId))
        .param(QStringLiteral("status"), visible ? 0 : 2)
        .post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetAPI::reorder(QString uid, QList<qint64> assetIds) const
{
    return userRequest("asset", "reorder", uid).value(idArray(assetIds)).post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetAPI::finish(
    QString uid, qint64 assetId, std::optional<QDate> date) const
{
    CommonRequest r = userRequest("asset", "finish", uid);
    r.dataId(QString::number(assetId));
    // An invalid date is treated like none: the request then goes out without a value.
    if (date && date->isValid())
        r.value(date->toString(QStringLiteral("yyyy-MM-dd")));
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<QList<AssetTypeWrapper>>> AssetAPI::typeList() const
{
    return CommonRequest(QStringLiteral("asset"), QStringLiteral("typelist"))
        .post(AssetTypeWrapperListParser());
}

QCoro::Task<APIResult<QList<Bank>>> AssetAPI::bankList() const
{
    return CommonRequest(QStringLiteral("asset"), QStringLiteral("banklist")).post(BankListParser());
}
