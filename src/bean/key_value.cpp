#include "bean/key_value.h"

#include "bean/json_fields.h"

std::optional<KeyValue> KeyValue::fromJson(const Json &map)
{
    if (!map.is_object() || !map.contains("key"))
        return std::nullopt;
    KeyValue kv;
    kv.key = readText(map, "key");
    kv.value = readText(map, "value");
    return kv;
}

Json KeyValue::toJson() const
{
    return Json { { "key", optJson(key) }, { "value", optJson(value) } };
}
