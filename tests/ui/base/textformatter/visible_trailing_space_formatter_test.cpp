/*
 * Checks that spaces at the end of a line turn into no-break spaces, that normalize turns them
 * back, and that an edit keeps its selection.
 */
#include "ui/base/textformatter/visible_trailing_space_formatter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
const QString nb = QString(QChar(0x00A0));
}

TEST(VisibleTrailingSpaceFormatter, SpacesEndingALineBecomeNoBreakSpaces)
{
    struct Case {
        QString in;
        QString out;
    };
    // A line ends at \n, at \r\n or at the end of the text. Leading and inner spaces stay
    // ordinary, and a no-break space left inside a line goes back to an ordinary one.
    const std::vector<Case> cases = {
        { "", "" },
        { "abc", "abc" },
        { "a b", "a b" },
        { "a  ", "a" + nb + nb },
        { "a \nb", "a" + nb + "\nb" },
        { "a \r\nb ", "a" + nb + "\r\nb" + nb },
        { "a" + nb + "b", "a b" },
        { "  a", "  a" },
        { "   ", nb + nb + nb },
        { "a" + nb + " \n", "a" + nb + nb + "\n" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VisibleTrailingSpaceFormatter::apply(c.in), c.out) << c.in.toStdString();
        // Compared with the normalized input, not the input itself, because some inputs already
        // hold no-break spaces.
        EXPECT_EQ(VisibleTrailingSpaceFormatter::normalize(VisibleTrailingSpaceFormatter::apply(c.in)),
            VisibleTrailingSpaceFormatter::normalize(c.in))
            << "normalize gives back ordinary spaces";
        EXPECT_FALSE(VisibleTrailingSpaceFormatter::normalize(c.out).contains(nb));
    }
}

TEST(VisibleTrailingSpaceFormatter, AnEditKeepsItsSelection)
{
    VisibleTrailingSpaceFormatter f;
    const TextEditValue unchanged { "ab", 1, 2 };
    EXPECT_EQ(f.formatEditUpdate({}, unchanged), unchanged);
    // One character replaces one character, so the offsets 3, 3 still fit the new text.
    const TextEditValue typed { "ab ", 3, 3 };
    EXPECT_EQ(f.formatEditUpdate({ "ab", 2, 2 }, typed), (TextEditValue { "ab" + nb, 3, 3 }));
}
