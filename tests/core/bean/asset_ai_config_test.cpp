/*
 * Checks how AssetAiConfig is read from and written to JSON, and which input it refuses.
 */
#include "bean/asset_ai_config.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetAiConfig, ReadWrite)
{
    // The id is above 2^53, so a detour through a double would change its last digits. The 1.0 is
    // read as an integer and written as 1.
    const AssetAiConfig c = AssetAiConfig::fromJson(
        Json::parse(R"({"userid":"u","assetid":1734567890123456789,"skip_ai":1.0})"));
    EXPECT_EQ(c.assetid, 1734567890123456789LL);
    EXPECT_EQ(c.skipAi, 1);
    EXPECT_EQ(c.toJson().dump(), R"({"userid":"u","assetid":1734567890123456789,"skip_ai":1})");
    EXPECT_EQ(
        AssetAiConfig::fromJson(Json::parse(R"({"userid":"u","assetid":7.9,"skip_ai":null})")).skipAi, 0);
    EXPECT_EQ(AssetAiConfig::fromJson(Json::parse(R"({"userid":"u","assetid":7.9})")).assetid, 7);
}

TEST(AssetAiConfig, RequiredKeys)
{
    try {
        AssetAiConfig::fromJson(Json::parse(R"({"skip_ai":1})"));
        FAIL() << "no error";
    } catch (const MissingKeysError &e) {
        // One error names both missing keys.
        EXPECT_EQ(e.keys(), QStringList({ "userid", "assetid" }));
    }
    EXPECT_THROW(AssetAiConfig::fromJson(Json::parse(R"({"userid":5,"assetid":1})")), JsonFormatError);
}

} // namespace
