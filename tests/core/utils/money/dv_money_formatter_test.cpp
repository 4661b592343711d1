#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Fixes the separators from a given default formatting locale, as start-up does,
// and puts the process back afterwards.
class SeparatorsFrom {
public:
    explicit SeparatorsFrom(const QLocale &locale)
    {
        QLocale::setDefault(locale);
        DVMoneyFormatter::resetForTest();
        DVMoneyFormatter::initFromNative(locale);
    }
    ~SeparatorsFrom()
    {
        QLocale::setDefault(_saved);
        DVMoneyFormatter::resetForTest();
    }

private:
    QLocale _saved;
};

const QLocale enUS(QLocale::English, QLocale::UnitedStates);
const QLocale deDE(QLocale::German, QLocale::Germany);

struct FormatCase {
    double amount;
    bool keepInt;
    bool withThousands;
    int decimals;
    const char *text;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.amount << " keepInt=" << c.keepInt << " thousands=" << c.withThousands
        << " decimals=" << c.decimals;
}

class Format : public ::testing::TestWithParam<FormatCase> { };

TEST_P(Format, WritesEnglishDigitsWithTheStartUpSeparators)
{
    SeparatorsFrom en(enUS);
    const auto &c = GetParam();
    EXPECT_EQ(
        DVMoneyFormatter::format(c.amount, c.keepInt, c.withThousands, c.decimals).toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Format,
    ::testing::Values(FormatCase { 1234.5, false, true, 2, "1,234.50" },
        FormatCase { 1234.5, false, false, 2, "1234.50" },
        FormatCase { 1234567.891, false, true, 2, "1,234,567.89" },
        FormatCase { 123456.0, false, true, 2, "123,456.00" }, FormatCase { 12, true, false, 2, "12" },
        FormatCase { 12.5, true, false, 2, "12.50" }, // keepInt only drops the fraction of whole amounts
        FormatCase { 7.0, true, true, 2, "7" }, FormatCase { 2.675, false, false, 2, "2.67" },
        FormatCase { 0.125, false, false, 2, "0.13" },
        // Digits by the fixed-decimals rule of stored amounts: the exact binary
        // value decides, so a three-decimal text just below its half rounds down,
        // and only exact ties go away from zero.
        FormatCase { 0.015, false, false, 2, "0.01" }, FormatCase { 1.005, false, false, 2, "1.00" },
        FormatCase { 2.335, false, false, 2, "2.33" }, FormatCase { -2.335, false, false, 2, "-2.33" },
        FormatCase { 1.115, false, false, 2, "1.11" }, FormatCase { 0.045, false, false, 2, "0.04" },
        FormatCase { 12345678.125, false, true, 2, "12,345,678.13" },
        FormatCase { 1234567.895, false, true, 2, "1,234,567.90" },
        FormatCase { 9999999999.995, false, true, 2, "10,000,000,000.00" },
        FormatCase { 1e21, false, true, 2, "1,000,000,000,000,000,000,000.00" },
        // The rounded fraction reaching the power of ten carries into the integer digits.
        FormatCase { 9.999, false, false, 2, "10.00" }, FormatCase { 999.999, false, true, 2, "1,000.00" },
        FormatCase { 999.96, false, false, 1, "1000.0" },
        FormatCase { 2.5, false, false, 0, "3" }, // rounded even without fraction digits
        FormatCase { -2.5, false, false, 0, "-3" }, FormatCase { 12.3456, false, false, 0, "12" },
        FormatCase { 0.000001, false, false, 8, "0.00000100" },
        // The sign comes from the amount itself, even when only zeros show.
        FormatCase { -12.3, false, false, 2, "-12.30" }, FormatCase { -1234.5, false, true, 2, "-1,234.50" },
        FormatCase { -0.001, false, false, 2, "-0.00" }, FormatCase { -0.0, false, false, 2, "-0.00" },
        FormatCase { -7.0, true, false, 2, "-7" }, FormatCase { 0.0, false, false, 2, "0.00" }));

TEST(FormatSeparators, BeforeStartUpStandInsAreUsed)
{
    DVMoneyFormatter::resetForTest();
    EXPECT_EQ(DVMoneyFormatter::format(1234.5, false, true), "1,234.50");
    EXPECT_EQ(DVMoneyFormatter::getEmptyMoneyHint(), "0.00");
}

TEST(FormatSeparators, CommaDecimalLocaleSwapsWithoutCrossTalk)
{
    SeparatorsFrom de(deDE);
    ASSERT_EQ(DVMoneyFormatter::decimalSeparator(), QString(","));
    ASSERT_EQ(DVMoneyFormatter::groupSeparator(), QString("."));
    // A naive replace of "," by "." and then "." by "," would give 1,234,50.
    EXPECT_EQ(DVMoneyFormatter::format(1234.5, false, true), "1.234,50");
    EXPECT_EQ(DVMoneyFormatter::format(1234.5, false, false), "1234,50");
    EXPECT_EQ(DVMoneyFormatter::getEmptyMoneyHint(), "0,00");
    EXPECT_DOUBLE_EQ(DVMoneyFormatter::string2Double("1.234,567"), 1234.57);
}

TEST(FormatSeparators, FixedOnceForTheLifeOfTheProcess)
{
    SeparatorsFrom en(enUS);
    // Choosing another interface language later changes nothing.
    QLocale::setDefault(deDE);
    DVMoneyFormatter::initFromNative(deDE);
    EXPECT_EQ(DVMoneyFormatter::decimalSeparator(), QString("."));
    EXPECT_EQ(DVMoneyFormatter::groupSeparator(), QString(","));
    EXPECT_EQ(DVMoneyFormatter::getEmptyMoneyHint(), "0.00");
}

struct ParseCase {
    const char *text;
    double defValue;
    int fractionDigits;
    double expected;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << "\" def=" << c.defValue << " digits=" << c.fractionDigits;
}

class String2Double : public ::testing::TestWithParam<ParseCase> { };

TEST_P(String2Double, ParsesTypedMoney)
{
    SeparatorsFrom en(enUS);
    const auto &c = GetParam();
    const double v = DVMoneyFormatter::string2Double(QString::fromUtf8(c.text), c.defValue, c.fractionDigits);
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(v)) << v;
    else
        EXPECT_EQ(v, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, String2Double,
    ::testing::Values(ParseCase { "", 5, 2, 0.0 }, // empty is zero, whatever the default
        ParseCase { "abc", 5, 2, 5.0 }, ParseCase { "1,234.567", 0, 2, 1234.57 },
        ParseCase { "12,5", 0, 2, 125.0 }, // the comma groups, it is no decimal point
        ParseCase { " 8 ", 0, 2, 8.0 }, ParseCase { "   ", 4, 2, 4.0 },
        ParseCase { "1.23456", 0, -1, 1.23456 }, ParseCase { "1.23456", 0, 3, 1.235 },
        ParseCase { "0.015", 0, 2, 0.01 }, // the fixed-decimals rule, not the display rule
        ParseCase { "0.125", 0, 2, 0.13 }, ParseCase { "2.675", 0, 2, 2.67 }, ParseCase { ".5", 0, 2, 0.5 },
        ParseCase { "5.", 0, 2, 5.0 }, ParseCase { "-3.2", 0, 2, -3.2 }, ParseCase { "+3.2", 0, 2, 3.2 },
        ParseCase { "1e3", 0, 2, 1000.0 }, ParseCase { "2.5E-1", 0, -1, 0.25 },
        // A value that is not finite is no amount: the default, as for any non-number.
        ParseCase { "1e400", 3, 2, 3.0 }, ParseCase { "-1e400", 3, -1, 3.0 },
        ParseCase { "Infinity", 3, 2, 3.0 }, ParseCase { "-Infinity", 3, 2, 3.0 },
        ParseCase { "NaN", 3, -1, 3.0 }, ParseCase { "Infinity", std::nan(""), 2, std::nan("") },
        ParseCase { "1e99", 0, -1, 1e99 }, ParseCase { "1.2.3", 7, 2, 7.0 }, ParseCase { "0x10", 3, 2, 3.0 },
        ParseCase { "12abc", 3, 2, 3.0 }, ParseCase { ".", 3, 2, 3.0 }, ParseCase { "e5", 3, 2, 3.0 },
        ParseCase { "inf", 3, 2, 3.0 }));

TEST(String2DoubleBeforeStartUp, GivesTheDefaultValue)
{
    DVMoneyFormatter::resetForTest();
    EXPECT_EQ(DVMoneyFormatter::string2Double("12.5", 9), 9.0);
    EXPECT_EQ(DVMoneyFormatter::string2Double("", 9), 0.0);
    EXPECT_EQ(DVMoneyFormatter::_parseCompat("12.5", 9), 9.0);
}

TEST(LocalCode, CanonicalCodeOfThePlatformLocale)
{
    struct Case {
        QLocale locale;
        std::optional<QString> code;
    } cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), QString("en_US") },
        { QLocale(QLocale::Chinese, QLocale::China), QString("zh_CN") },
        { QLocale(QLocale::Chinese, QLocale::Taiwan), QString("zh_TW") },
        { QLocale("iw_IL"), QString("he_IL") }, // deprecated subtags replaced
        { QLocale("no_NO"), QString("nb_NO") },
        { QLocale::c(), std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DVMoneyFormatter::getLocalCode(c.locale), c.code) << c.locale.name().toStdString();
}

