#pragma once

#include "common/json/json_instantiations.h"

#include <QString>
#include <string>

// Records and the wire use an ordered JSON value: key order, integer versus
// float and 64-bit integers all survive a round trip (QJsonObject keeps none).
using Json = nlohmann::ordered_json;

// The text the runtime gives for a double: shortest round trip, a whole
// value keeps ".0" ("100.0"), exponent form below 1e-6 and from 1e21 on
// ("1e+21", "1.5e-7"), "NaN", "Infinity", "-Infinity".
QString doubleToText(double value);

inline std::string toStd(const QString &s)
{
    return s.toStdString();
}
inline QString fromStd(const std::string &s)
{
    return QString::fromStdString(s);
}

// Deepest nesting of arrays and objects the parsers accept: copies and
// writers of a value recurse once per level, so deeper text is refused
// before it is built.
inline constexpr int kMaxJsonDepth = 256;
// Whether the JSON text nests arrays and objects deeper than `limit`.
bool jsonNestsDeeperThan(const char *begin, const char *end, int limit = kMaxJsonDepth);
// The same for a value already built (by code, not by the parsers), walked
// without recursion; a reader checks it before it copies or writes the value.
bool jsonNestsDeeperThan(const Json &value, int limit = kMaxJsonDepth);

// Parses JSON text; returns a discarded value (is_discarded()) when it is not
// JSON or nests deeper than kMaxJsonDepth.
Json parseJsonOrDiscarded(const QByteArray &text);
Json parseJsonOrDiscarded(const QString &text);
// Compact JSON text of a value, UTF-8.
QByteArray dumpJson(const Json &value);
QString dumpJsonText(const Json &value);
