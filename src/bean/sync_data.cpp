/*
 * Reads and writes the lists of ids exchanged for bills. SyncDataAll accepts a set under "bill" or
 * the set's keys directly at the top level, and writes only the nested shape. Null and an empty
 * list stay distinct both ways.
 */
#include "bean/sync_data.h"

#include "common/json/json_field.h"

namespace {

constexpr const char *kSet = "SyncDataSet";

std::optional<QList<qint64>> idList(const Json &map, const char *key)
{
    const Json &v = fieldOf(map, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_array())
        throw JsonFormatError(
            QStringLiteral("SyncDataSet.%1 is not a list: %2").arg(QLatin1String(key), dumpJsonText(v)));
    QList<qint64> out;
    for (const Json &e : v)
        out << intValue(e, key, kSet);
    return out;
}

Json idsJson(const std::optional<QList<qint64>> &ids)
{
    if (!ids)
        return nullptr;
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (qint64 id : *ids)
        out.push_back(id);
    return out;
}

} // namespace

SyncDataSet SyncDataSet::fromJson(const Json &map)
{
    SyncDataSet s;
    s.updateIds = idList(map, "update_ids");
    s.newIds = idList(map, "new_ids");
    s.delIds = idList(map, "del_ids");
    s.confIds = idList(map, "conf_ids");
    s.hasFailed = optBool(map, "has_failed", kSet);
    return s;
}

Json SyncDataSet::toJson() const
{
    Json j = Json::object();
    j["update_ids"] = idsJson(updateIds);
    j["new_ids"] = idsJson(newIds);
    j["del_ids"] = idsJson(delIds);
    j["conf_ids"] = idsJson(confIds);
    // Keeps three states apart: true, false, and null for a flag that was not given.
    j["has_failed"] = hasFailed ? Json(*hasFailed) : Json(nullptr);
    return j;
}

SyncDataAll SyncDataAll::fromJson(const Json &map)
{
    SyncDataAll all;
    // Once "bill" is found the flat shape is not tried, so a null there leaves `all.bill` unset.
    if (hasKey(map, "bill")) {
        const Json &set = map["bill"];
        if (!set.is_null() && !set.is_object())
            throw JsonFormatError(QStringLiteral("SyncDataAll.bill is not a map: %1").arg(dumpJsonText(set)));
        if (set.is_object())
            all.bill = SyncDataSet::fromJson(set);
    } else {
        // {"new_ids":[5]} therefore reads the same as {"bill":{"new_ids":[5]}}.
        all.bill = SyncDataSet::fromJson(map);
    }
    return all;
}

Json SyncDataAll::toJson() const
{
    return Json { { "bill", bill ? bill->toJson() : Json(nullptr) } };
}
