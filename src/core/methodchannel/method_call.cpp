/*
 * Converts codec values to JSON and back, walking nested lists and maps recursively. A round trip
 * keeps the value but not always its type: a string list returns as a variant list, and an int as
 * a 64-bit integer.
 */
#include "core/methodchannel/method_call.h"

#include <QVariantList>
#include <QVariantMap>

Json codecToJson(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json list = Json::array();
        // toList also converts a QStringList, so both list types share this branch.
        for (const QVariant &v : value.toList())
            list.push_back(codecToJson(v));
        return list;
    }
    case QMetaType::QVariantMap: {
        Json map = Json::object();
        const QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            map[toStd(it.key())] = codecToJson(it.value());
        return map;
    }
    // A type without a case above goes out as its text, or as an empty string when it has no text
    // form.
    default:
        return toStd(value.toString());
    }
}

QVariant codecFromJson(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // True for unsigned numbers too; 7 becomes a qint64, while 7.0 falls through to the double
    // branch.
    if (value.is_number_integer())
        return QVariant::fromValue<qint64>(value.get<qint64>());
    if (value.is_number_float())
        return value.get<double>();
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_array()) {
        QVariantList list;
        for (const auto &v : value)
            list.append(codecFromJson(v));
        return list;
    }
    if (value.is_object()) {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(fromStd(it.key()), codecFromJson(it.value()));
        return map;
    }
    // JSON null ends here as an invalid QVariant, which codecToJson turns back into null.
    return {};
}
