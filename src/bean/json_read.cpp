/*
 * Looks up record fields and checks their kind, throwing an error that names the record, the key
 * and the value. The readers start from fieldOf, which maps an absent key to null, so each one
 * decides only what null means: none, a default or an error. Integer reads end in intValue, which
 * holds the range check.
 */
#include "bean/json_read.h"

#include <limits>

namespace {

// Being noreturn, it can close functions such as intValue and reqNumber that return a value, with
// no return statement after the call.
[[noreturn]] void wrongKind(const Json &value, const char *key, const char *record, const char *wanted)
{
    throw JsonFormatError(
        QStringLiteral("%1.%2 is not %3: %4")
            .arg(QLatin1String(record), QLatin1String(key), QLatin1String(wanted), dumpJsonText(value)));
}

} // namespace

const Json &fieldOf(const Json &map, const char *key)
{
    // A shared null lets the function return a reference even when nothing is found. Otherwise the
    // reference points into `map` and is valid only while that map lives unchanged.
    static const Json none;
    if (!map.is_object())
        return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

std::optional<QString> optText(const Json &map, const char *key, const char *record)
{
    const Json &v = fieldOf(map, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        wrongKind(v, key, record, "a text");
    return QString::fromStdString(v.get<std::string>());
}

QString reqText(const Json &map, const char *key, const char *record)
{
    const Json &v = fieldOf(map, key);
    if (!v.is_string())
        wrongKind(v, key, record, "a text");
    return QString::fromStdString(v.get<std::string>());
}

qint64 intValue(const Json &value, const char *key, const char *record)
{
    if (value.is_number_unsigned()) {
        const quint64 u = value.get<quint64>();
        // 9223372036854775808, one past the largest qint64, is refused here instead of turning
        // negative. Floats are refused further down, even 3.0, unlike in readInt, which truncates
        // them.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            wrongKind(value, key, record, "a 64-bit integer");
        return qint64(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    wrongKind(value, key, record, "an integer");
}

std::optional<qint64> optInt(const Json &map, const char *key, const char *record)
{
    const Json &v = fieldOf(map, key);
    if (v.is_null())
        return std::nullopt;
    return intValue(v, key, record);
}

qint64 reqInt(const Json &map, const char *key, const char *record)
{
    return intValue(fieldOf(map, key), key, record);
}

qint64 bookIdOf(const Json &map, const char *key, const char *record)
{
    const Json &v = fieldOf(map, key);
    if (v.is_null())
        return -1;
    if (v.is_string()) {
        // Two defaults tell a parsed value from a text that is no integer.
        const qint64 a = parseAsInt(v, 0);
        // "abc" parses to 0 and then to 1, so it throws; "0" gives 0 both times and is accepted;
        // "12" needs no second parse.
        if (a == 0 && parseAsInt(v, 1) == 1)
            wrongKind(v, key, record, "an integer literal");
        return a;
    }
    return intValue(v, key, record);
}

std::optional<bool> optBool(const Json &map, const char *key, const char *record)
{
    const Json &v = fieldOf(map, key);
    if (v.is_null())
        return std::nullopt;
    // The numbers 0 and 1 are not taken as booleans.
    if (!v.is_boolean())
        wrongKind(v, key, record, "a boolean");
    return v.get<bool>();
}

double reqNumber(const Json &map, const char *key, const char *record)
{
    const Json &v = fieldOf(map, key);
    if (v.is_number_float())
        return v.get<double>();
    if (v.is_number_unsigned())
        return double(v.get<quint64>());
    if (v.is_number_integer())
        return double(v.get<qint64>());
    wrongKind(v, key, record, "a number");
}

Json jsonOf(const std::optional<QStringList> &v)
{
    // None is written as null, but an empty list as [], so the two stay distinct.
    if (!v)
        return nullptr;
    Json out = Json::array();
    for (const QString &s : *v)
        out.push_back(s.toStdString());
    return out;
}

// Lenient, unlike the readers above: entries that are not text are skipped without an error, and a
// null value gives an empty list.
QStringList stringList(const Json &array)
{
    QStringList out;
    for (const Json &e : array)
        if (e.is_string())
            out << QString::fromStdString(e.get<std::string>());
    return out;
}
