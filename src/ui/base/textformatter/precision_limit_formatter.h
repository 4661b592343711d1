#pragma once

#include "ui/base/textformatter/text_input_formatter.h"

// Input formatter of money fields: at most `decimal` fraction digits and
// at most `maxIntegerDigits` integer digits. It does not restrict which
// characters are typed; parsing deals with anything else.
class PrecisionLimitFormatter : public TextInputFormatter {
public:
    explicit PrecisionLimitFormatter(
        int decimal, QString separator = QStringLiteral("."), int maxIntegerDigits = 10);

    TextEditValue formatEditUpdate(
        const TextEditValue &oldValue, const TextEditValue &newValue) const override;
    bool ensureSeparator(const QString &text, const QString &separator) const;

    int decimal() const { return _decimal; }

private:
    int _decimal;
    QString _separator;
    int _maxIntegerDigits;
};
