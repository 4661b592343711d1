/*
 * Checks that a template is split in order into plain text and $[name] placeholders: an empty $[]
 * or an unclosed $[a stays text, and a placeholder ends at the first ], so $[k]] leaves one ] to
 * the text.
 */
#include "core/utils/rich_text_template.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(RichTextTemplate, SplitsTextAndPlaceholders)
{
    using P = RichTextPart;
    struct Case {
        QString templ;
        std::vector<P> parts;
    };
    const std::vector<Case> cases = {
        { "Mail $[mail] now", { P { false, "Mail " }, P { true, "mail" }, P { false, " now" } } },
        { "$[a]$[b]", { P { true, "a" }, P { true, "b" } } },
        { "cost $[] here", { P { false, "cost $[] here" } } },
        { "$[a", { P { false, "$[a" } } },
        { "", {} },
        { "x $[k]] y", { P { false, "x " }, P { true, "k" }, P { false, "] y" } } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseRichTextTemplate(c.templ), c.parts) << c.templ.toStdString();
}
