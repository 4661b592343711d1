#include "bean/asset_delete_check.h"

#include "common/json/json_field.h"

AssetDeleteCheck AssetDeleteCheck::fromJson(const Json &map)
{
    AssetDeleteCheck c;
    if (!map.is_object())
        return c;
    const auto value = [&](const char *key) { return map.contains(key) ? map[key] : Json(nullptr); };
    c.installcount = parseAsInt<int>(value("installcount"));
    c.repeatcount = parseAsInt<int>(value("repeatcount"));
    return c;
}
