/*
 * Walks the placeholder matches from left to right, adding the literal text before each one, then
 * its key, and the remaining tail last.
 */
#include "core/utils/rich_text_template.h"

#include <QRegularExpression>

std::vector<RichTextPart> parseRichTextTemplate(const QString &templateText)
{
    static const QRegularExpression pattern(QStringLiteral("\\$\\[([^\\]]+)\\]"));
    std::vector<RichTextPart> parts;
    qsizetype at = 0;
    auto it = pattern.globalMatch(templateText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // For "a$[b]c" the match spans 1 to 5, giving literal a, key b and tail c.
        if (m.capturedStart() > at)
            parts.push_back({ false, templateText.mid(at, m.capturedStart() - at) });
        parts.push_back({ true, m.captured(1) });
        at = m.capturedEnd();
    }
    if (at < templateText.size())
        parts.push_back({ false, templateText.mid(at) });
    return parts;
}
