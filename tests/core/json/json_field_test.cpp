/*
 * Drives the typed field readers and the depth guards with small JSON snippets. The integer tests
 * are tables: each row becomes a one-key object, is read at one leniency, and must give a value,
 * give nothing or throw. Later tests take nesting to its limit along two routes, as text that is
 * refused while parsing and as values built in memory that the readers must refuse by themselves.
 * The in-memory builders work in place through a pointer to the innermost value, because copying
 * such a value would recurse once per level.
 */
#include "common/json/json_field.h"

#include "common/records/category.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// None stands for an empty optional, which callers get for an absent value, and also for an
// unusable one under Tolerant.
enum class Outcome { Value, None, Throws };

// One row serves every integer width, so expected is held as qint64. It is compared only when
// outcome is Value; the other rows leave it at 0.
struct IntCase {
    const char *field; // the JSON text of the value under "v"
    Leniency how;
    Outcome outcome;
    qint64 expected = 0;
};

// Gives failure labels a readable leniency. With no default branch, a compiler that checks enum
// switches can point here when a leniency is added.
const char *name(Leniency how)
{
    switch (how) {
    case Leniency::Strict:
        return "Strict";
    case Leniency::FloatToInt:
        return "FloatToInt";
    case Leniency::NumberText:
        return "NumberText";
    case Leniency::Tolerant:
        return "Tolerant";
    }
    return "?";
}

// The field is pasted in unquoted, so a row that means a JSON text must bring its own quotes:
// "\"12.5\"" becomes {"v":"12.5"}, while "12.5" becomes {"v":12.5}.
Json mapOf(const char *field)
{
    return Json::parse(std::string(R"({"v":)") + field + "}");
}

