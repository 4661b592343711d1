/*
 * Checks that a null document, an absent key and a null value each read as a count of 0, and that
 * the text "3" is read as the number 3.
 */
#include "bean/asset_delete_check.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetDeleteCheck, Counts)
{
    const std::tuple<const char *, int, int> cases[] = {
        { "null", 0, 0 },
        { R"({"installcount":2})", 2, 0 },
        { R"({"installcount":null,"repeatcount":"3"})", 0, 3 },
        { R"({"installcount":1,"repeatcount":4})", 1, 4 },
    };
    for (const auto &[text, installs, repeats] : cases) {
        const AssetDeleteCheck c = AssetDeleteCheck::fromJson(Json::parse(text));
        EXPECT_EQ(c.installcount, installs) << text;
        EXPECT_EQ(c.repeatcount, repeats) << text;
    }
}

} // namespace
