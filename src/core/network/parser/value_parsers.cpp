/*
 * Takes a single value out of the data object: text or an integer under "v", or the result of a
 * push. All three parsers throw ParserError when there is no data object.
 */
#include "core/network/parser/value_parsers.h"
#include "common/json/json_field.h"

std::optional<QString> StringValueParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "StringValueParser");
    const auto it = d.find("v");
    if (it == d.end() || it->is_null())
        return std::nullopt;
    if (std::optional<QString> t = tolerantText(*it))
        return t;
    throw ParserError("StringValueParser: \"v\" is not text");
}

std::optional<qint64> IntValueParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "IntValueParser");
    const auto it = d.find("v");
    // Absent and null both read as 0, so a caller cannot tell them from a real 0.
    if (it == d.end() || it->is_null())
        return 0;
    if (std::optional<qint64> v = tolerantInt(*it))
        return v;
    throw ParserError("IntValueParser: \"v\" is not an integer");
}

std::optional<Json> SyncResultParser::parseFromJson(const std::optional<Json> &data) const
{
    const Json &d = requireData(data, "SyncResultParser");
    // A "sync_result" that is missing or not an object falls back to the whole data object.
    const auto it = d.find("sync_result");
    if (it != d.end() && it->is_object())
        return *it;
    return d;
}