// T picks the integer width under test, so the same literal can be a value for qint64 and a
// refusal for int. The label joins the field and the leniency, since many rows share one of the
// two.
template<typename T> void check(const IntCase &c)
{
    const Json map = mapOf(c.field);
    const std::string label = std::string(c.field) + " " + name(c.how);
    switch (c.outcome) {
    case Outcome::Value: {
        const auto v = optInt<T>(map, "v", "Rec", c.how);
        // Stops before the dereference below when nothing was read. It leaves only this call, so
        // the remaining rows of the table still run.
        ASSERT_TRUE(v.has_value()) << label;
        EXPECT_EQ(qint64(*v), c.expected) << label;
        break;
    }
    case Outcome::None:
        EXPECT_EQ(optInt<T>(map, "v", "Rec", c.how), std::nullopt) << label;
        break;
    case Outcome::Throws:
        EXPECT_THROW(optInt<T>(map, "v", "Rec", c.how), JsonFieldError) << label;
        break;
    }
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Taken from numeric_limits because -9223372036854775808 cannot be written as a plain literal: the
// minus is applied to a number that is already too large for qint64.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

TEST(JsonFieldInt, EdgeValuesOfA64BitField)
{
    using L = Leniency;
    using O = Outcome;
    // Tolerant rows never throw: what the other leniencies refuse comes back as None.
    // 9223372036854775808.0 is exactly 2^63, and kMax converted to double rounds up to that same
    // number, so a range check written as "not above double(kMax)" would wrongly let it through.
    // Cutting goes toward zero, so -12.9 gives -12 and not -13.
    const IntCase cases[] = {
        // A 19-digit id is exact: never through a double, never wrapped.
        { "1734567890123456789", L::Strict, O::Value, 1734567890123456789LL },
        { "\"1734567890123456789\"", L::NumberText, O::Value, 1734567890123456789LL },
        { "9223372036854775807", L::Strict, O::Value, kMax },
        { "-9223372036854775808", L::Strict, O::Value, kMin },
        // INT64_MAX + 1 does not fit and is refused, not wrapped negative.
        { "9223372036854775808", L::Strict, O::Throws },
        { "9223372036854775808", L::Tolerant, O::None },
        { "\"9223372036854775808\"", L::NumberText, O::Throws },
        { "\"-9223372036854775808\"", L::NumberText, O::Value, kMin },
        { "18446744073709551615", L::Tolerant, O::None },
        // Floats asked as integers: range-checked first, then cut.
        { "1e300", L::Strict, O::Throws },
        { "1e300", L::FloatToInt, O::Throws },
        { "1e300", L::Tolerant, O::None },
        { "-1e300", L::Tolerant, O::None },
        { "9223372036854775808.0", L::FloatToInt, O::Throws },
        { "12.9", L::Strict, O::Throws },
        { "12.9", L::FloatToInt, O::Value, 12 },
        { "-12.9", L::Tolerant, O::Value, -12 },
        // Texts.
        { "\"0x1F\"", L::Strict, O::Throws },
        { "\"0x1F\"", L::NumberText, O::Value, 31 },
        { "\"0x1F\"", L::Tolerant, O::Value, 31 },
        { "\" 12 \"", L::Strict, O::Throws },
        { "\" 12 \"", L::NumberText, O::Value, 12 },
        { "\" 12 \"", L::Tolerant, O::Value, 12 },
        { "\"12.5\"", L::NumberText, O::Throws },
        { "\"12.5\"", L::Tolerant, O::None },
        { "\"abc\"", L::Tolerant, O::None },
        { "\"\"", L::NumberText, O::Throws },
        // Null is "absent" at every leniency.
        { "null", L::Strict, O::None },
        { "null", L::Tolerant, O::None },
        // Wrong kinds.
        { "true", L::Strict, O::Throws },
        { "true", L::NumberText, O::Throws },
        { "true", L::Tolerant, O::None },
        { "[1]", L::FloatToInt, O::Throws },
        { "{}", L::Tolerant, O::None },
    };
    for (const IntCase &c : cases)
        check<qint64>(c);
}

// The rows sit on both sides of the 32-bit limits: 2147483647 is read and 2147483648 is refused.
// 3e9 is a whole number, but FloatToInt only permits dropping a fraction, not leaving the range.
TEST(JsonFieldInt, ValuesOutsideANarrowFieldAreRefusedNotCut)
{
    using L = Leniency;
    using O = Outcome;
    // 4294967496 is 2^32 + 200: cut to 32 bits it would read as 200.
    const IntCase cases[] = {
        { "4294967496", L::Strict, O::Throws },
        { "4294967496", L::Tolerant, O::None },
        { "\"4294967496\"", L::NumberText, O::Throws },
        { "2147483647", L::Strict, O::Value, 2147483647 },
        { "-2147483648", L::Strict, O::Value, -2147483648LL },
        { "2147483648", L::Strict, O::Throws },
        { "3e9", L::FloatToInt, O::Throws },
        { "200", L::Strict, O::Value, 200 },
    };
    for (const IntCase &c : cases)
        check<int>(c);
}

// A key holding null and a key that is not there count as the same thing: the optional reader
// returns nothing for either, and the required reader throws MissingKeysError for both.
TEST(JsonFieldInt, AbsentKeyAndRequiredReaders)
{
    const Json map = Json::parse(R"({"a":null,"b":7})");
    EXPECT_EQ(optInt(map, "missing", "Rec"), std::nullopt);
    EXPECT_EQ(reqInt(map, "b", "Rec"), 7);
    EXPECT_THROW(reqInt(map, "a", "Rec"), MissingKeysError);
    EXPECT_THROW(reqInt(map, "missing", "Rec"), MissingKeysError);
    // A container that is not an object has no keys, so the optional reader answers "absent"
    // instead of throwing.
    EXPECT_EQ(optInt(Json::array(), "b", "Rec"), std::nullopt);
}

TEST(JsonFieldErrors, NameTheRecordAndTheKey)
{
    // Caught by hand because EXPECT_THROW would check the type but not the record, the key and the
    // message.
    try {
        optInt(Json::parse(R"({"cateid":"x"})"), "cateid", "Bill");
        // Without this the test would pass silently if the read stopped throwing.
        FAIL() << "no error";
    } catch (const JsonFieldError &e) {
        EXPECT_EQ(e.record(), "Bill");
        EXPECT_EQ(e.key(), "cateid");
        EXPECT_NE(std::string(e.what()).find("Bill.cateid"), std::string::npos);
    }
}

// An integer is accepted as a double at the default leniency, but a number written as text needs
// NumberText. For texts the conversion runs the other way: only Tolerant turns the number 3 into
// "3".
TEST(JsonFieldOther, DoubleTextAndBoolKinds)
{
    const Json map = Json::parse(R"({"d":1e300,"i":3,"t":"1.5","n":null,"s":"x","b":true,"f":2.5})");
    EXPECT_EQ(optDouble(map, "d", "Rec"), 1e300);
    EXPECT_EQ(optDouble(map, "i", "Rec"), 3.0);
    EXPECT_THROW(optDouble(map, "t", "Rec"), JsonFieldError);
    EXPECT_EQ(optDouble(map, "t", "Rec", Leniency::NumberText), 1.5);
    EXPECT_EQ(optDouble(map, "s", "Rec", Leniency::Tolerant), std::nullopt);
    EXPECT_EQ(optDouble(map, "n", "Rec"), std::nullopt);
    EXPECT_EQ(optText(map, "s", "Rec"), QStringLiteral("x"));
    EXPECT_THROW(optText(map, "i", "Rec"), JsonFieldError);
    EXPECT_EQ(optText(map, "i", "Rec", Leniency::Tolerant), QStringLiteral("3"));
    EXPECT_EQ(optText(map, "f", "Rec", Leniency::Tolerant), QStringLiteral("2.5"));
    EXPECT_EQ(optBool(map, "b", "Rec"), true);
    EXPECT_THROW(optBool(map, "i", "Rec"), JsonFieldError);
}

// nested(3) gives "[[[]]]", so depth counts the arrays, the empty innermost one included.
std::string nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

TEST(JsonParseDepth, DeepTextIsRefusedAtTheBoundary)
{
    EXPECT_FALSE(parseJsonOrDiscarded(QByteArray::fromStdString(nested(kMaxJsonDepth))).is_discarded());
    EXPECT_TRUE(parseJsonOrDiscarded(QByteArray::fromStdString(nested(kMaxJsonDepth + 1))).is_discarded());
    // A reply or a stored extra nested 30,000 levels deep: refused, not built.
    std::string deepObject;
    // Two rounds would give {"a":{"a": and the line after the loop adds the innermost 1 and one
    // closing brace per round.
    for (int i = 0; i < 30000; ++i)
        deepObject += R"({"a":)";
    deepObject += "1" + std::string(30000, '}');
    EXPECT_TRUE(parseJsonOrDiscarded(QByteArray::fromStdString(deepObject)).is_discarded());
    // Json(deepObject) is a JSON string holding the text, not a parsed value, so string_to_map has
    // to parse it. It reports the refusal by throwing, where parseJsonOrDiscarded returns a
    // discarded value.
    EXPECT_THROW(string_to_map(Json(deepObject)), JsonFormatError);
    // Brackets inside texts are not nesting.
    const std::string inText = R"({"a":")" + std::string(1000, '[') + R"(\""})";
    // The text ends with an escaped quote before the real one. A scan that took \" for the end of
    // the string would misjudge where the text stops.
    EXPECT_TRUE(parseJsonOrDiscarded(QByteArray::fromStdString(inText)).is_object());
}

