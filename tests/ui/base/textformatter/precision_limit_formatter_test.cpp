/*
 * Runs single edits through the precision rule and sorts them by what comes back: the new value,
 * the old value or a rewritten one. The first test walks a table for two decimals and the default
 * separator. The second changes the separator and the decimal limit, and also calls
 * ensureSeparator directly, the check on the digits behind the separator.
 */
#include "ui/base/textformatter/precision_limit_formatter.h"

#include <gtest/gtest.h>

namespace {
enum class Outcome { Accepted, Rejected, Replaced };

// `replacement` is read for Replaced alone; the other outcomes compare with the old or the new
// value and leave it null.
struct Case {
    const char *oldText;
    const char *newText;
    Outcome outcome;
    const char *replacement = nullptr;
};
} // namespace

TEST(PrecisionLimitFormatter, AcceptsOrRejectsEditsOfAMoneyField)
{
    const PrecisionLimitFormatter f(2);
    // The whole part holds at most ten digits, and a minus sign is not counted: -1234567890 is
    // full just as 1234567890 is. Decimals come on top, so 1234567890.12 still passes. A lone
    // separator becomes "0.", but one in front of digits, as in ".1", is refused.
    const Case cases[] = {
        { "", ".", Outcome::Replaced, "0." },
        { "", "-", Outcome::Accepted },
        { "-", "-.5", Outcome::Rejected },
        { "0", "00", Outcome::Rejected },
        { "00", "001", Outcome::Rejected },
        { "", "0", Outcome::Accepted },
        { "0", "01", Outcome::Accepted },
        { "1.2", "1.2.3", Outcome::Rejected },
        { "1.2", "1.23", Outcome::Accepted },
        { "1.23", "1.234", Outcome::Rejected },
        { "1234567890", "12345678901", Outcome::Rejected },
        { "1234567890.1", "1234567890.12", Outcome::Accepted },
        { "-1234567890", "-12345678901", Outcome::Rejected },
        { "-12", "-12.5", Outcome::Accepted },
        { "5", "", Outcome::Replaced, "" },
        { "-", "", Outcome::Replaced, "" },
        // Nothing but digits and the separator: such texts read as no amount
        // or as one beyond any field's maximum.
        { "", "abc", Outcome::Rejected },
        { "", "Infinity", Outcome::Rejected },
        { "", "-Infinity", Outcome::Rejected },
        { "", "NaN", Outcome::Rejected },
        { "", "1e99", Outcome::Rejected },
        { "", "1e400", Outcome::Rejected },
        { "1", "1E5", Outcome::Rejected },
        { "", "9999999999.99", Outcome::Accepted },
        { "", "١٢", Outcome::Rejected },
        { "", " 12", Outcome::Rejected },
        { "1", ".1", Outcome::Rejected },
    };
    for (const Case &c : cases) {
        const TextEditValue oldValue = TextEditValue::withCaretAtEnd(QString::fromUtf8(c.oldText));
        // The selection is set to 1 by hand, while the old value and the replacements have the
        // caret at the end. For an emptied field 1 lies beyond the text, and the expected result
        // has the caret back at 0.
        const TextEditValue newValue { QString::fromUtf8(c.newText), 1, 1 };
        const TextEditValue got = f.formatEditUpdate(oldValue, newValue);
        SCOPED_TRACE(std::string(c.oldText) + " -> " + c.newText);
        switch (c.outcome) {
        case Outcome::Accepted:
            EXPECT_EQ(got, newValue);
            break;
        case Outcome::Rejected:
            EXPECT_EQ(got, oldValue);
            break;
        case Outcome::Replaced:
            EXPECT_EQ(got, TextEditValue::withCaretAtEnd(QString::fromUtf8(c.replacement)));
            break;
        }
    }
}

TEST(PrecisionLimitFormatter, UsesTheGivenSeparatorAndFractionLimit)
{
    // With three decimals allowed, "1,234" is at the limit and "1,2345" is one over.
    const PrecisionLimitFormatter comma(3, QStringLiteral(","));
    EXPECT_EQ(comma.formatEditUpdate({}, TextEditValue::withCaretAtEnd(QStringLiteral(","))).text,
        QStringLiteral("0,"));
    EXPECT_TRUE(comma.ensureSeparator(QStringLiteral("1,234"), QStringLiteral(",")));
    EXPECT_FALSE(comma.ensureSeparator(QStringLiteral("1,2345"), QStringLiteral(",")));
    // With "," as separator a dot is just another character.
    EXPECT_TRUE(comma.ensureSeparator(QStringLiteral("1.2.3"), QStringLiteral(",")));

    // The limit counts the digits behind the separator, not the separator itself, so "3." passes
    // even with no decimals allowed.
    const PrecisionLimitFormatter whole(0);
    EXPECT_FALSE(whole.ensureSeparator(QStringLiteral("3.1"), QStringLiteral(".")));
    EXPECT_TRUE(whole.ensureSeparator(QStringLiteral("3."), QStringLiteral(".")));
}
