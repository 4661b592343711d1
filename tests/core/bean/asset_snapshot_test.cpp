/*
 * Checks the JSON form of an account snapshot: the five keys written, and how the reader treats
 * incomplete or mistyped maps. Some gaps give no snapshot, others throw, and the tests pin down
 * which is which.
 */
#include "bean/asset_snapshot.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetSnapshot, WritesFiveKeysAndReadsThemBack)
{
    AssetSnapshot s;
    s.dataid = QStringLiteral("173456789012345678920240331");
    s.userid = QStringLiteral("u1");
    s.assetid = 1734567890123456789LL;
    s.time = 1711839600;
    s.value = -250.0;
    s.asset = Asset(QStringLiteral("u1")); // never written
    const Json map = s.toJson();
    EXPECT_EQ(map.dump(),
        R"({"dataid":"173456789012345678920240331","userid":"u1","assetid":1734567890123456789,)"
        R"("time":1711839600,"value":-250.0})");
    // Goes through text, so the 19-digit id is also shown to survive printing and parsing.
    const auto back = AssetSnapshot::fromJson(Json::parse(map.dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), map);
    EXPECT_FALSE(back->asset);
}

TEST(AssetSnapshot, ReaderRules)
{
    struct Case {
        const char *map;
        bool read;
    };
    // A missing time or assetid gives an empty result without an error. An extra asset key does no
    // harm.
    const Case none[] = {
        { R"({"dataid":"a","userid":"u","assetid":1,"value":1})", false },
        { R"({"dataid":"a","userid":"u","time":1,"value":1})", false },
        { R"({"dataid":"a","userid":"u","assetid":1,"time":1,"value":1,"asset":{}})", true },
        { R"({"dataid":"a","userid":"u","assetid":1,"time":1,"value":3})", true },
    };
    for (const Case &c : none)
        EXPECT_EQ(AssetSnapshot::fromJson(j(c.map)).has_value(), c.read) << c.map;
    EXPECT_FALSE(AssetSnapshot::fromJson(Json(nullptr)));

    // Values are not converted: the text "1" is refused as a number and 5 as a text. A missing
    // userid throws too, unlike a missing time.
    const char *wrong[] = {
        R"({"dataid":5,"userid":"u","assetid":1,"time":1,"value":1})",
        R"({"dataid":"a","userid":"u","assetid":"1","time":1,"value":1})",
        R"({"dataid":"a","userid":"u","assetid":1,"time":1,"value":"1"})",
        R"({"dataid":"a","assetid":1,"time":1,"value":1})",
    };
    for (const char *map : wrong)
        EXPECT_THROW(AssetSnapshot::fromJson(j(map)), JsonFormatError) << map;
}

} // namespace
