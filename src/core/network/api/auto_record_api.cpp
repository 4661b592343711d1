/*
 * Fetches the shortcut address and the quota status, each through a parser that takes a single
 * member out of the reply and gives none when that member is missing.
 */
#include "core/network/api/auto_record_api.h"

#include "common/json/json_field.h"
#include "core/network/api/request_fields.h"

std::optional<QString> ShortcutsInitResultParser::parseFromJson(const std::optional<Json> &data) const
{
    // The contains test must come before the lookup below: the data is const, and operator[] on a
    // const JSON object requires the key to exist.
    if (!data || !data->is_object() || !data->contains("url"))
        return std::nullopt;
    return tolerantText((*data)["url"]);
}

std::optional<Json> AutoRecordStatusInfoParser::parseFromJson(const std::optional<Json> &data) const
{
    if (!data || !data->is_object() || !data->contains("usage"))
        return std::nullopt;
    return RecordReaders::object((*data)["usage"]);
}

QCoro::Task<APIResult<QString>> AutoRecordAPI::getShortcutsUrlV2(QString uid) const
{
    return userRequest("autorecord", "shortcutsv2", uid).post(ShortcutsInitResultParser());
}

QCoro::Task<APIResult<Json>> AutoRecordAPI::getStatus(QString uid) const
{
    return userRequest("autorecord", "status", uid).post(AutoRecordStatusInfoParser());
}
