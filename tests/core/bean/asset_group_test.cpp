/*
 * Checks the two forms a group is read from: the server calls the id groupid, a database row calls
 * it id. The writer uses the row's key, so its output goes back in through fromDB. Id, name and
 * userid must be present.
 */
#include "bean/asset_group.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetGroup, ServerAndRowForms)
{
    const AssetGroup server = AssetGroup::fromJson(j(R"({"groupid":"g-9","name":"Daily","userid":"u1"})"));
    EXPECT_EQ(server.id, "g-9");
    // An absent sort becomes 500, and so does a null one below.
    EXPECT_EQ(server.sort, 500);
    EXPECT_EQ(server.toJson().dump(), R"({"id":"g-9","name":"Daily","sort":500,"userid":"u1"})");
    const AssetGroup row = AssetGroup::fromDB(server.toJson());
    EXPECT_EQ(row.toJson(), server.toJson());
    EXPECT_EQ(AssetGroup::fromJson(j(R"({"groupid":"g","name":"n","userid":"u","sort":null})")).sort, 500);
    EXPECT_EQ(AssetGroup::fromDB(j(R"({"id":"g","name":"n","userid":"u","sort":3})")).sort, 3);
}

TEST(AssetGroup, RequiredTexts)
{
    const char *bad[] = {
        R"({"name":"n","userid":"u"})",
        R"({"groupid":null,"name":"n","userid":"u"})",
        R"({"groupid":7,"name":"n","userid":"u"})",
        R"({"groupid":"g","userid":"u"})",
        R"({"groupid":"g","name":"n"})",
    };
    for (const char *map : bad)
        EXPECT_THROW(AssetGroup::fromJson(j(map)), JsonFormatError) << map;
    // The row reader does not accept groupid in place of id.
    EXPECT_THROW(AssetGroup::fromDB(j(R"({"groupid":"g","name":"n","userid":"u"})")), JsonFormatError);
}

} // namespace