// Values built in memory, not parsed: the readers walk them without
// recursion and refuse them before a copy or a write recurses once per level.
Json nestedValue(int depth, const char *key)
{
    // The root counts as the first level, so the loop runs depth - 1 times: depth 1 gives {} and
    // depth 2 with key "a" gives {"a":{}}.
    Json root = Json::object();
    Json *at = &root;
    for (int i = 1; i < depth; ++i) {
        Json child = Json::object();
        // Categories need an id and a type on every level and keep children in an array. Depth 2
        // gives id 0 with a sublist holding id 1, so each category level adds two levels of JSON
        // nesting.
        if (std::string(key) == "sublist") {
            child["id"] = i;
            child["type"] = 0;
            (*at)["id"] = i - 1;
            (*at)["type"] = 0;
            (*at)[key] = Json::array({ std::move(child) });
            // Taken from the tree after the move, since child itself is left empty. The array is
            // not added to again, so the pointer stays good.
            at = &(*at)[key][0];
        } else {
            (*at)[key] = std::move(child);
            at = &(*at)[key];
        }
    }
    // Returning the local by name moves or elides it; a copy would recurse through every level.
    return root;
}

TEST(JsonValueDepth, DeepValuesInMemoryAreRefusedByTheReaders)
{
    EXPECT_FALSE(jsonNestsDeeperThan(nestedValue(kMaxJsonDepth, "a")));
    EXPECT_TRUE(jsonNestsDeeperThan(nestedValue(kMaxJsonDepth + 1, "a")));
    EXPECT_FALSE(jsonNestsDeeperThan(Json(5)));
    EXPECT_FALSE(jsonNestsDeeperThan(Json::array({ 1, Json::array({ 2 }) }), 2));
    // The empty object counts as a level of its own, making three against a limit of 2. Scalars
    // beside it, like the 1, add none.
    EXPECT_TRUE(jsonNestsDeeperThan(Json::array({ 1, Json::array({ Json::object() }) }), 2));

    const Json deep = nestedValue(200000, "a");
    EXPECT_TRUE(jsonNestsDeeperThan(deep));
    EXPECT_THROW(string_to_map(deep), JsonFormatError);
    EXPECT_TRUE(string_to_map(nestedValue(kMaxJsonDepth, "a")).is_object());

    // A category tree two levels deep reads; one nested 200,000 levels is refused.
    const auto two = Category::fromJson(nestedValue(2, "sublist"));
    ASSERT_TRUE(two.has_value());
    ASSERT_TRUE(two->subList.has_value());
    EXPECT_EQ(two->subList->size(), 1);
    EXPECT_THROW(Category::fromJson(nestedValue(200000, "sublist")), JsonFormatError);
}

} // namespace

