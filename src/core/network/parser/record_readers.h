#pragma once

#include "common/json/json_field.h"

#include <QString>

#include <optional>
#include <type_traits>

// Acceptance rules applied before a record's own reader, and the readers of
// the few values that are not records.
namespace RecordReaders {
std::optional<Json> object(const Json &j); // any object
std::optional<Json> nonEmptyObject(const Json &j); // an object with members
std::optional<Json> withId(const Json &j); // an object holding "id"
std::optional<Json> category(const Json &j); // non-empty, with "id"
std::optional<Json> tag(const Json &j); // "id", "name", "groupid" text or none
std::optional<Json> tagGroup(const Json &j); // "id" and "name"

// A domain record through its own `fromJson`; none for anything that is not
// an object, or when the reader yields none. Readers that declare required
// keys throw, which the request layer reports as an unreadable reply.
template<typename T> std::optional<T> record(const Json &j)
{
    if (!j.is_object())
        return std::nullopt;
    if constexpr (std::is_same_v<decltype(T::fromJson(j)), std::optional<T>>)
        return T::fromJson(j);
    else
        return std::optional<T>(T::fromJson(j));
}
} // namespace RecordReaders
