#pragma once

#include <QString>

// A field's text with its selection, as an input formatter sees one edit:
// it gets the old and the proposed value and returns the value the field
// takes (the old one to reject the edit).
struct TextEditValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;

    static TextEditValue withCaretAtEnd(const QString &text)
    {
        return { text, int(text.size()), int(text.size()) };
    }
    bool operator==(const TextEditValue &) const = default;
};