#include "core/network/parser/sync_result_pull.h"

namespace {
// An array holding an array, `depth` levels down, built in place (a copy of
// it would recurse as deep).
void nestInto(Json &slot, int depth)
{
    // Depth counts the arrays below the slot's own: depth 1 gives [[]], so depth 100000 makes
    // 100001 arrays in all.
    slot = Json::array();
    Json *inner = &slot;
    for (int i = 0; i < depth; ++i) {
        inner->push_back(Json::array());
        inner = &inner->back();
    }
}
} // namespace

// A value nested a hundred thousand levels deep is described in an error,
// never written out: reading it fails with a short text instead of running
// out of stack.
TEST(JsonFieldErrors, DeeplyNestedValuesAreDescribedNotDumped)
{
    Json bill = Json::object();
    nestInto(bill["remark"], 100000);
    try {
        JsonField::text(bill["remark"], Leniency::Strict, "remark", "Bill");
        // Records the failure without leaving the test, so the checks after the catch still run.
        ADD_FAILURE() << "a nested remark was read as a text";
    } catch (const JsonFieldError &e) {
        const QString message = QString::fromUtf8(e.what());
        // Only the outermost array is described, and it holds a single item however deep that item
        // goes.
        EXPECT_TRUE(message.contains(QStringLiteral("an array of 1 items"))) << e.what();
        EXPECT_LT(message.size(), 200);
    }
    // A text made of whatever the field holds (an imported bill's remark).
    EXPECT_THROW(jsonString(bill, "remark"), JsonFormatError);
    EXPECT_THROW(parseAsDouble(bill["remark"], 0), JsonFormatError);

    // The nested key last: an object that grows copies what it holds.
    std::optional<Json> page = Json::object();
    (*page)["changes"] = Json::array();
    (*page)["bookid"] = 1;
    (*page)["pageoffset"] = 0;
    (*page)["hasmore"] = 0;
    (*page)["count"] = 0;
    nestInto((*page)["deletes"], 1);
    // The line before made deletes [[]]; this replaces its one element, so the depth sits inside
    // an entry of the list.
    nestInto((*page)["deletes"][0], 100000);
    EXPECT_THROW(SyncResultPull::fromJson(page), JsonFormatError);
}
