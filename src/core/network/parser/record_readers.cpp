/*
 * Filters raw JSON values: each function returns a copy of the value when its rule holds and
 * nothing otherwise, which lets list parsing drop the rejected ones.
 */
#include "core/network/parser/record_readers.h"

namespace RecordReaders {

std::optional<Json> object(const Json &j)
{
    if (!j.is_object())
        return std::nullopt;
    return j;
}

std::optional<Json> nonEmptyObject(const Json &j)
{
    if (!j.is_object() || j.empty())
        return std::nullopt;
    return j;
}

std::optional<Json> withId(const Json &j)
{
    // The contains test must come before the lookup, because operator[] on a const object requires
    // the key to exist.
    if (!j.is_object() || !j.contains("id") || j["id"].is_null())
        return std::nullopt;
    return j;
}

std::optional<Json> category(const Json &j)
{
    return withId(j);
}

std::optional<Json> tag(const Json &j)
{
    if (!withId(j) || !j.contains("name") || j["name"].is_null())
        return std::nullopt;
    // An absent, null or text "groupid" is accepted; a number such as 5 rejects the whole tag.
    const auto g = j.find("groupid");
    if (g != j.end() && !g->is_null() && !g->is_string())
        return std::nullopt;
    return j;
}

std::optional<Json> tagGroup(const Json &j)
{
    if (!withId(j) || !j.contains("name") || j["name"].is_null())
        return std::nullopt;
    return j;
}

} // namespace RecordReaders
