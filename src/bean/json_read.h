#pragma once

#include "bean/json_utils.h"

#include <optional>

// Strict field readers for keys the records read without conversion: a value
// of another kind than the one asked for is a JsonFormatError naming the
// record and the key. "Absent" and null are alike unless a reader says so.

// The value under `key`, or a null value when the key is absent.
const Json &fieldOf(const Json &map, const char *key);
inline bool hasKey(const Json &map, const char *key)
{
    return map.is_object() && map.contains(key);
}

std::optional<QString> optText(const Json &map, const char *key, const char *record);
QString reqText(const Json &map, const char *key, const char *record);
std::optional<qint64> optInt(const Json &map, const char *key, const char *record);
qint64 reqInt(const Json &map, const char *key, const char *record);
std::optional<bool> optBool(const Json &map, const char *key, const char *record);
// A book id: absent or null gives -1; a text must hold an integer literal;
// otherwise an integer.
qint64 bookIdOf(const Json &map, const char *key, const char *record);
// Any number, as a double.
double reqNumber(const Json &map, const char *key, const char *record);
// A JSON integer value (not a text); throws for another kind.
qint64 intValue(const Json &value, const char *key, const char *record);

// JSON of optional values: none is written as null.
inline Json jsonOf(const std::optional<QString> &v)
{
    return v ? Json(v->toStdString()) : Json(nullptr);
}
inline Json jsonOf(const QString &v)
{
    return Json(v.toStdString());
}
template<typename T> Json jsonOf(const std::optional<T> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
Json jsonOf(const std::optional<QStringList> &v);
QStringList stringList(const Json &array);
