/*
 * Reads typed values out of JSON records, reports null or wrong-kind fields as exceptions, and
 * writes optional text lists. The optional readers share one pattern: look the key up, return none
 * for absent or null, convert the accepted kinds, and throw what wrongKind builds for the rest.
 */
#include "bean/json_fields.h"

#include <cmath>

// The base class is initialised first, so the keys are joined into the message before they are
// moved into the member.
NullValuesError::NullValuesError(const QString &record, QStringList keys)
    : JsonFormatError(QStringLiteral("%1 has null %2").arg(record, keys.join(QStringLiteral(", "))))
    , _keys(std::move(keys))
{
}

void requireNonNull(const Json &map, const char *record, std::initializer_list<const char *> keys)
{
    // Nulls are gathered before throwing, so one error names all of them. An absent key is not an
    // error here.
    QStringList nulls;
    for (const char *k : keys) {
        const auto it = map.find(k);
        if (it != map.end() && it->is_null())
            nulls << QString::fromLatin1(k);
    }
    if (!nulls.isEmpty())
        throw NullValuesError(QString::fromLatin1(record), nulls);
}

namespace {
JsonFormatError wrongKind(const char *key, const char *wanted, const Json &value)
{
    return JsonFormatError(QStringLiteral("%1 is not %2: %3")
                               .arg(QLatin1String(key), QLatin1String(wanted), dumpJsonText(value)));
}
} // namespace

std::optional<qint64> readInt(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    // Unsigned is tested first because is_number_integer is true for unsigned values too.
    if (it->is_number_unsigned())
        return qint64(it->get<quint64>());
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // The bound lies just under 2^63, so the cast cannot overflow. 3.9 gives 3 and -3.9 gives
        // -3; NaN and infinity fall through to the exception.
        if (std::isfinite(d) && std::fabs(d) < 9.2e18)
            return qint64(std::trunc(d));
    }
    throw wrongKind(key, "an integer", *it);
}

std::optional<double> readDouble(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (it->is_number_float())
        return it->get<double>();
    if (it->is_number_unsigned())
        return double(it->get<quint64>());
    if (it->is_number_integer())
        return double(it->get<qint64>());
    throw wrongKind(key, "a number", *it);
}

std::optional<QString> readText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return fromStd(it->get<std::string>());
    throw wrongKind(key, "a text", *it);
}

QString requireText(const Json &map, const char *record, const char *key)
{
    const auto it = map.find(key);
    // Absent, null and non-text values share one message; an empty text is accepted.
    if (it == map.end() || !it->is_string())
        throw JsonFormatError(
            QStringLiteral("%1: %2 must be a text").arg(QLatin1String(record), QLatin1String(key)));
    return fromStd(it->get<std::string>());
}

Json optJson(const std::optional<QStringList> &v)
{
    if (!v)
        return nullptr;
    Json list = Json::array();
    for (const QString &s : *v)
        list.push_back(toStd(s));
    return list;
}
