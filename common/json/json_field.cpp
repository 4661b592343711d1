/*
 * Turns the fields of a JSON object into typed values. fieldOf finds the value, or a shared null
 * when there is none, and the JsonField readers convert it as far as the Leniency allows. The
 * functions on top decide what an empty result means: opt passes it on, req throws
 * MissingKeysError, and the link and parseAs readers put a default in its place. Outside Tolerant,
 * a value of the wrong kind throws through wrongKind. The readers of images and nested maps also
 * take JSON held as text, which goes through the depth-limited parseJsonOrDiscarded.
 */
#include "common/json/json_field.h"

#include <QDebug>

#include <charconv>
#include <cmath>

JsonFieldError::JsonFieldError(const char *record, const QString &key, const QString &message)
    : JsonFormatError(message)
    , _record(QString::fromLatin1(record ? record : ""))
    , _key(key)
{
}

// The base class is initialised before _keys, so both joins still see the full list; it is moved
// only afterwards.
MissingKeysError::MissingKeysError(const QString &record, QStringList keys)
    : JsonFieldError(record.toLatin1().constData(), keys.join(QStringLiteral(", ")),
        QStringLiteral("%1 is missing %2").arg(record, keys.join(QStringLiteral(", "))))
    , _keys(std::move(keys))
{
}

NullValuesError::NullValuesError(const QString &record, QStringList keys)
    : JsonFieldError(record.toLatin1().constData(), keys.join(QStringLiteral(", ")),
        QStringLiteral("%1 has null %2").arg(record, keys.join(QStringLiteral(", "))))
    , _keys(std::move(keys))
{
}

QString describeJson(const Json &value)
{
    if (value.is_discarded())
        return QStringLiteral("nothing");
    if (value.is_array())
        return QStringLiteral("an array of %1 items").arg(value.size());
    if (value.is_object())
        return QStringLiteral("an object of %1 keys").arg(value.size());
    // A text keeps its JSON quotes here, so an error shows "5" and 5 as different values.
    return dumpJsonText(value);
}

namespace {

// Throws in every case, so a reader may end in this call without a return. The shown value is cut
// to 200 characters to keep the message short.
[[noreturn]] void wrongKind(const Json &value, const char *key, const char *record, const char *wanted)
{
    const QString shown = describeJson(value);
    throw JsonFieldError(record, QString::fromLatin1(key ? key : ""),
        QStringLiteral("%1.%2 is not %3: %4")
            .arg(QLatin1String(record ? record : ""), QLatin1String(key ? key : ""), QLatin1String(wanted),
                shown.left(200)));
}

// QChar::isDigit also accepts digits of other scripts, whose code minus '0' is not their value, so
// the ranges are compared directly.
bool isAsciiDigit(QChar c, int base)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return true;
    return base == 16 && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'));
}

// 2^63 as a double, exactly; every finite double in (-2^63 - 1, 2^63) cuts
// toward zero into a qint64.
constexpr double kTwo63 = 9223372036854775808.0;

std::optional<qint64> cutToInt(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    const double t = std::trunc(d);
    // The bounds differ because qint64 holds -2^63 but not 2^63. The check must come before the
    // cast, which is undefined for a double that does not fit.
    if (t >= kTwo63 || t < -kTwo63)
        return std::nullopt;
    return qint64(t);
}

} // namespace

