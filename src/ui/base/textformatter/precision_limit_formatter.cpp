/*
 * Passes a proposed amount through a chain of checks and answers with the old value at the first
 * that fails. A lone minus sign or separator is dealt with first, since the later checks would
 * refuse or misread it.
 */
#include "ui/base/textformatter/precision_limit_formatter.h"

PrecisionLimitFormatter::PrecisionLimitFormatter(int decimal, QString separator, int maxIntegerDigits)
    : _decimal(decimal)
    , _separator(std::move(separator))
    , _maxIntegerDigits(maxIntegerDigits)
{
}

// True when there is no separator, or just one with at most `_decimal` characters after it. With
// `_decimal` 2, "12.345" has its separator at 2, leaving 6 - 3 = 3 characters, so it fails; "12."
// leaves 0 and passes.
bool PrecisionLimitFormatter::ensureSeparator(const QString &text, const QString &separator) const
{
    const int first = int(text.indexOf(separator));
    if (first < 0)
        return true;
    if (text.indexOf(separator, first + separator.size()) >= 0)
        return false;
    return text.size() - (first + separator.size()) <= _decimal;
}

TextEditValue PrecisionLimitFormatter::formatEditUpdate(
    const TextEditValue &oldValue, const TextEditValue &newValue) const
{
    const QString &t = newValue.text;
    if (t == QLatin1String("-"))
        return newValue;
    if (t == _separator)
        return TextEditValue::withCaretAtEnd(QStringLiteral("0") + _separator);

    // The sign is dropped for the checks only, so it does not use up an integer digit; the value
    // returned still has it.
    const QString u = t.startsWith(QLatin1Char('-')) ? t.mid(1) : t;
    if (u.isEmpty())
        return TextEditValue::withCaretAtEnd(QString());
    if (!ensureSeparator(u, _separator))
        return oldValue;
    if (u.startsWith(_separator))
        return oldValue;
    // "00" and "007" are refused, while "0", "0.5" and "05" pass.
    if (u.startsWith(QLatin1String("00")))
        return oldValue;
    // Only digits and the separator: a pasted "1e99", "Infinity" or "NaN"
    // would read as a number no field may hold.
    const QString digitsOnly = QString(u).remove(_separator);
    for (QChar ch : digitsOnly)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return oldValue;

    const int sep = int(u.indexOf(_separator));
    const QString integerPart = sep < 0 ? u : u.left(sep);
    if (integerPart.size() > _maxIntegerDigits)
        return oldValue;
    return newValue;
}
