#include "bean/asset_ai_config.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kRec = "AssetAiConfig";
} // namespace

AssetAiConfig AssetAiConfig::fromJson(const Json &map)
{
    requireKeys(map, "AssetAiConfig", { "userid", "assetid" });
    AssetAiConfig c;
    c.userid = reqText(map, "userid", "AssetAiConfig");
    c.assetid = parseAsInt(map["assetid"]);
    c.skipAi = parseAsInt<int>(map.contains("skip_ai") ? map["skip_ai"] : Json(nullptr));
    return c;
}

Json AssetAiConfig::toJson() const
{
    return Json { { "userid", toStd(userid) }, { "assetid", assetid }, { "skip_ai", skipAi } };
}