namespace JsonField {

std::optional<qint64> intFromText(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        i = 1;
    }
    int base = 10;
    // Looked for after the sign, so "-0x1F" gives -31. A bare "0x" leaves no digits and is refused
    // by the size test below.
    if (t.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return std::nullopt;
    quint64 magnitude = 0;
    // A negative number may have a magnitude one larger, so that "-9223372036854775808" is read
    // while the same digits without the sign are refused.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!isAsciiDigit(c, base))
            return std::nullopt;
        const quint64 digit = quint64(c.isDigit() ? c.unicode() - '0' : (c.toLower().unicode() - 'a' + 10));
        // Tested before multiplying, so magnitude never passes limit. At 922337203685477580 a next
        // digit 7 gives exactly the largest qint64 and passes; for 8 the quotient is one lower and
        // the text is refused.
        if (magnitude > (limit - digit) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + digit;
    }
    // Negated while unsigned, since a magnitude of 2^63 has no positive qint64 to negate.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

std::optional<double> doubleFromText(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QString body = t;
    double sign = 1;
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
    // This also keeps out words such as "inf", which from_chars would accept.
    for (QChar c : body) {
        if (isAsciiDigit(c, 10))
            digit = true;
        else if (!QStringLiteral(".eE+-").contains(c))
            return std::nullopt;
    }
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
    // The whole text must be used up: for "1.2.3" the reading stops at the second point and gives
    // none.
    if (res.ptr != last)
        return std::nullopt;
    if (res.ec == std::errc::result_out_of_range) {
        // Too large becomes infinity, too small zero, as strtod gives.
        const bool tiny = latin.contains("e-") || latin.contains("E-");
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc()) {
        return std::nullopt;
    }
    // Multiplying keeps the sign of a zero, so "-0" gives -0.0.
    return sign * v;
}

std::optional<qint64> integer(
    const Json &value, qint64 lo, qint64 hi, Leniency how, const char *key, const char *record)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    std::optional<qint64> v;
    bool readable = true; // of a kind this leniency reads, so a miss is a range fault
    // Must come first: is_number_integer is also true for unsigned values, and reading one above
    // the qint64 maximum as signed would change it. Such a value leaves v empty instead.
    if (value.is_number_unsigned()) {
        const quint64 u = value.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            v = qint64(u);
    } else if (value.is_number_integer()) {
        v = value.get<qint64>();
    } else if (value.is_number_float() && (how == Leniency::Tolerant || how == Leniency::FloatToInt)) {
        v = cutToInt(value.get<double>());
    } else if (value.is_string() && (how == Leniency::NumberText || how == Leniency::Tolerant)) {
        v = intFromText(QString::fromStdString(value.get<std::string>()));
    } else {
        readable = false;
    }
    // For a field of -128 to 127, 300 is dropped here and then handled like a value that could not
    // be read, never cut to fit.
    if (v && (*v < lo || *v > hi))
        v.reset();
    if (v)
        return v;
    if (how == Leniency::Tolerant) {
        qDebug("%s.%s: not an integer in range: %s", record ? record : "", key ? key : "",
            qPrintable(describeJson(value).left(200)));
        return std::nullopt;
    }
    wrongKind(value, key, record, readable ? "an integer in range" : "an integer");
}

std::optional<double> number(const Json &value, Leniency how, const char *key, const char *record)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    if (value.is_number_float())
        return value.get<double>();
    // A double holds every integer only up to 2^53; 9007199254740993 becomes 9007199254740992. Ids
    // therefore go through integer().
    if (value.is_number_unsigned())
        return double(value.get<quint64>());
    if (value.is_number_integer())
        return double(value.get<qint64>());
    if (value.is_string() && (how == Leniency::NumberText || how == Leniency::Tolerant)) {
        if (const auto v = doubleFromText(QString::fromStdString(value.get<std::string>())))
            return v;
    }
    if (how == Leniency::Tolerant) {
        qDebug("%s.%s: not a number: %s", record ? record : "", key ? key : "",
            qPrintable(describeJson(value).left(200)));
        return std::nullopt;
    }
    wrongKind(value, key, record, "a number");
}

std::optional<QString> text(const Json &value, Leniency how, const char *key, const char *record)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (how == Leniency::Tolerant) {
        // The kind of number stays visible in the text: 5.0 gives "5.0" and 5 gives "5".
        if (value.is_number_float())
            return doubleToText(value.get<double>());
        if (value.is_number())
            return QString::fromStdString(value.dump());
        return std::nullopt;
    }
    wrongKind(value, key, record, "a text");
}

