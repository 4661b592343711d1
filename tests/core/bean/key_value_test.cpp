/*
 * Checks that a key/value row keeps its value as plain text, even when that text is itself JSON,
 * and that a null value is written back as null.
 */
#include "bean/key_value.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyValue, ReadAndWrite)
{
    const auto row = KeyValue::fromJson(Json::parse(R"({"key":"book_covers","value":"[\"a.png\"]"})"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->key, QStringLiteral("book_covers"));
    EXPECT_EQ(row->value, QStringLiteral("[\"a.png\"]"));
    EXPECT_EQ(row->toJson().dump(), R"({"key":"book_covers","value":"[\"a.png\"]"})");

    const auto noValue = KeyValue::fromJson(Json::parse(R"({"key":"k","value":null})"));
    ASSERT_TRUE(noValue);
    EXPECT_FALSE(noValue->value);
    EXPECT_EQ(noValue->toJson().dump(), R"({"key":"k","value":null})");

    // A missing key gives no row, but a key of the wrong kind throws.
    EXPECT_FALSE(KeyValue::fromJson(Json::parse(R"({"value":"v"})")));
    EXPECT_FALSE(KeyValue::fromJson(Json(nullptr)));
    EXPECT_THROW(KeyValue::fromJson(Json::parse(R"({"key":1})")), JsonFormatError);
}

} // namespace
