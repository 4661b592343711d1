#include "utils/decimal.h"

#include "core/json/json.h"

#include <charconv>
#include <cmath>

namespace {

// True when |value| lies exactly halfway between two numbers of `digits`
// decimals: its binary expansion then ends exactly at bit digits + 1.
bool isExactTie(double value, int digits)
{
    const double scaled = std::ldexp(value, digits + 1);
    if (!std::isfinite(scaled) || scaled != std::floor(scaled))
        return false;
    return std::fmod(scaled, 2.0) != 0.0;
}

} // namespace

QString toFixedText(double value, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (digits < 0)
        digits = 0;
    if (digits > 100)
        digits = 100;
    if (std::fabs(value) >= 1e21) {
        // Exponent form, as the runtime prints such magnitudes.
        return doubleToText(value);
    }
    double v = value;
    if (isExactTie(v, digits))
        v = std::nextafter(v, v > 0 ? INFINITY : -INFINITY);
    // to_chars, unlike printf, never follows the C library's numeric locale
    // (Qt sets it from the environment, where the decimal point may be ",").
    char buf[160];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

double fixedN(double value, int digits)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return value;
    const QByteArray text = toFixedText(value, digits).toLatin1();
    double parsed = value;
    std::from_chars(text.constData(), text.constData() + text.size(), parsed);
    return parsed;
}

double Decimal::addM(std::initializer_list<double> values)
{
    double s = 0.0;
    for (double v : values)
        s = fixedN(s + v, 2);
    return s;
}

double Decimal::addM(const std::vector<double> &values)
{
    double s = 0.0;
    for (double v : values)
        s = fixedN(s + v, 2);
    return s;
}
