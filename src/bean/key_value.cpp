/*
 * Converts one key-value row between a JSON map and a KeyValue; a map without "key" yields no row,
 * while writing puts out both names.
 */
#include "bean/key_value.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kRec = "KeyValue";
} // namespace

std::optional<KeyValue> KeyValue::fromJson(const Json &map)
{
    if (!map.is_object() || !map.contains("key"))
        return std::nullopt;
    KeyValue kv;
    kv.key = optText(map, "key", kRec);
    kv.value = optText(map, "value", kRec);
    return kv;
}

Json KeyValue::toJson() const
{
    return Json { { "key", jsonOf(key) }, { "value", jsonOf(value) } };
}
