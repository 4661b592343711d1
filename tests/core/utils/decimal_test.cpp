#include "common/money/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

namespace {

struct FixedCase {
    double value;
    int digits;
    const char *text;
};

void PrintTo(const FixedCase &c, std::ostream *os)
{
    *os << c.value << " to " << c.digits;
}

class ToFixedText : public ::testing::TestWithParam<FixedCase> { };

TEST_P(ToFixedText, MatchesTheEcmaScriptRule)
{
    const auto &c = GetParam();
    EXPECT_EQ(toFixedText(c.value, c.digits).toStdString(), c.text) << c.value;
}

INSTANTIATE_TEST_SUITE_P(Cases, ToFixedText,
    ::testing::Values(FixedCase { 2.675, 2, "2.67" }, // exact value lies below the tie
        FixedCase { 0.125, 2, "0.13" }, // exact tie goes away from zero (printf gives 0.12)
        FixedCase { -0.125, 2, "-0.13" }, FixedCase { 0.375, 2, "0.38" },
        FixedCase { 2.5, 0, "3" }, // printf gives 2
        FixedCase { -2.5, 0, "-3" }, FixedCase { 1.005, 2, "1.00" },
        FixedCase { 1.45, 1, "1.4" }, // 1.45 is below the tie in binary
        FixedCase { -0.001, 2, "-0.00" }, FixedCase { 0.0, 2, "0.00" },
        FixedCase { 1.0 / 3.0, 8, "0.33333333" }, FixedCase { 123456789.125, 2, "123456789.13" },
        FixedCase { 1e21, 2, "1e+21" },
        // ties where one unit in the last place is more than a hundredth
        FixedCase { 70368744177664.125, 2, "70368744177664.13" }, // 2^46 + 1/8
        FixedCase { -140737488355328.375, 2, "-140737488355328.38" }, // -(2^47 + 3/8)
        FixedCase { 562949953421311.875, 2, "562949953421311.88" }, // 2^49 - 1/8
        FixedCase { 2251799813685248.5, 0, "2251799813685249" }, // 2^51 + 1/2
        FixedCase { 9.5, 0, "10" }, FixedCase { -9.5, 0, "-10" }, FixedCase { 0.5, 0, "1" },
        FixedCase { 99.875, 2, "99.88" }, FixedCase { 9.875, 2, "9.88" }, FixedCase { 0.9375, 3, "0.938" }));

TEST(FixedN, NegativeZeroSurvives)
{
    const double v = fixedN(-0.001, 2);
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(std::signbit(v));
}

// Values of whole cents come back without their text being made: they must
// be exactly what reading their text gives, next to values just off a cent,
// sums that miss one, ties and the largest magnitudes of that shortcut.
TEST(FixedN, AgreesWithItsTextAtTwoDecimals)
{
    const auto viaText = [](double v) {
        const std::string text = toFixedText(v, 2).toStdString();
        double read = std::nan("");
        std::from_chars(text.data(), text.data() + text.size(), read);
        return read;
    };
    std::vector<double> values = { 0.0, 0.1 + 0.2, 1.005, 2.675, -2.675, 0.015, 1e13 - 0.01, 9999999999999.99,
        -9999999999999.99, 1e13, 1e13 + 0.01, 70368744177663.99, 0.004, -0.004, 1e-300 };
    for (qint64 c = -100000; c <= 100000; c += 7)
        values.push_back(double(c) / 100);
    for (qint64 c = 1; c < 4'000'000'000'000'000; c = c * 3 + 1) {
        const double v = double(c) / 100;
        values.insert(values.end(), { v, -v, std::nextafter(v, 0.0), std::nextafter(v, 1e300), v + 0.005 });
    }
    for (int i = 0; i < 2000; ++i)
        values.push_back(values[size_t(i) % 200] + values[size_t(i * 7) % 300]);
    // Amounts that are not whole cents, and values on both sides of a
    // quarter and three quarters of a cent, where the shortcut stops, and
    // of the exact ties at odd eighths.
    for (int i = 0; i < 3000; ++i)
        values.push_back((i % 9973) * 0.37 + 0.01 + i * 0.0011);
    for (double m : { 1.0, 1e3, 1e6, 1e9, 1e12, 9.99e12 }) {
        for (double off : { 0.0025, 0.0075, 0.00249999, 0.00250001, 0.00749999, 0.00750001, 0.005 }) {
            const double v = std::floor(m) + 0.37 + off;
            values.insert(values.end(),
                { v, -v, std::nextafter(v, 0.0), std::nextafter(v, 1e300), std::floor(m) + 0.625 });
        }
    }
    for (double v : values) {
        const double got = fixedN(v, 2), want = viaText(v);
        EXPECT_TRUE(got == want && std::signbit(got) == std::signbit(want))
            << std::setprecision(17) << v << ": " << got << ", text " << want;
    }
}

TEST(FixedN, NonFiniteValuesPassThrough)
{
    EXPECT_TRUE(std::isinf(fixedN(std::numeric_limits<double>::infinity(), 2)));
    EXPECT_TRUE(std::isnan(fixedN(std::nan(""), 2)));
    EXPECT_EQ(toFixedText(std::nan(""), 2), "NaN");
    EXPECT_EQ(toFixedText(-std::numeric_limits<double>::infinity(), 2), "-Infinity");
}

TEST(Decimal, Operations)
{
    EXPECT_EQ(Decimal::add(0.1, 0.2), 0.3);
    EXPECT_EQ(Decimal::add(0.004, 0.004), 0.01);
    EXPECT_EQ(Decimal::sub(0.3, 0.1), 0.2);
    EXPECT_EQ(Decimal::multiple(19.99, 3), 59.97);
    EXPECT_EQ(Decimal::div(1, 3), 0.33);
    EXPECT_EQ(Decimal::div(1, 3, 8), 0.33333333);
    EXPECT_TRUE(std::isinf(Decimal::div(1, 0)));
    EXPECT_EQ(Decimal::forceDigital(2.675), 2.67);
}

TEST(Decimal, SubOfNearlyEqualGivesNegativeZero)
{
    const double v = Decimal::sub(1, 1.001);
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(std::signbit(v));
}

TEST(Decimal, AddMCutsAfterEveryAddition)
{
    EXPECT_EQ(Decimal::addM({ 0.004, 0.004 }), 0.0);
    EXPECT_EQ(Decimal::addM({}), 0.0);
    EXPECT_EQ(Decimal::addM({ 0.1, 0.2, 0.3 }), 0.6);
    // 0.005 rounds up to 0.01, but 0.01 + 0.005 lies just below 0.015.
    EXPECT_EQ(Decimal::addM(std::vector<double> { 0.005, 0.005 }), 0.01);
}

} // namespace

namespace {

// Qt takes the C library's locale from the environment; with a comma as the
// decimal point there, printf and strtod would write and read "2,67".
TEST(FixedN, IndependentOfTheCNumericLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    for (const char *name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8" }) {
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const QString text = toFixedText(1234.125, 2);
    const double cut = fixedN(2.675, 2);
    const double sum = Decimal::add(0.1, 0.2);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1234.13");
    EXPECT_EQ(cut, 2.67);
    EXPECT_EQ(sum, 0.3);
}

} // namespace
