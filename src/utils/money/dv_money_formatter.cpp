/*
 * Converts between amounts and text using the user's decimal and group separators. initFromNative
 * stores the two separators in static members that formatting and parsing share. format builds
 * plain digits and then puts the separators in; string2Double goes the other way through
 * _parseCompat and parseDecimalText, then rounds. Call initFromNative before parsing: without
 * separators parsing returns the caller's default, while format falls back to "." and ",". The
 * locale code functions ask ICU which codes it has data for.
 */
#include "utils/money/dv_money_formatter.h"

#include "common/money/decimal.h"

#include <QDebug>
#include <QRegularExpression>

#include <unicode/ures.h>

#include <charconv>
#include <cmath>
#include <limits>

// Unset until initFromNative runs, so that parsing can tell a missing separator from a real one.
std::optional<QString> DVMoneyFormatter::DECIMAL_SEP;
std::optional<QString> DVMoneyFormatter::GROUP_SEP;

namespace {

// Integer digits grouped by three with ",".
QString groupedIntegerDigits(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in where the number of digits left is a multiple of three: "1234567" gets
        // one at i = 1 and i = 4 and reads "1,234,567". The test i > 0 keeps "123" from starting
        // with one.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Decimal floating-point text: optional sign, digits with an optional fraction
// (a bare leading or trailing point allowed) and exponent, or Infinity / NaN.
// Never depends on the C library's numeric locale.
std::optional<double> parseDecimalText(const QString &text)
{
    static const QRegularExpression grammar(
        QStringLiteral("^([+-]?)(?:(Infinity)|(NaN)|((?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?))$"));
    const auto m = grammar.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The sign is handled apart from the digits because from_chars does not accept a leading "+".
    const bool negative = m.captured(1) == QLatin1String("-");
    if (m.capturedLength(2) > 0)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (m.capturedLength(3) > 0)
        return std::numeric_limits<double>::quiet_NaN();
    const QByteArray body = m.captured(4).toLatin1();
    double value = 0.0;
    const auto res = std::from_chars(body.constData(), body.constData() + body.size(), value);
    // Out-of-range magnitudes become infinity or zero, as a runtime's parser gives.
    if (res.ec == std::errc::result_out_of_range) {
        const bool negativeExponent = body.contains("e-") || body.contains("E-");
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc() || res.ptr != body.constData() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

QString codeOrNull(const QString &code)
{
    return code.isEmpty() ? QStringLiteral("null") : code;
}

QString canonicalLanguage(const QLocale &locale)
{
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToCode(locale.language());
}

QString canonicalCountry(const QLocale &locale)
{
    if (locale.territory() == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToCode(locale.territory());
}

// Whether the number-formatting data has an entry of its own for the code
// (directly or through an alias such as zh_CN for zh_Hans_CN), not merely
// a parent's or the root's.
bool hasNumberSymbols(const QString &code)
{
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle *bundle = ures_open(nullptr, code.toLatin1().constData(), &status);
    if (bundle)
        ures_close(bundle);
    // ICU reports a fallback to a parent or the root as a warning status, which U_SUCCESS would
    // accept, so only U_ZERO_ERROR counts as an entry of its own.
    return status == U_ZERO_ERROR;
}

} // namespace

void DVMoneyFormatter::initFromNative(const QLocale &formatting)
{
    // The first call wins: later locales are ignored until resetForTest clears both members.
    if (DECIMAL_SEP && GROUP_SEP)
        return;
    const QString decimal = formatting.decimalPoint();
    const QString group = formatting.groupSeparator();
    DECIMAL_SEP = decimal.isEmpty() ? QStringLiteral(".") : decimal;
    GROUP_SEP = group.isEmpty() ? QStringLiteral(",") : group;
}

QString DVMoneyFormatter::format(double amount, bool keepInt, bool withThousands, int decimals)
{
    int digits = decimals < 0 ? 0 : decimals;
    // With keepInt and two decimals, 5.0 reads "5" but 5.5 still reads "5.50".
    if (keepInt && amount == std::trunc(amount))
        digits = 0;

    // The digits come from the same fixed-decimals rule as stored and summed
    // amounts, so the text shown is the value that is added up.
    const double absolute = std::fabs(amount);
    QString digitsText;
    if (absolute < 1e21) {
        digitsText = toFixedText(absolute, digits);
    } else {
        char buf[400];
        // Fixed notation writes every digit without an exponent. The largest double has 309
        // integer digits, so the buffer leaves room for the point and 90 decimals.
        const auto res = std::to_chars(buf, buf + sizeof buf, absolute, std::chars_format::fixed, digits);
        digitsText = QString::fromLatin1(buf, int(res.ptr - buf));
    }
    const qsizetype point = digitsText.indexOf(QLatin1Char('.'));
    const QString integerText = point < 0 ? digitsText : digitsText.left(point);
    const QString fractionText = point < 0 ? QString() : digitsText.mid(point + 1);

    const QString group = withThousands ? GROUP_SEP.value_or(QStringLiteral(",")) : QString();
    const QString decimal = DECIMAL_SEP.value_or(QStringLiteral("."));

    QString out;
    // signbit also sees the minus of -0.0, and it looks at the amount before rounding. formatMoney
    // passes a magnitude and adds its own sign.
    if (std::signbit(amount))
        out += QLatin1Char('-');
    // Built piecewise so the two separators never act on each other's output.
    const QString grouped = groupedIntegerDigits(integerText);
    // With "." for groups and "," for decimals, 1234.5 comes out as "1.234,50" at two decimals.
    for (const QChar c : grouped) {
        if (c == QLatin1Char(','))
            out += group;
        else
            out += c;
    }
    if (digits > 0) {
        out += decimal;
        out += fractionText;
    }
    return out;
}

double DVMoneyFormatter::_parseCompat(const QString &text, double defValue)
{
    if (!DECIMAL_SEP || !GROUP_SEP) {
        qWarning() << "money text parsed before the separators were set:" << text;
        return defValue;
    }
    // Group separators must go before the decimal one is replaced. With "." for groups and "," for
    // decimals, "1.234,50" becomes "1234,50" and then "1234.50"; in the other order the new point
    // would be removed as well, leaving "123450".
    QString normalized = text;
    if (!GROUP_SEP->isEmpty())
        normalized.remove(*GROUP_SEP);
    if (*DECIMAL_SEP != QLatin1String(".") && !DECIMAL_SEP->isEmpty() && normalized.contains(*DECIMAL_SEP))
        normalized.replace(*DECIMAL_SEP, QStringLiteral("."));
    const auto parsed = parseDecimalText(normalized.trimmed());
    return parsed ? *parsed : defValue;
}

double DVMoneyFormatter::string2Double(const QString &text, double defValue, int fractionDigits)
{
    // Empty text counts as 0, not as defValue. Text of spaces alone is not empty here; it fails to
    // parse and gives defValue.
    if (text.isEmpty())
        return 0.0;
    const double parsed = _parseCompat(text, defValue);
    // "Infinity", "NaN" and exponents past the double range would spoil
    // every sum they enter.
    if (!std::isfinite(parsed))
        return defValue;
    // A negative fractionDigits asks for the value without rounding.
    if (fractionDigits < 0)
        return parsed;
    return fixedN(parsed, fractionDigits);
}

bool DVMoneyFormatter::isAmountInRange(double amount)
{
    return AmountRule::inRange(amount);
}

QString DVMoneyFormatter::getEmptyMoneyHint()
{
    return QStringLiteral("0") + DECIMAL_SEP.value_or(QStringLiteral(".")) + QStringLiteral("00");
}

std::optional<QString> DVMoneyFormatter::getLocalCode(const QLocale &platform)
{
    return pickLocalCode(canonicalLanguage(platform), canonicalCountry(platform));
}

std::optional<QString> DVMoneyFormatter::pickLocalCode(const QString &language, const QString &country)
{
    if (language.isEmpty())
        return std::nullopt;
    const QString candidate = language + QLatin1Char('_') + country;
    // The language with its country is tried first, since a region can have separators of its own;
    // the bare language is the second choice.
    if (hasNumberSymbols(candidate))
        return candidate;
    if (hasNumberSymbols(language))
        return language;
    return std::nullopt;
}

QString DVMoneyFormatter::debugInfo(const QLocale &platform)
{
    // Missing parts are written as "null", so each label has a value after it.
    return QStringLiteral("DECIMAL_SEP=") + DECIMAL_SEP.value_or(QStringLiteral("null"))
        + QStringLiteral(" GROUP_SEP=") + GROUP_SEP.value_or(QStringLiteral("null"))
        + QStringLiteral(" code=") + getLocalCode(platform).value_or(QStringLiteral("null"))
        + QStringLiteral(" lang=") + codeOrNull(canonicalLanguage(platform)) + QStringLiteral(" country=")
        + codeOrNull(canonicalCountry(platform));
}

void DVMoneyFormatter::resetForTest()
{
    DECIMAL_SEP.reset();
    GROUP_SEP.reset();
}
