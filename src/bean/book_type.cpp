/*
 * Reads and writes a kind of book as a map, with "type" required and the descriptive texts
 * optional.
 */
#include "bean/book_type.h"

#include "common/json/json_field.h"

namespace {
constexpr const char *kRecord = "BookType";
}

std::optional<BookType> BookType::fromJson(const Json &map)
{
    // A missing "type" quietly gives none, but one that is present and not an integer fails in
    // reqInt.
    if (!map.is_object() || !map.contains("type"))
        return std::nullopt;
    BookType t;
    t.type = reqInt<int>(map, "type", kRecord);
    t.name = optText(map, "name", kRecord);
    t.desc = optText(map, "desc", kRecord);
    t.icon = optText(map, "icon", kRecord);
    t.range = optText(map, "range", kRecord);
    return t;
}

Json BookType::toJson() const
{
    Json j = Json::object();
    j["type"] = type;
    j["name"] = jsonOf(name);
    j["desc"] = jsonOf(desc);
    j["icon"] = jsonOf(icon);
    j["range"] = jsonOf(range);
    return j;
}
