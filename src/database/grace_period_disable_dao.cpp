/*
 * Reads the record from a row map; a missing id leaves -1 instead of refusing the row, while a
 * non-object gives none.
 */
#include "database/grace_period_disable_dao.h"

#include "common/json/json_field.h"

std::optional<GracePeriodDisable> GracePeriodDisable::fromJson(const std::optional<Json> &map)
{
    if (!map || !map->is_object())
        return std::nullopt;
    GracePeriodDisable record;
    record.id = -1;
    if (map->contains("id"))
        record.id = parseAsInt((*map)["id"], -1);
    return record;
}
