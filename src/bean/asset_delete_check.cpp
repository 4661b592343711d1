#include "bean/asset_delete_check.h"

#include "bean/json_utils.h"

AssetDeleteCheck AssetDeleteCheck::fromJson(const Json &map)
{
    AssetDeleteCheck c;
    if (!map.is_object())
        return c;
    const auto value = [&](const char *key) { return map.contains(key) ? map[key] : Json(nullptr); };
    c.installcount = int(parseAsInt(value("installcount")));
    c.repeatcount = int(parseAsInt(value("repeatcount")));
    return c;
}
