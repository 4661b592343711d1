#include "common/money/decimal.h"

#include "common/json/json.h"

#include <charconv>
#include <cmath>
#include <cstring>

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
    if (!isExactTie(value, digits)) {
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
        return qsizetype(res.ptr - buf);
    }
    // An exact tie has exactly one more decimal, a 5: written exactly, that
    // digit is dropped and the rest rounded away from zero by hand. (Moving
    // the value up by one unit in the last place instead jumps past the next
    // rounding step once that unit exceeds 10^-digits, from 2^46 at two.)
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits + 1);
    char *end = res.ptr - 1; // the 5
    if (digits == 0)
        --end; // and the point before it
    char *p = end - 1;
    while (p >= buf && (*p == '9' || *p == '.')) {
        if (*p == '9')
            *p = '0';
        --p;
    }
    if (p >= buf && *p != '-') {
        ++*p;
        return qsizetype(end - buf);
    }
    // All nines: one more integer digit, after the sign.
    char *first = p + 1;
    std::memmove(first + 1, first, size_t(end - first));
    *first = '1';
    return qsizetype(end - buf + 1);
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
    // Most values lie close to a number of cents: the double nearest to it,
    // or a sum of amounts that missed it by a few units in the last place.
    // Below 1e13 the product by 100 is off by at most 1/16 (half its unit
    // in the last place under 2^50), so a product within a quarter of whole
    // cents means the exact value lies within 5/16 of a cent of them, far
    // from the half cent where rounding could go either way: its text is
    // that number of cents, which reads back as the double nearest to it,
    // and that is what the (correctly rounded) division gives. Signs and
    // zeros come out as the text's do: nearbyint keeps the sign of -0.001.
    if (digits == 2 && std::fabs(value) < 1e13) {
        const double scaled = value * 100;
        const double cents = std::nearbyint(scaled);
        if (std::fabs(scaled - cents) < 0.25)
            return cents / 100;
    }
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
