/*
 * Turns JSON whose types vary into plain C++ values, and bean records back into JSON. Each reader
 * tests the value's type before calling get, then either converts it, falls back to a default or
 * an empty optional, or throws a JsonFormatError. Numbers sent as text go through two strict text
 * parsers, and nested maps, lists or records sent as JSON text are decoded first. The functions
 * keep no state, so they can be called in any order.
 */
#include "bean/json_utils.h"

#include <QDebug>

#include <charconv>
#include <cmath>
#include <limits>

// The base class is built before `_keys`, so the message joins the names while `keys` is still
// intact; only then is the list moved into the member.
MissingKeysError::MissingKeysError(const QString &record, QStringList keys)
    : JsonFormatError(QStringLiteral("%1 is missing %2").arg(record, keys.join(QStringLiteral(", ")))),
      _keys(std::move(keys))
{
}

// All missing names are gathered before throwing, so one error lists them together. A value that
// is not a map counts as missing every key, and a key that is present but null counts as there.
void requireKeys(const Json &map, const char *record, std::initializer_list<const char *> keys)
{
    QStringList missing;
    for (const char *k : keys)
        if (!map.is_object() || !map.contains(k))
            missing << QString::fromLatin1(k);
    if (!missing.isEmpty())
        throw MissingKeysError(QString::fromLatin1(record), missing);
}

Json string_to_map(const Json &value)
{
    Json v = value;
    if (v.is_string()) {
        // Text is decoded once only. The texts "null" and "[]" therefore end as null below, while
        // a JSON text wrapped in a second JSON text is still a string after this and fails as not
        // a map.
        v = parseJsonOrDiscarded(QString::fromStdString(value.get<std::string>()));
        if (v.is_discarded())
            throw JsonFormatError(QStringLiteral("not JSON: %1").arg(QString::fromStdString(value.get<std::string>())));
    }
    if (v.is_null())
        return nullptr;
    if (v.is_array() && v.empty())
        return nullptr;
    if (v.is_object())
        return v;
    throw JsonFormatError(QStringLiteral("not a map: %1").arg(dumpJsonText(v)));
}

Json convert_to_json(const IBean *bean, bool asText)
{
    const Json j = bean ? bean->toJson() : Json(nullptr);
    return asText ? Json(j.dump()) : j;
}

