#include "core/network/api/asset_api.h"

#include "core/network/api/json_fields.h"

namespace {
CommonRequest request(const char *module, const char *action, const QString &uid)
{
    CommonRequest r(QString::fromLatin1(module), QString::fromLatin1(action));
    r.userId(uid);
    return r;
}
} // namespace

QCoro::Task<APIResult<AssetLists>> AssetAPI::list(QString uid, int status) const
{
    return request("asset", "list", uid).param(QStringLiteral("status"), status).post(AssetListParser());
}

QCoro::Task<APIResult<AssetLists>> AssetAPI::listLoan(QString uid, int subtype, int status) const
{
    return request("asset", "listloan", uid)
        .type(subtype)
        .param(QStringLiteral("status"), status)
        .post(AssetListParser());
}

QCoro::Task<APIResult<Json>> AssetAPI::info(QString uid, qint64 assetId) const
{
    return request("asset", "info", uid).dataId(assetId).post(AssetParser());
}

Json AssetAPI::submitJson(const Json &asset)
{
    Json v = asset.is_object() ? asset : Json::object();
    const auto g = v.find("groupid");
    const bool emptyGroup = g == v.end() || g->is_null() || (g->is_string() && g->get<std::string>().empty());
    const bool isNew = RecordReaders::intMember(v, "id", -1) == -1;
    if (emptyGroup) {
        if (isNew)
            v.erase("groupid");
        else
            v["groupid"] = "";
    }
    return v;
}

QCoro::Task<APIResult<SubmitAssetWrapper>> AssetAPI::submit(QString uid, Json asset, std::optional<Json> extra,
                                                            std::optional<Json> diffParams) const
{
    CommonRequest r = request("asset", "submit", uid);
    r.value(submitJson(asset));
    if (extra && extra->is_object() && !extra->empty())
        r.param(QStringLiteral("extra"), *extra);
    r.param(QStringLiteral("diffparams"), diffParams);
    return r.post(SubmitAssetParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetAPI::deleteAsset(QString uid, qint64 assetId) const
{
    return request("asset", "delete", uid).dataId(QString::number(assetId)).post(EmptyParser());
}

QCoro::Task<APIResult<Json>> AssetAPI::deleteCheck(QString uid, qint64 assetId) const
{
    return request("asset", "deletecheck", uid).dataId(QString::number(assetId)).post(AssetDeleteCheckParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetAPI::visible(QString uid, qint64 assetId) const
{
    return request("asset", "visible", uid).dataId(QString::number(assetId)).post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetAPI::reorder(QString uid, QList<qint64> assetIds) const
{
    return request("asset", "reorder", uid).value(idArray(assetIds)).post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetAPI::finish(QString uid, qint64 assetId, std::optional<QDate> date) const
{
    CommonRequest r = request("asset", "finish", uid);
    r.dataId(QString::number(assetId));
    if (date && date->isValid())
        r.value(date->toString(QStringLiteral("yyyy-MM-dd")));
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<QList<Json>>> AssetAPI::typeList() const
{
    return CommonRequest(QStringLiteral("asset"), QStringLiteral("typelist")).post(AssetTypeWrapperListParser());
}

QCoro::Task<APIResult<QList<Json>>> AssetAPI::bankList() const
{
    return CommonRequest(QStringLiteral("asset"), QStringLiteral("banklist")).post(BankListParser());
}

std::optional<Json> _AssetGroupParser::parseFromJson(const std::optional<Json> &data) const
{
    if (!data)
        return std::nullopt;
    return RecordReaders::nonEmptyObject(*data);
}

QCoro::Task<APIResult<QList<Json>>> AssetGroupAPI::list(QString uid) const
{
    return request("asset_group", "list", uid).post(_AssetGroupListParser());
}

QCoro::Task<APIResult<Json>> AssetGroupAPI::submit(QString uid, QString name, std::optional<QString> groupId) const
{
    return request("asset_group", "submit", uid)
        .param(QStringLiteral("name"), name)
        .param(QStringLiteral("groupid"), groupId)
        .post(_AssetGroupParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetGroupAPI::deleteGroup(QString uid, QString groupId) const
{
    return request("asset_group", "delete", uid).param(QStringLiteral("groupid"), groupId).post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetGroupAPI::add2Group(QString uid, QString groupId,
                                                             QList<qint64> assetIds) const
{
    return request("asset_group", "addasset", uid)
        .param(QStringLiteral("groupid"), groupId)
        .param(QStringLiteral("assetids"), idArray(assetIds))
        .post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetGroupAPI::removeFromGroup(QString uid, qint64 assetId) const
{
    return request("asset_group", "removeasset", uid).param(QStringLiteral("assetid"), assetId).post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetGroupAPI::reorder(QString uid, QStringList groupIds) const
{
    return request("asset_group", "reorder", uid).value(textArray(groupIds)).post(EmptyParser());
}

QCoro::Task<APIResult<QList<Json>>> AssetLineAPI::list(QString uid) const
{
    return request("assetline", "list", uid).post(_AssetLineListParser());
}

QCoro::Task<APIResult<qint64>> AssetLineAPI::init(QString uid) const
{
    return request("assetline", "init", uid).post(IntValueParser());
}

QCoro::Task<APIResult<QList<Json>>> AssetLineAPI::submit(QString uid, Json snapshots) const
{
    return request("assetline", "submit", uid).value(snapshots).post(_AssetLineListParser());
}

QCoro::Task<APIResult<EmptyValue>> AssetLineAPI::reset(QString uid, QStringList snapshotIds) const
{
    return request("assetline", "reset", uid).value(textArray(snapshotIds)).post(EmptyParser());
}
