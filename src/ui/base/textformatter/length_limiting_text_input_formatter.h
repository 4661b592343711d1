#pragma once

#include "ui/base/textformatter/text_input_formatter.h"

// Keeps a field's text to at most maxLength characters: a longer edit is
// cut to that length, or refused when the field was already full.
class LengthLimitingTextInputFormatter : public TextInputFormatter {
public:
    explicit LengthLimitingTextInputFormatter(int maxLength)
        : _maxLength(maxLength)
    {
    }

    TextEditValue formatEditUpdate(
        const TextEditValue &oldValue, const TextEditValue &newValue) const override;
    int maxLength() const { return _maxLength; }

private:
    int _maxLength;
};
