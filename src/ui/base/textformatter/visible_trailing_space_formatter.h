#pragma once

#include "ui/base/textformatter/text_input_formatter.h"

// Keeps spaces at the end of a line visible: a run of spaces that ends the
// text or a line becomes no-break spaces (U+00A0); spaces inside a line stay
// ordinary. The length never changes, so the selection is kept. Screens call
// `normalize` on the text before they validate and save it.
class VisibleTrailingSpaceFormatter : public TextInputFormatter {
public:
    TextEditValue formatEditUpdate(
        const TextEditValue &oldValue, const TextEditValue &newValue) const override;

    static QString apply(const QString &text);
    static QString normalize(const QString &text);
};