namespace {

// Reads a whole text as a signed 64-bit integer, decimal or with a 0x prefix, and gives none for
// anything left over. " -0x10 " is trimmed, loses its sign and prefix, and gives -16; "1.5" stops
// at the point and gives none.
std::optional<qint64> parseIntText(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        i = 1;
    }
    int base = 10;
    if (t.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    const QString digits = t.mid(i);
    if (digits.isEmpty())
        return std::nullopt;
    // Checking each character keeps out a second sign or an inner space before toULongLong sees
    // it. The test below 128 is needed because isDigit also accepts digits of other scripts.
    for (QChar c : digits) {
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128
                                   : (c.isDigit() && c.unicode() < 128) || QStringLiteral("abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    // The negative range reaches one further than the positive. "-9223372036854775808" has the
    // magnitude 9223372036854775808, which equals the negative limit and passes; without the minus
    // it is one too large and gives none.
    const qulonglong limit = negative ? qulonglong(std::numeric_limits<qint64>::max()) + 1
                                      : qulonglong(std::numeric_limits<qint64>::max());
    if (magnitude > limit)
        return std::nullopt;
    // The minus is applied in unsigned arithmetic, where wrapping is defined. Negating a qint64
    // instead would overflow for the smallest value, whose magnitude does not fit in a qint64.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

std::optional<double> parseDoubleText(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QString body = t;
    double sign = 1;
    // One sign is taken off here because from_chars accepts no leading plus. A second sign left at
    // the front is refused further down, so "--5" gives none and not 5.
    if (body[0] == u'+' || body[0] == u'-') {
        sign = body[0] == u'-' ? -1 : 1;
        body = body.mid(1);
    }
    if (body == QLatin1String("Infinity"))
        return sign * std::numeric_limits<double>::infinity();
    if (body == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    // Only plain decimal notation: digits, one point, an exponent.
    bool digit = false;
    for (QChar c : body) {
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (!QStringLiteral(".eE+-").contains(c))
            return std::nullopt;
    }
    // A text made only of the other allowed characters, such as "." or "e", or a lone sign that
    // left nothing behind, ends here.
    if (!digit)
        return std::nullopt;
    // from_chars, not strtod: a desktop whose numeric locale writes "1,5"
    // must still read the server's "1.5".
    if (body.isEmpty() || body[0] == u'-' || body[0] == u'+')
        return std::nullopt;
    const QByteArray latin = body.toLatin1();
    const char *first = latin.constData();
    const char *last = first + latin.size();
    double v = 0.0;
    const auto res = std::from_chars(first, last, v);
    // The character filter lets "1-2" through, but from_chars stops after the 1, so the leftover
    // is caught here. For an out-of-range number the pointer still passes the whole number, so
    // "1e999" goes on to the range step.
    if (res.ptr != last)
        return std::nullopt;
    if (res.ec == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero, as strtod gives.
        const bool tiny = latin.contains("e-") || latin.contains("E-");
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc()) {
        return std::nullopt;
    }
    return sign * v;
}

} // namespace

qint64 parseAsInt(const Json &value, qint64 defaultValue)
{
    if (value.is_number_integer()) {
        // is_number_integer is true for unsigned values too, so the two kinds are told apart
        // inside.
        if (value.is_number_unsigned())
            return qint64(value.get<quint64>());
        return value.get<qint64>();
    }
    if (value.is_null())
        return defaultValue;
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Converting a double outside the qint64 range is undefined, so the bound sits just under
        // 2^63, about 9.22e18. Infinity and NaN also give the default.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return defaultValue;
        // Drops the fraction towards zero, so -2.7 gives -2. The text "-2.7" does not get here:
        // parseIntText refuses the point and the default applies.
        return qint64(std::trunc(d));
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (const auto v = parseIntText(text))
            return *v;
        qDebug("parseAsInt: 无法解析 %s", qPrintable(text));
        return defaultValue;
    }
    // Booleans, lists and maps end here with the default, whereas parseAsDouble throws for them.
    qDebug("parseAsInt: 不支持的类型 %s", value.type_name());
    return defaultValue;
}

double parseAsDouble(const Json &value, double defValue)
{
    if (value.is_number_float())
        return value.get<double>();
    if (value.is_null())
        return defValue;
    // Must come before the signed test, which also matches unsigned values: one above the qint64
    // maximum would otherwise be read as a negative number.
    if (value.is_number_unsigned())
        return double(value.get<quint64>());
    if (value.is_number_integer())
        return double(value.get<qint64>());
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (const auto v = parseDoubleText(text))
            return *v;
        qDebug("parseAsDouble: 无法解析 %s", qPrintable(text));
        return defValue;
    }
    throw JsonFormatError(QStringLiteral("not a number: %1").arg(dumpJsonText(value)));
}

std::optional<QStringList> parseJsonImages(const Json &map)
{
    if (!map.is_object() || !map.contains("images"))
        return std::nullopt;
    // A copy, so that a JSON text can be replaced by the list it holds. The text
    // "[\"a\",null,\"b\"]" ends as a and b.
    Json images = map["images"];
    if (images.is_string()) {
        const std::string text = images.get<std::string>();
        images = parseJsonOrDiscarded(QString::fromStdString(text));
        if (images.is_discarded())
            throw JsonFormatError(QStringLiteral("images is not JSON: %1").arg(QString::fromStdString(text)));
        // Only the text form is this strict: a text holding a map throws, while a map placed
        // directly under "images" gives an empty list below.
        if (!images.is_array() && !images.is_null())
            throw JsonFormatError(QStringLiteral("images is not a list: %1").arg(QString::fromStdString(text)));
    }
    QStringList out;
    if (!images.is_array())
        return out;
    for (const Json &e : images) {
        if (e.is_null())
            continue;
        if (!e.is_string())
            throw JsonFormatError(QStringLiteral("image key is not a text: %1").arg(dumpJsonText(e)));
        out << QString::fromStdString(e.get<std::string>());
    }
    return out;
}

// Unlike "images", a JSON text of a list is not decoded and gives none. Elements that are not
// texts are skipped without an error.
std::optional<QStringList> parseJsonTags(const Json &map)
{
    if (!map.is_object() || !map.contains("tags") || !map["tags"].is_array())
        return std::nullopt;
    QStringList out;
    for (const Json &e : map["tags"])
        if (e.is_string())
            out << QString::fromStdString(e.get<std::string>());
    return out;
}

QString jsonString(const Json &map, const char *key, const QString &defaultValue)
{
    if (!map.is_object())
        return defaultValue;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return defaultValue;
    // Text is taken out directly because dump would add quotes and escapes. What reaches the dump
    // at the end is integers, booleans, lists and maps, so 12 gives "12" and true gives "true".
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_float())
        return doubleToText(it->get<double>());
    return QString::fromStdString(it->dump());
}
