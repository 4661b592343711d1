#include "bean/asset_snapshot.h"

#include "core/json/json_field.h"

namespace {
constexpr const char *kRecord = "AssetSnapshot";
}

std::optional<AssetSnapshot> AssetSnapshot::fromJson(const Json &map)
{
    if (!map.is_object() || !map.contains("time") || !map.contains("assetid"))
        return std::nullopt;
    AssetSnapshot s;
    s.dataid = reqText(map, "dataid", kRecord);
    s.userid = reqText(map, "userid", kRecord);
    s.assetid = reqInt(map, "assetid", kRecord);
    s.time = reqInt(map, "time", kRecord);
    s.value = reqDouble(map, "value", kRecord);
    if (const Json &nested = fieldOf(map, "asset"); nested.is_object())
        s.asset = Asset::fromJson(nested);
    return s;
}

Json AssetSnapshot::toJson() const
{
    Json j = Json::object();
    j["dataid"] = toStd(dataid);
    j["userid"] = toStd(userid);
    j["assetid"] = assetid;
    j["time"] = time;
    j["value"] = value;
    return j;
}
