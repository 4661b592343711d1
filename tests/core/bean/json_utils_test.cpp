/*
 * Pins down the shared JSON helpers that the record readers build on: turning text or maps into
 * maps, writing nested records, and reading numbers, lists, required keys and links. Most tests
 * are tables of inputs, because the helpers differ in what they forgive. Depending on the helper,
 * a bad value gives a fallback, an empty list, no value or a JsonFormatError.
 */
#include "common/json/json_field.h"
#include "common/records/i_bean.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The smallest record that convert_to_json can write, giving {"a":1}.
struct Nested : IBean {
    Json toJson() const override { return { { "a", 1 } }; }
};

TEST(StringToMap, NullShapesGiveNull)
{
    // An empty list counts as no map, both as a value and as text.
    for (const Json &v : { Json(nullptr), Json("null"), Json::array(), Json("[]") })
        EXPECT_TRUE(string_to_map(v).is_null()) << v.dump();
}

TEST(StringToMap, TextAndMapGiveTheSameMap)
{
    const Json map = j(R"({"b":2,"a":1})");
    EXPECT_EQ(string_to_map(Json(map.dump())), map);
    EXPECT_EQ(string_to_map(map), map);
    // Comparing the maps need not notice a changed order, so the first key is checked as well.
    EXPECT_EQ(string_to_map(map).begin().key(), "b"); // key order kept
}

TEST(StringToMap, OtherShapesThrow)
{
    // Json("[1]") is a string holding a list and j("[1]") the list itself. Both throw, since the
    // leniency for lists ends with the empty one.
    for (const Json &v : { Json("not json"), Json("[1]"), j("[1]"), Json(3), Json("5") })
        EXPECT_THROW(string_to_map(v), JsonFormatError) << v.dump();
}

TEST(ConvertToJson, MissingRecordIsNullOrTheTextNull)
{
    EXPECT_TRUE(convert_to_json(nullptr, false).is_null());
    EXPECT_EQ(convert_to_json(nullptr, true), Json("null"));
    // The text null written for a missing record reads back as null, so the two helpers undo each
    // other.
    EXPECT_TRUE(string_to_map(convert_to_json(nullptr, true)).is_null());
    Nested n;
    EXPECT_EQ(convert_to_json(&n, false), j(R"({"a":1})"));
    EXPECT_EQ(convert_to_json(&n, true), Json(R"({"a":1})"));
    EXPECT_EQ(convert_to_json(std::optional<Nested>(), true), Json("null"));
}

TEST(ParseAsInt, Table)
{
    // 99 is the fallback and marks what could not be read. Numbers are cut towards zero, so -12.9
    // gives -12, but the text "12.5" is refused. Text beyond 64 bits falls back too and does not
    // wrap around.
    const std::pair<Json, qint64> cases[] = {
        { Json(12), 12 },
        { Json("12"), 12 },
        { Json(" -7 "), -7 },
        { Json("+5"), 5 },
        { Json("0x1F"), 31 },
        { Json("-0x10"), -16 },
        { Json(12.9), 12 },
        { Json(-12.9), -12 },
        { Json("1734567890123456789"), 1734567890123456789LL },
        { j("1734567890123456789"), 1734567890123456789LL },
        { Json("abc"), 99 },
        { Json("12.5"), 99 },
        { Json(""), 99 },
        { Json("99999999999999999999"), 99 },
        { Json(nullptr), 99 },
        { Json(true), 99 },
        { j("[1]"), 99 },
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(parseAsInt(value, 99), expected) << value.dump();
    EXPECT_EQ(parseAsInt(Json("x")), 0);
}

TEST(ParseAsDouble, Table)
{
    // 7.0 marks the fallback. Hex text is refused here although parseAsInt takes it, and infinity
    // must be spelled out, so "inf" is not enough.
    const std::pair<Json, double> cases[] = {
        { Json(1.5), 1.5 },
        { Json("1.5"), 1.5 },
        { Json(3), 3.0 },
        { Json(" 2e3 "), 2000.0 },
        { Json(".5"), 0.5 },
        { Json("5."), 5.0 },
        { Json("-Infinity"), -INFINITY },
        { Json("abc"), 7.0 },
        { Json("0x10"), 7.0 },
        { Json("inf"), 7.0 },
        { Json(nullptr), 7.0 },
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(parseAsDouble(value, 7.0), expected) << value.dump();
    // NaN is unequal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(parseAsDouble(Json("NaN"))));
    // Stricter than parseAsInt, which gives its fallback for true.
    EXPECT_THROW(parseAsDouble(Json(true)), JsonFormatError);
    EXPECT_THROW(parseAsDouble(j("{}")), JsonFormatError);
}

TEST(ParseJsonImages, Shapes)
{
    // A missing key gives no value, while a null or a plain number gives an empty list, so callers
    // can tell absent from empty.
    EXPECT_FALSE(parseJsonImages(j(R"({"x":1})")).has_value());
    EXPECT_EQ(parseJsonImages(j(R"({"images":null})")), QStringList());
    EXPECT_EQ(parseJsonImages(j(R"({"images":"null"})")), QStringList());
    EXPECT_EQ(parseJsonImages(j(R"({"images":5})")), QStringList());
    EXPECT_EQ(parseJsonImages(j(R"({"images":"[\"k1\",null,\"k2\"]"})")), QStringList({ "k1", "k2" }));
    EXPECT_EQ(parseJsonImages(j(R"({"images":["k1"]})")), QStringList({ "k1" }));
    EXPECT_THROW(parseJsonImages(j(R"({"images":"{bad"})")), JsonFormatError);
    // Text that parses to something other than a list throws, as does a number inside a list,
    // whereas a null entry is skipped.
    EXPECT_THROW(parseJsonImages(j(R"({"images":"{}"})")), JsonFormatError);
    EXPECT_THROW(parseJsonImages(j(R"({"images":[1]})")), JsonFormatError);
}

TEST(ParseJsonTags, KeepsTextsSkipsOthers)
{
    // Unlike images, a number among the tags is skipped and does not throw.
    EXPECT_EQ(parseJsonTags(j(R"({"tags":["a",1,null,"b"]})")), QStringList({ "a", "b" }));
    EXPECT_FALSE(parseJsonTags(j(R"({"tags":"a"})")).has_value());
    EXPECT_FALSE(parseJsonTags(j(R"({})")).has_value());
}

TEST(RequireKeys, NamesEveryMissingKey)
{
    try {
        requireKeys(j(R"({"id":1})"), "Bill", { "id", "money", "time" });
        FAIL() << "no error";
    } catch (const MissingKeysError &e) {
        // One error names all the missing keys in the order they were asked for, so a bad record
        // needs just one look.
        EXPECT_EQ(e.keys(), QStringList({ "money", "time" }));
        EXPECT_NE(std::string(e.what()).find("Bill"), std::string::npos);
    }
    EXPECT_NO_THROW(requireKeys(j(R"({"id":1})"), "Bill", { "id" }));
}

TEST(ParseLink, MissingOrNullIsMinusOne)
{
    // -1 stands for no link, whether the key is missing or null.
    EXPECT_EQ(parseLink(j(R"({})"), "bookid"), -1);
    EXPECT_EQ(parseLink(j(R"({"bookid":null})"), "bookid"), -1);
    EXPECT_EQ(parseLink(j(R"({"bookid":"42"})"), "bookid"), 42);
}

} // namespace
