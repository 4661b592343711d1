#include "core/network/parser/record_readers.h"

namespace RecordReaders {

std::optional<Json> object(const Json &j)
{
    if (!j.is_object())
        return std::nullopt;
    return j;
}

std::optional<Json> nonEmptyObject(const Json &j)
{
    if (!j.is_object() || j.empty())
        return std::nullopt;
    return j;
}

std::optional<Json> withId(const Json &j)
{
    if (!j.is_object() || !j.contains("id") || j["id"].is_null())
        return std::nullopt;
    return j;
}

std::optional<Json> category(const Json &j)
{
    return withId(j);
}

std::optional<Json> tag(const Json &j)
{
    if (!withId(j) || !j.contains("name") || j["name"].is_null())
        return std::nullopt;
    const auto g = j.find("groupid");
    if (g != j.end() && !g->is_null() && !g->is_string())
        return std::nullopt;
    return j;
}

std::optional<Json> tagGroup(const Json &j)
{
    if (!withId(j) || !j.contains("name") || j["name"].is_null())
        return std::nullopt;
    return j;
}

std::optional<qint64> integer(const Json &j)
{
    if (j.is_number_integer())
        return j.get<qint64>();
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    if (j.is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(j.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

std::optional<QString> text(const Json &j)
{
    if (j.is_string())
        return QString::fromStdString(j.get<std::string>());
    if (j.is_number_integer())
        return QString::number(j.get<qint64>());
    if (j.is_number_float())
        return doubleToText(j.get<double>());
    return std::nullopt;
}

qint64 intMember(const Json &object, const char *key, qint64 fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    return integer(*it).value_or(fallback);
}

} // namespace RecordReaders
