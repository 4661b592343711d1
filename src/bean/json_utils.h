#pragma once

#include "bean/i_bean.h"

#include <QStringList>
#include <initializer_list>
#include <optional>
#include <stdexcept>

// A value that does not have the shape a reader needs.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A record reader that declares required keys throws this, naming every
// missing key; parsers and table access catch it at their boundary.
class MissingKeysError : public JsonFormatError {
public:
    explicit MissingKeysError(const QString &record, QStringList keys);
    const QStringList &keys() const { return _keys; }

private:
    QStringList _keys;
};

// Throws MissingKeysError when any of `keys` is absent from `map`.
void requireKeys(const Json &map, const char *record, std::initializer_list<const char *> keys);

// A nested object as stored or received: null, a JSON text of it, an empty
// list (no object) or the map itself. Gives null or the map; throws
// JsonFormatError for anything else, a non-empty list or text that is not JSON.
Json string_to_map(const Json &value);

// The nested record's server map, or null; with `asText` (database rows)
// the JSON text of that, so a missing record is stored as "null".
Json convert_to_json(const IBean *bean, bool asText);
template<typename T>
Json convert_to_json(const std::optional<T> &bean, bool asText)
{
    return convert_to_json(bean ? static_cast<const IBean *>(&*bean) : nullptr, asText);
}

// Tolerant readers for numbers the server sends now as numbers, now as text.
// A text that does not parse gives the default (and a debug line).
qint64 parseAsInt(const Json &value, qint64 defaultValue = 0);
// Throws JsonFormatError for a value that is neither number, text nor null.
double parseAsDouble(const Json &value, double defValue = 0);
// "images" of a map: absent gives none; a JSON text or a list gives its
// non-null elements, which must be texts; anything else an empty list.
std::optional<QStringList> parseJsonImages(const Json &map);
// "tags" of a map when it holds a list: its text elements; otherwise none.
std::optional<QStringList> parseJsonTags(const Json &map);

// Link fields (book, account, pack, parent): missing or null reads as -1.
inline qint64 parseLink(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? -1 : parseAsInt(*it, -1);
}

// Text of a field; numbers are written in their JSON form; absent or null
// gives `defaultValue`.
QString jsonString(const Json &map, const char *key, const QString &defaultValue = QString());
