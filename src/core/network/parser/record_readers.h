#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// Acceptance rules of the record readers, applied to the JSON form. The
// parsers keep records as JSON objects and hand them to the domain
// records' readers at the caller.
namespace RecordReaders {
std::optional<Json> object(const Json &j);         // any object
std::optional<Json> nonEmptyObject(const Json &j); // an object with members
std::optional<Json> withId(const Json &j);         // an object holding "id"
std::optional<Json> category(const Json &j);       // non-empty, with "id"
std::optional<Json> tag(const Json &j);            // "id", "name", "groupid" text or none
std::optional<Json> tagGroup(const Json &j);       // "id" and "name"
// An integer from a number or a decimal text.
std::optional<qint64> integer(const Json &j);
// A text from a string, or the text of a number.
std::optional<QString> text(const Json &j);
// Member `key` read with `integer`, `fallback` when absent or unreadable.
qint64 intMember(const Json &object, const char *key, qint64 fallback = 0);
} // namespace RecordReaders
