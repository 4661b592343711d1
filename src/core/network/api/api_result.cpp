/*
 * Keeps an absent "hasmore" (none) apart from a false one; numbers compare as double, any
 * non-number is false.
 */
#include "core/network/api/api_result.h"

std::optional<bool> hasMoreOf(const std::optional<Json> &data)
{
    if (!data || !data->is_object())
        return std::nullopt;
    const auto it = data->find("hasmore");
    if (it == data->end())
        return std::nullopt;
    if (it->is_number())
        return it->get<double>() == 1.0;
    return false;
}
