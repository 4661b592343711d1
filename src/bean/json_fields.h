#pragma once

#include "bean/json_utils.h"

#include <QStringList>
#include <initializer_list>
#include <optional>

// Keys that a reader refuses to see as null; names every such key.
class NullValuesError : public JsonFormatError {
public:
    NullValuesError(const QString &record, QStringList keys);
    const QStringList &keys() const { return _keys; }

private:
    QStringList _keys;
};

// Throws NullValuesError when any of `keys` is present with a null value.
void requireNonNull(const Json &map, const char *record, std::initializer_list<const char *> keys);

// Typed field readers for records whose values must have the right kind:
// absent or null gives none, a value of another kind throws JsonFormatError.
// Integers accept a float and truncate it; doubles accept any number.
std::optional<qint64> readInt(const Json &map, const char *key);
std::optional<double> readDouble(const Json &map, const char *key);
std::optional<QString> readText(const Json &map, const char *key);
// A field that must be present, not null and a text.
QString requireText(const Json &map, const char *record, const char *key);

// Writers of optional values: none becomes null.
inline Json optJson(const std::optional<qint64> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
inline Json optJson(const std::optional<int> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
inline Json optJson(const std::optional<double> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
inline Json optJson(const std::optional<QString> &v)
{
    return v ? Json(toStd(*v)) : Json(nullptr);
}
Json optJson(const std::optional<QStringList> &v);

inline std::optional<int> narrowInt(const std::optional<qint64> &v)
{
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}
