#pragma once

// The one reader of typed fields of a JSON object, used by every record,
// parser and client. One rule for every number: an integer that does not fit
// its field is refused, never cut, and a float is range-checked before it is
// turned into an integer. Ids are read as 64-bit integers and never pass
// through a double.

#include "common/json/json.h"
#include "common/json/cow_box.h"

#include <QStringList>

#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

// A value that does not have the shape a reader needs.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// A field of a record that does not have the shape its reader needs; names
// the record and the key.
class JsonFieldError : public JsonFormatError {
public:
    JsonFieldError(const char *record, const QString &key, const QString &message);
    const QString &record() const { return _record; }
    const QString &key() const { return _key; }

private:
    QString _record;
    QString _key;
};

// Required keys that are absent; names every one of them.
class MissingKeysError : public JsonFieldError {
public:
    MissingKeysError(const QString &record, QStringList keys);
    const QStringList &keys() const { return _keys; }

private:
    QStringList _keys;
};

// Keys present with a null value that a reader refuses; names every one.
class NullValuesError : public JsonFieldError {
public:
    NullValuesError(const QString &record, QStringList keys);
    const QStringList &keys() const { return _keys; }

private:
    QStringList _keys;
};

// How much a reader forgives.
enum class Leniency {
    // The value must be of the kind asked for (an integer for an integer
    // field, any number for a float, a text for a text); anything else throws.
    Strict,
    // As Strict, but a float is cut toward zero for an integer field (after
    // it is checked to fit).
    FloatToInt,
    // As Strict, but a number may also arrive as a text holding its literal;
    // a text that holds none throws.
    NumberText,
    // The server's loose values: a number may arrive as a text, a float is
    // cut toward zero for an integer field, a number is read as its text for
    // a text field; what cannot be read gives none (and a debug line).
    Tolerant,
};

namespace JsonField {
// The integer a text holds: optional sign, decimal digits or "0x" and
// hexadecimal digits, surrounding blanks ignored; none when it holds none or
// the value does not fit 64 bits.
std::optional<qint64> intFromText(const QString &text);
// The float a text holds in plain decimal notation, "Infinity" or "NaN".
std::optional<double> doubleFromText(const QString &text);

// `value` as an integer in [lo, hi]; none for null (and, Tolerant, for what
// cannot be read). `key` and `record` name the field in the error.
std::optional<qint64> integer(
    const Json &value, qint64 lo, qint64 hi, Leniency how, const char *key, const char *record);
std::optional<double> number(const Json &value, Leniency how, const char *key, const char *record);
std::optional<QString> text(const Json &value, Leniency how, const char *key, const char *record);
std::optional<bool> boolean(const Json &value, Leniency how, const char *key, const char *record);
} // namespace JsonField

// The value under `key`, or a null value when `map` is no object or the key
// is absent: "absent" and null read alike unless a reader says otherwise.
const Json &fieldOf(const Json &map, const char *key);
inline bool hasKey(const Json &map, const char *key)
{
    return map.is_object() && map.contains(key);
}

// Typed readers of a field: absent or null gives none; `req*` throw
// MissingKeysError for that.
template<typename T = qint64>
std::optional<T> optInt(const Json &map, const char *key, const char *record, Leniency how = Leniency::Strict)
{
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
    const auto v = JsonField::integer(
        fieldOf(map, key), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), how, key, record);
    return v ? std::optional<T>(T(*v)) : std::nullopt;
}
template<typename T = qint64>
T reqInt(const Json &map, const char *key, const char *record, Leniency how = Leniency::Strict)
{
    if (const auto v = optInt<T>(map, key, record, how))
        return *v;
    throw MissingKeysError(QString::fromLatin1(record), { QString::fromLatin1(key) });
}
// An integer value that is not under a key of a map (a list element): null
// is refused like any other wrong kind.
template<typename T = qint64>
T intValue(const Json &value, const char *key, const char *record, Leniency how = Leniency::Strict)
{
    const auto v = JsonField::integer(
        value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), how, key, record);
    if (!v)
        throw JsonFieldError(record, QString::fromLatin1(key),
            QStringLiteral("%1.%2 is not an integer: null").arg(QLatin1String(record), QLatin1String(key)));
    return T(*v);
}

