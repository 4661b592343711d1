#include "bean/asset_ai_config.h"

#include "bean/json_fields.h"
#include "bean/json_utils.h"

AssetAiConfig AssetAiConfig::fromJson(const Json &map)
{
    requireKeys(map, "AssetAiConfig", { "userid", "assetid" });
    AssetAiConfig c;
    c.userid = requireText(map, "AssetAiConfig", "userid");
    c.assetid = parseAsInt(map["assetid"]);
    c.skipAi = int(parseAsInt(map.contains("skip_ai") ? map["skip_ai"] : Json(nullptr)));
    return c;
}

Json AssetAiConfig::toJson() const
{
    return Json { { "userid", toStd(userid) }, { "assetid", assetid }, { "skip_ai", skipAi } };
}
