/*
 * Checks the chain of formatters that a money field gets and the length limit on its own. The
 * chain comes from static state in DVMoneyFormatter, so the test resets and initialises it before
 * asking for formatters. An edit then passes through the precision rule first and the length rule
 * second.
 */
#include "ui/base/textformatter/length_limiting_text_input_formatter.h"
#include "ui/base/textformatter/precision_limit_formatter.h"
#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

namespace {
TextEditValue typed(const QString &text)
{
    return TextEditValue::withCaretAtEnd(text);
}

// Runs an edit through the formatters in order, as a field does.
QString edit(const std::vector<std::shared_ptr<TextInputFormatter>> &formatters, const QString &oldText,
    const QString &newText)
{
    // Each formatter is given the same old text but the value its predecessor returned, so a
    // refusal by the first reaches the second as the old text.
    TextEditValue value = typed(newText);
    for (const auto &f : formatters)
        value = f->formatEditUpdate(typed(oldText), value);
    return value.text;
}
} // namespace

TEST(MoneyInputFormatters, PrecisionThenLength)
{
    DVMoneyFormatter::resetForTest();
    DVMoneyFormatter::initFromNative();
    const auto money = DVMoneyFormatter::getInputFormatterForMoney();
    ASSERT_EQ(money.size(), 2u);
    // The cast proves the order: the precision rule has to come first in the list.
    const auto *precision = dynamic_cast<const PrecisionLimitFormatter *>(money[0].get());
    ASSERT_NE(precision, nullptr);
    EXPECT_EQ(precision->decimal(), 2);
    EXPECT_EQ(edit(money, QStringLiteral("1.2"), QStringLiteral("1.234")), QStringLiteral("1.2"));
    // Ten digits, the separator and two decimals make exactly 13 characters, which fit. The minus
    // sign below makes 14, so the last decimal is cut.
    EXPECT_EQ(edit(money, QStringLiteral("123456789"), QStringLiteral("1234567890.12")),
        QStringLiteral("1234567890.12"));
    EXPECT_EQ(edit(money, QStringLiteral("-123456789"), QStringLiteral("-1234567890.12")),
        QStringLiteral("-1234567890.1"))
        << "13 characters at most";

    const auto rate = DVMoneyFormatter::getInputFormatterForMoney(8, 20);
    EXPECT_EQ(
        edit(rate, QStringLiteral("0.1234567"), QStringLiteral("0.12345678")), QStringLiteral("0.12345678"));
    // Nine decimals against a limit of eight: the edit is refused whole and the old text returns.
    EXPECT_EQ(edit(rate, QStringLiteral("0.12345678"), QStringLiteral("0.123456789")),
        QStringLiteral("0.12345678"));
    DVMoneyFormatter::resetForTest();
}

TEST(LengthLimitingTextInputFormatter, CutsOrRefusesLongEdits)
{
    const LengthLimitingTextInputFormatter f(3);
    EXPECT_EQ(f.formatEditUpdate(typed("ab"), typed("abc")), typed("abc"));
    EXPECT_EQ(f.formatEditUpdate(typed("ab"), typed("abcdef")), typed("abc")) << "a paste is cut";
    EXPECT_EQ(f.formatEditUpdate(typed("abc"), typed("abcd")), typed("abc")) << "a full field stays";
    // Each of these characters takes two UTF-16 units, so a limit of 3 keeps six units here.
    EXPECT_EQ(f.formatEditUpdate(typed(""), typed(QStringLiteral("😀😀😀😀"))).text, QStringLiteral("😀😀😀"))
        << "a character outside the basic plane counts once and is never split";
}
