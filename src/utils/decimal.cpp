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

int clampDigits(int digits)
{
    return digits < 0 ? 0 : digits > 100 ? 100 : digits;
}

// The text of a finite value below 1e21 in magnitude; its length in `buf`.
// to_chars, unlike printf, never follows the C library's numeric locale
// (Qt sets it from the environment, where the decimal point may be ",").
qsizetype fixedChars(double value, int digits, char (&buf)[160])
{
    double v = value;
    if (isExactTie(v, digits))
        v = std::nextafter(v, v > 0 ? INFINITY : -INFINITY);
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    return qsizetype(res.ptr - buf);
}

} // namespace

QString toFixedText(double value, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (std::fabs(value) >= 1e21) {
        // Exponent form, as the runtime prints such magnitudes.
        return doubleToText(value);
    }
    char buf[160];
    return QString::fromLatin1(buf, fixedChars(value, clampDigits(digits), buf));
}

double fixedN(double value, int digits)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return value;
    // The same text as toFixedText, read back without going through QString:
    // sums run this once per addition.
    char buf[160];
    const qsizetype n = fixedChars(value, clampDigits(digits), buf);
    double parsed = value;
    std::from_chars(buf, buf + n, parsed);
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
