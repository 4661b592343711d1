#include "common/money/decimal.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

namespace {

// Start-up separators, and the user switch and currency sign under the test's control.
class AmountText : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        DVMoneyFormatter::resetForTest();
        DVMoneyFormatter::initFromNative();
    }
    void TearDown() override
    {
        QLocale::setDefault(_saved);
        DVMoneyFormatter::resetForTest();
    }

    static void setThousands(bool on) { SessionContext::instance().setThousandsEnabled(on); }
    // The common sign is the base currency's (CNY, "¥") in multi-currency mode.
    static void showSign(bool on) { SessionContext::instance().setMultiCurrency(on); }

private:
    QLocale _saved;
};

TEST_F(AmountText, SignPrefixFromBillTypeAndAmount)
{
    struct Case {
        std::optional<double> amount;
        int billType;
        const char *currencySign;
        int decimals;
        bool keepInt;
        std::optional<bool> withThousands;
        const char *text;
    } cases[] = {
        { 12.3, -1, "", 2, false, {}, "12.30" },
        { 12.3, 0, "", 2, false, {}, "-12.30" },
        { 12.3, 10, "", 2, false, {}, "-12.30" },
        { 12.3, 1, "", 2, false, {}, "+12.30" },
        { 12.3, 11, "", 2, false, {}, "+12.30" },
        { 12.3, 2, "", 2, false, {}, "12.30" },
        { -12.3, 1, "", 2, false, {}, "-12.30" }, // a negative amount shows "-" whatever the type
        { -12.3, -1, "", 2, false, {}, "-12.30" },
        { 0.0, 1, "", 2, false, {}, "0.00" },
        { 0.004, 0, "", 2, false, {}, "0.00" }, // shows as zero: no sign
        { -0.004, 1, "", 2, false, {}, "0.00" },
        { -0.0, -1, "", 2, false, {}, "0.00" },
        { Decimal::sub(1, 1.001), 0, "", 2, false, {}, "0.00" }, // negative zero from arithmetic
        { std::nullopt, -1, "", 2, false, {}, "0.00" },
        { std::nullopt, 0, "", 2, false, {}, "0.00" },
        { -12.3, -1, "¥", 2, false, {}, "-¥12.30" }, // sign before the currency sign
        { 12.3, 1, "$", 2, false, {}, "+$12.30" },
        { 0.001, -1, "¥", 2, false, {}, "¥0.00" },
        { 7.0, -1, "", 2, true, {}, "7" },
        { 7.25, -1, "", 2, true, {}, "7.25" },
        { 2.675, -1, "", 2, false, {}, "2.67" },
        { 0.125, -1, "", 2, false, {}, "0.13" },
        { 12.3456, -1, "", 3, false, {}, "12.346" },
        { 12.3456, -1, "", 0, false, {}, "12" },
        { 1234567.891, -1, "", 2, false, true, "1,234,567.89" },
        { -1234567.891, 1, "", 2, false, true, "-1,234,567.89" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatMoney(c.amount, c.billType, QString::fromUtf8(c.currencySign), c.decimals, c.keepInt,
                      c.withThousands)
                      .toStdString(),
            c.text)
            << (c.amount ? *c.amount : -999) << " type " << c.billType;
}

// A list shows each row's amount and a total summed from the stored values;
// the shown digits must be those values, so the rows add up to the total.
TEST_F(AmountText, ShownDigitsAreTheStoredAndSummedValue)
{
    const double amounts[] = { 2.335, -2.335, 0.125, 1.005, 1.115, 0.045, 1234567.895, 9999999999.995 };
    for (const double amount : amounts) {
        const double stored = Decimal::forceDigital(amount);
        const QString shown = formatMoney(amount);
        EXPECT_EQ(shown, formatMoney(stored)) << amount;
        EXPECT_EQ(string2Double(shown), stored) << amount;
    }
    const double stored = Decimal::forceDigital(2.335);
    const double total = Decimal::addM({ stored, stored, stored });
    EXPECT_EQ(formatMoney(2.335), "2.33");
    EXPECT_EQ(formatMoney(total), "6.99");
}

TEST_F(AmountText, ThousandsFollowTheUserSwitchUnlessGiven)
{
    EXPECT_EQ(formatMoney(1234.5), "1234.50");
    setThousands(true);
    EXPECT_EQ(formatMoney(1234.5), "1,234.50");
    EXPECT_EQ(formatMoney(1234.5, -1, {}, 2, false, false), "1234.50");
    setThousands(false);
    EXPECT_EQ(formatMoney(1234.5, -1, {}, 2, false, true), "1,234.50");
}

TEST(AmountTextDefaults, ASignedOutSessionHasNoThousandsAndNoSign)
{
    EXPECT_EQ(formatMoney(1234.5), "1234.50");
    EXPECT_EQ(formatChartValue(-12.5), "-12.5");
}

TEST_F(AmountText, ChartValues)
{
    showSign(true);
    struct Case {
        double value;
        int decimals;
        bool withSign;
        const char *text;
    } cases[] = {
        { 1500, 1, false, "1.5K" },
        { 1500, 1, true, "¥1.5K" },
        { -2500000, 1, true, "-¥2.5M" },
        { -2500000, 1, false, "-2.5M" },
        // The threshold is tested before the value is cut to one decimal.
        { 999.96, 1, false, "1000.0" },
        { 999999.96, 1, false, "1000.0K" },
        { 1000, 1, false, "1.0K" },
        { 1000000, 2, false, "1.00M" },
        { -999.4, 1, true, "-¥999.4" },
        { 12.345, 2, false, "12.35" },
        { -0.04, 1, true, "¥0.0" }, // shows as zero: no sign
        { 0, 1, false, "0.0" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatChartValue(c.value, c.decimals, c.withSign).toStdString(), c.text) << c.value;
}

TEST_F(AmountText, ChartValuesFollowTheThousandsSwitch)
{
    setThousands(true);
    EXPECT_EQ(formatChartValue(999.96, 1, false), "1,000.0");
    EXPECT_EQ(formatChartValue(1234567890, 1, false), "1,234.6M");
}

TEST(FormatDouble, TwoDecimalsHalvesAwayFromZero)
{
    struct Case {
        double value, expected;
    } cases[] = {
        { 0.125, 0.13 },
        { -0.125, -0.13 },
        { 2.675, 2.68 }, // 2.675 * 100 is exactly 267.5 in doubles (the fixed-decimals rule gives 2.67)
        { 33.3333, 33.33 },
        { 12.0, 12.0 },
        { 99.995, 100.0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDouble(c.value), c.expected) << c.value;
}

} // namespace