// A value that is not under a key (a list element, a reply value), read with
// the tolerant rules: none for null and for what cannot be read.
inline std::optional<qint64> tolerantInt(const Json &value)
{
    return JsonField::integer(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
        Leniency::Tolerant, "value", "reply");
}
inline std::optional<QString> tolerantText(const Json &value)
{
    return JsonField::text(value, Leniency::Tolerant, "value", "reply");
}

std::optional<double> optDouble(
    const Json &map, const char *key, const char *record, Leniency how = Leniency::Strict);
double reqDouble(const Json &map, const char *key, const char *record, Leniency how = Leniency::Strict);
std::optional<QString> optText(
    const Json &map, const char *key, const char *record, Leniency how = Leniency::Strict);
QString reqText(const Json &map, const char *key, const char *record, Leniency how = Leniency::Strict);
std::optional<bool> optBool(const Json &map, const char *key, const char *record);
bool reqBool(const Json &map, const char *key, const char *record);

// A link (book, account, pack, parent): absent or null gives -1; a text
// must hold an integer literal; otherwise an integer.
qint64 linkOf(const Json &map, const char *key, const char *record);
// The tolerant link: absent, null or unreadable gives -1.
qint64 parseLink(const Json &map, const char *key);

// Throws MissingKeysError when any of `keys` is absent from `map`.
void requireKeys(const Json &map, const char *record, std::initializer_list<const char *> keys);
// Throws NullValuesError when any of `keys` is present with a null value.
void requireNonNull(const Json &map, const char *record, std::initializer_list<const char *> keys);

// The tolerant readers of numbers the server sends now as numbers, now as
// text. A text that does not parse gives the default (and a debug line).
qint64 parseAsInt(const Json &value, qint64 defaultValue = 0);
// The same for a narrower field: a value outside it gives the default too.
// T is never deduced: parseAsInt(v, 99) must stay the 64-bit reader.
template<typename T> T parseAsInt(const Json &value, std::type_identity_t<T> defaultValue = 0)
{
    return T(JsonField::integer(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
        Leniency::Tolerant, "value", "parseAsInt")
                 .value_or(defaultValue));
}
// Throws JsonFormatError for a value that is neither number, text nor null.
double parseAsDouble(const Json &value, double defValue = 0);
// "images" of a map: absent gives none; a JSON text or a list gives its
// non-null elements, which must be texts; anything else an empty list.
std::optional<QStringList> parseJsonImages(const Json &map);
// "tags" of a map when it holds a list: its text elements; otherwise none.
std::optional<QStringList> parseJsonTags(const Json &map);
// The text elements of a list, others skipped.
QStringList stringList(const Json &array);

// What an error text shows of a value: a scalar as it is, a container only
// by its kind and size, since writing out one nested many levels deep
// would exhaust the stack.
QString describeJson(const Json &value);

// Text of a field; numbers are written in their JSON form; absent or null
// gives `defaultValue`. Throws JsonFormatError for a value nested deeper
// than kMaxJsonDepth.
QString jsonString(const Json &map, const char *key, const QString &defaultValue = QString());

// A nested object as stored or received: null, a JSON text of it, an empty
// list (no object) or the map itself. Gives null or the map; throws
// JsonFormatError for anything else, a non-empty list or text that is not JSON.
Json string_to_map(const Json &value);

// The nested record's server map, or null; with `asText` (database rows)
// the JSON text of that, so a missing record is stored as "null".
inline Json convert_to_json(std::nullptr_t, bool asText)
{
    return asText ? Json("null") : Json(nullptr);
}
template<typename T> Json convert_to_json(const T *record, bool asText)
{
    if (!record)
        return convert_to_json(nullptr, asText);
    Json j = record->toJson();
    return asText ? Json(j.dump()) : j;
}
template<typename T> Json convert_to_json(const std::optional<T> &record, bool asText)
{
    return convert_to_json(record ? &*record : static_cast<const T *>(nullptr), asText);
}

template<typename T> Json convert_to_json(const CowBox<T> &record, bool asText)
{
    return convert_to_json(record ? &*record : static_cast<const T *>(nullptr), asText);
}

// Writers of optional values: none becomes null.
inline Json jsonOf(const QString &v)
{
    return Json(v.toStdString());
}
inline Json jsonOf(const std::optional<QString> &v)
{
    return v ? Json(v->toStdString()) : Json(nullptr);
}
Json jsonOf(const std::optional<QStringList> &v);
template<typename T> Json jsonOf(const std::optional<T> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
