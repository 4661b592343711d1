#pragma once

#include "common/json/json.h"
#include "http/operation.h"

#include <QString>

#include <optional>

// Reading the form fields the client sends as JSON or numbers, and the
// refusals that go with them.
namespace RecordFields {
// "参数错误", the client's text for a malformed request.
Reply badRequest();
// An object sent as JSON text; none when absent, not JSON or not an object.
std::optional<Json> object(const Call &c, const char *name);
// An array sent as JSON text; none when absent or not an array.
std::optional<Json> array(const Call &c, const char *name);
// A whole number field; none when absent or not a number.
std::optional<qint64> integer(const Call &c, const char *name);
// A JSON value that is a whole number, or a text holding one.
std::optional<qint64> integer(const Json &v);
// A JSON value that is a finite number, or a text holding one.
std::optional<double> number(const Json &v);
// A nested record the client may send as an object or as its JSON text;
// null stays null. None when it is neither.
std::optional<Json> nested(const Json &v);
} // namespace RecordFields
