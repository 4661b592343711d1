#include "modules/record_fields.h"

#include <cmath>

namespace RecordFields {

Reply badRequest()
{
    return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
}

std::optional<Json> object(const Call &c, const char *name)
{
    if (!c.has(name))
        return std::nullopt;
    Json j = parseJsonOrDiscarded(c.field(name));
    if (!j.is_object())
        return std::nullopt;
    return j;
}

std::optional<Json> array(const Call &c, const char *name)
{
    if (!c.has(name))
        return std::nullopt;
    Json j = parseJsonOrDiscarded(c.field(name));
    if (!j.is_array())
        return std::nullopt;
    return j;
}

std::optional<qint64> integer(const Call &c, const char *name)
{
    if (!c.has(name))
        return std::nullopt;
    bool okay = false;
    const qint64 n = c.field(name).trimmed().toLongLong(&okay);
    return okay ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> integer(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return qint64(d);
        return std::nullopt;
    }
    if (v.is_string()) {
        bool okay = false;
        const qint64 n = fromStd(v.get<std::string>()).trimmed().toLongLong(&okay);
        return okay ? std::optional<qint64>(n) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> number(const Json &v)
{
    double d = 0;
    if (v.is_number())
        d = v.get<double>();
    else if (v.is_string()) {
        bool okay = false;
        d = fromStd(v.get<std::string>()).trimmed().toDouble(&okay);
        if (!okay)
            return std::nullopt;
    } else
        return std::nullopt;
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<Json> nested(const Json &v)
{
    if (v.is_null() || v.is_object())
        return v;
    if (v.is_string()) {
        const Json j = parseJsonOrDiscarded(fromStd(v.get<std::string>()));
        if (j.is_object())
            return j;
    }
    return std::nullopt;
}

} // namespace RecordFields
