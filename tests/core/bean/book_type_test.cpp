/*
 * Checks that a book type survives reading and writing, and that its type number decides whether
 * there is one at all.
 */
#include "bean/book_type.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(BookType, RoundTripAndReaderRules)
{
    const Json map
        = Json::parse(R"({"type":3,"name":"旅行","desc":null,"icon":"book/trip.png","range":"5"})");
    const auto t = BookType::fromJson(map);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->toJson().dump(), map.dump());

    // Without "type" there is no book type, whatever else the map holds.
    EXPECT_FALSE(BookType::fromJson(Json::parse(R"({"name":"旅行","icon":"x"})")));
    EXPECT_FALSE(BookType::fromJson(Json(nullptr)));
    EXPECT_THROW(BookType::fromJson(Json::parse(R"({"type":"3"})")), JsonFormatError);
    // Zero is a present type, not a missing one, and unset fields are written as explicit nulls.
    EXPECT_EQ(BookType::fromJson(Json::parse(R"({"type":0})"))->toJson().dump(),
        R"({"type":0,"name":null,"desc":null,"icon":null,"range":null})");
}

} // namespace
