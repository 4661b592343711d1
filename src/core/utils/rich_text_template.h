#pragma once

#include <QString>

#include <vector>

// One piece of a rich-text template: literal text, or the key of a
// placeholder written "$[key]" (a key has at least one character and no "]").
struct RichTextPart {
    bool placeholder = false;
    QString text; // the literal text, or the placeholder's key
    bool operator==(const RichTextPart &) const = default;
};

// The template split left to right; empty literal pieces are left out.
std::vector<RichTextPart> parseRichTextTemplate(const QString &templateText);