std::optional<bool> boolean(const Json &value, Leniency how, const char *key, const char *record)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    if (value.is_boolean())
        return value.get<bool>();
    // No leniency converts to a bool: 1 or "true" gives none here and throws in the other modes.
    if (how == Leniency::Tolerant)
        return std::nullopt;
    wrongKind(value, key, record, "true or false");
}

} // namespace JsonField

const Json &fieldOf(const Json &map, const char *key)
{
    // Static because a reference to it is returned. In the other case the reference points into
    // map, which must outlive its use and stay unchanged meanwhile.
    static const Json none;
    if (!map.is_object())
        return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

std::optional<double> optDouble(const Json &map, const char *key, const char *record, Leniency how)
{
    return JsonField::number(fieldOf(map, key), how, key, record);
}

double reqDouble(const Json &map, const char *key, const char *record, Leniency how)
{
    // With Tolerant an unreadable value is also none, so it is reported as missing although the
    // key is there.
    if (const auto v = optDouble(map, key, record, how))
        return *v;
    throw MissingKeysError(QString::fromLatin1(record), { QString::fromLatin1(key) });
}

std::optional<QString> optText(const Json &map, const char *key, const char *record, Leniency how)
{
    return JsonField::text(fieldOf(map, key), how, key, record);
}

QString reqText(const Json &map, const char *key, const char *record, Leniency how)
{
    if (auto v = optText(map, key, record, how))
        return *v;
    throw MissingKeysError(QString::fromLatin1(record), { QString::fromLatin1(key) });
}

std::optional<bool> optBool(const Json &map, const char *key, const char *record)
{
    return JsonField::boolean(fieldOf(map, key), Leniency::Strict, key, record);
}

bool reqBool(const Json &map, const char *key, const char *record)
{
    if (const auto v = optBool(map, key, record))
        return *v;
    throw MissingKeysError(QString::fromLatin1(record), { QString::fromLatin1(key) });
}

qint64 linkOf(const Json &map, const char *key, const char *record)
{
    return optInt(map, key, record, Leniency::NumberText).value_or(-1);
}

qint64 parseLink(const Json &map, const char *key)
{
    return optInt(map, key, "link", Leniency::Tolerant).value_or(-1);
}

void requireKeys(const Json &map, const char *record, std::initializer_list<const char *> keys)
{
    QStringList missing;
    // A key with a null value counts as present, and a map that is no object lacks every key.
    for (const char *k : keys)
        if (!map.is_object() || !map.contains(k))
            missing << QString::fromLatin1(k);
    if (!missing.isEmpty())
        throw MissingKeysError(QString::fromLatin1(record), missing);
}

void requireNonNull(const Json &map, const char *record, std::initializer_list<const char *> keys)
{
    QStringList nulls;
    for (const char *k : keys) {
        const auto it = map.find(k);
        // Absent keys pass, so a reader that needs a key both present and filled calls requireKeys
        // as well.
        if (it != map.end() && it->is_null())
            nulls << QString::fromLatin1(k);
    }
    if (!nulls.isEmpty())
        throw NullValuesError(QString::fromLatin1(record), nulls);
}

qint64 parseAsInt(const Json &value, qint64 defaultValue)
{
    // The full 64-bit range is allowed, so "12" gives 12, 7.9 gives 7, and true or a number beyond
    // 64 bits gives the default.
    return JsonField::integer(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
        Leniency::Tolerant, "value", "parseAsInt")
        .value_or(defaultValue);
}

double parseAsDouble(const Json &value, double defValue)
{
    // The tolerant reader below would give none, and so the default, for a bool or a list; this
    // test makes them throw.
    if (!value.is_null() && !value.is_number() && !value.is_string())
        throw JsonFormatError(QStringLiteral("not a number: %1").arg(describeJson(value).left(200)));
    return JsonField::number(value, Leniency::Tolerant, "value", "parseAsDouble").value_or(defValue);
}

std::optional<QStringList> parseJsonImages(const Json &map)
{
    if (!map.is_object() || !map.contains("images"))
        return std::nullopt;
    // A copy, because a text is replaced below by what it parses to. The contains test above is
    // needed: [] on a const object requires the key to exist.
    Json images = map["images"];
    if (images.is_string()) {
        const std::string text = images.get<std::string>();
        images = parseJsonOrDiscarded(QString::fromStdString(text));
        if (images.is_discarded())
            throw JsonFormatError(QStringLiteral("images is not JSON: %1").arg(QString::fromStdString(text)));
        if (!images.is_array() && !images.is_null())
            throw JsonFormatError(
                QStringLiteral("images is not a list: %1").arg(QString::fromStdString(text)));
    }
    QStringList out;
    // Null, the text "null" or a bare number ends here with an empty list, which a caller can tell
    // from the none of an absent key.
    if (!images.is_array())
        return out;
    for (const Json &e : images) {
        if (e.is_null())
            continue;
        if (!e.is_string())
            throw JsonFormatError(QStringLiteral("image key is not a text: %1").arg(describeJson(e)));
        out << QString::fromStdString(e.get<std::string>());
    }
    return out;
}

std::optional<QStringList> parseJsonTags(const Json &map)
{
    // The order matters: the [] lookup runs only once the key is known to exist.
    if (!map.is_object() || !map.contains("tags") || !map["tags"].is_array())
        return std::nullopt;
    return stringList(map["tags"]);
}

QStringList stringList(const Json &array)
{
    QStringList out;
    if (!array.is_array())
        return out;
    for (const Json &e : array)
        if (e.is_string())
            out << QString::fromStdString(e.get<std::string>());
    return out;
}

QString jsonString(const Json &map, const char *key, const QString &defaultValue)
{
    const Json &v = fieldOf(map, key);
    if (v.is_null())
        return defaultValue;
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    // Keeps the ".0" of a whole value and writes NaN as "NaN", where dump() would write null.
    if (v.is_number_float())
        return doubleToText(v.get<double>());
    // Writing out a value recurses once per level.
    if (jsonNestsDeeperThan(v))
        throw JsonFormatError(QStringLiteral("%1 nests deeper than %2 levels")
                                  .arg(QLatin1String(key ? key : ""))
                                  .arg(kMaxJsonDepth));
    // What is left is an integer, a bool or a container, written as compact JSON: 5, true, [1,2].
    return QString::fromStdString(v.dump());
}

Json string_to_map(const Json &value)
{
    // Copying or writing a value recurses once per level: a value built in
    // memory that nests too deep is refused before either.
    if (jsonNestsDeeperThan(value))
        throw JsonFormatError(QStringLiteral("nested deeper than %1 levels").arg(kMaxJsonDepth));
    Json v = value;
    if (v.is_string()) {
        v = parseJsonOrDiscarded(QString::fromStdString(value.get<std::string>()));
        if (v.is_discarded())
            throw JsonFormatError(QStringLiteral("not JSON: %1")
                                      .arg(QString::fromStdString(value.get<std::string>()).left(200)));
    }
    if (v.is_null())
        return nullptr;
    // Reached for a real empty list and for the text "[]" alike.
    if (v.is_array() && v.empty())
        return nullptr;
    if (v.is_object())
        return v;
    // Writing v is bounded here: a value was measured at the top, and the parser refuses text that
    // nests too deep.
    throw JsonFormatError(QStringLiteral("not a map: %1").arg(dumpJsonText(v).left(200)));
}

Json jsonOf(const std::optional<QStringList> &v)
{
    if (!v)
        return nullptr;
    // Made an array explicitly, so an empty list is written as [] and not as null, which stands
    // for none.
    Json out = Json::array();
    for (const QString &s : *v)
        out.push_back(s.toStdString());
    return out;
}
