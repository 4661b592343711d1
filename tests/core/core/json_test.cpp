/*
 * Checks that JSON and double text keep what is needed to restore a value: key order, the integer
 * or float kind and every digit, with text that is not JSON giving a discarded result.
 */
#include "common/json/json.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DoubleToText, PrintsAsTheRuntimeDoes)
{
    const std::pair<double, const char *> cases[] = {
        { 100.0, "100.0" },
        { 2.8, "2.8" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { -12.5, "-12.5" },
        { 0.0, "0.0" },
        { -0.0, "-0.0" },
        { 1e20, "100000000000000000000.0" },
        { 1e21, "1e+21" },
        { 1.5e-7, "1.5e-7" },
        { 0.000001, "0.000001" },
        { 123456.789, "123456.789" },
        { std::numeric_limits<double>::infinity(), "Infinity" },
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(doubleToText(value).toStdString(), text);
}

TEST(Json, KeepsKeyOrderIntegersAndFloats)
{
    // The id lies above 2^53, so a detour through double would change its last digits. A map
    // sorted by key would put "a" before "z".
    const Json j = parseJsonOrDiscarded(QByteArray(R"({"z":1,"a":3.0,"id":1734567890123456789})"));
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(dumpJson(j), QByteArray(R"({"z":1,"a":3.0,"id":1734567890123456789})"));
    EXPECT_TRUE(j["a"].is_number_float());
    EXPECT_EQ(j["id"].get<qint64>(), 1734567890123456789LL);
}

TEST(Json, NotJsonIsDiscarded)
{
    EXPECT_TRUE(parseJsonOrDiscarded(QByteArray("<html>")).is_discarded());
    EXPECT_TRUE(parseJsonOrDiscarded(QString()).is_discarded());
}

} // namespace
