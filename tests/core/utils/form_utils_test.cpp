#include "utils/form_utils.h"

#include "generated/l10n/s/alert.h"
#include "generated/l10n/s/bill.h"
#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

namespace {
class FormUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DVMoneyFormatter::resetForTest();
        DVMoneyFormatter::initFromNative();
    }
    void TearDown() override { DVMoneyFormatter::resetForTest(); }
};
} // namespace

TEST_F(FormUtilsTest, MoneyAmounts)
{
    const QString noMoney = S::alert_no_money();
    const QString tooLarge = S::bill_money_too_large();
    struct Case {
        const char *text;
        bool allowZero;
        std::optional<QString> message;
    };
    const Case cases[] = {
        { "", false, noMoney },
        { "   ", true, noMoney },
        { "0", false, noMoney },
        { "0", true, std::nullopt },
        { "0.004", false, noMoney },
        { "-1", true, noMoney },
        { "abc", false, noMoney },
        { "12.5", false, std::nullopt },
        { " 8 ", false, std::nullopt },
        { "9999999999", false, std::nullopt },
        { "10000000000", false, tooLarge },
        { "9999999999.01", false, tooLarge },
        { "1,234.5", false, std::nullopt },
        { "NaN", true, noMoney },
        { "Infinity", false, noMoney },
        { "1e400", false, noMoney },
        { "1e99", false, tooLarge },
        // Only a real zero passes where zero is allowed; text that is no number does not.
        { "abc", true, noMoney },
        { "1.2.3", true, noMoney },
        { "0.00", true, std::nullopt },
        { "-0", true, std::nullopt },
        { "0.004", true, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(validateMoneyAmount(QString::fromLatin1(c.text), c.allowZero), c.message)
            << '"' << c.text << "\" allowZero=" << c.allowZero;
}

TEST_F(FormUtilsTest, TextInputs)
{
    const QString empty = QStringLiteral("empty"), tooLong = QStringLiteral("long");
    struct Case {
        QString value;
        std::optional<QString> emptyMessage;
        std::optional<QString> message;
    };
    const Case cases[] = {
        { QString(), empty, empty }, { QStringLiteral("   "), empty, empty },
        { QStringLiteral("   "), std::nullopt, std::nullopt }, { QString(), std::nullopt, std::nullopt },
        { QStringLiteral("abcd"), empty, std::nullopt }, { QStringLiteral(" abcd "), empty, std::nullopt },
        { QStringLiteral("abcde"), empty, tooLong }, { QStringLiteral("银行卡名"), empty, std::nullopt },
        { QStringLiteral("😀😀😀"), empty, tooLong }, // six UTF-16 units
    };
    for (const Case &c : cases)
        EXPECT_EQ(validateInput(c.value, c.emptyMessage, tooLong, 4), c.message) << c.value.toStdString();
}
