#pragma once

#include "ui/base/textformatter/text_edit_value.h"

// Decides the value a text field takes on each edit.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditValue formatEditUpdate(
        const TextEditValue &oldValue, const TextEditValue &newValue) const = 0;
};