TEST(LocalCode, FallsBackToTheLanguageThenToNone)
{
    EXPECT_EQ(DVMoneyFormatter::pickLocalCode("de", "CN"), QString("de"));
    EXPECT_EQ(DVMoneyFormatter::pickLocalCode("en", "CN"), QString("en"));
    EXPECT_EQ(DVMoneyFormatter::pickLocalCode("de", "AT"), QString("de_AT"));
    EXPECT_EQ(DVMoneyFormatter::pickLocalCode("xx", "YY"), std::nullopt);
    EXPECT_EQ(DVMoneyFormatter::pickLocalCode("", "US"), std::nullopt);
}

TEST(DebugInfo, OneLineWithNullForMissingValues)
{
    {
        SeparatorsFrom en(enUS);
        EXPECT_EQ(DVMoneyFormatter::debugInfo(QLocale(QLocale::Chinese, QLocale::China)).toStdString(),
            "DECIMAL_SEP=. GROUP_SEP=, code=zh_CN lang=zh country=CN");
    }
    DVMoneyFormatter::resetForTest();
    EXPECT_EQ(DVMoneyFormatter::debugInfo(QLocale::c()).toStdString(),
        "DECIMAL_SEP=null GROUP_SEP=null code=null lang=null country=null");
}

} // namespace
