/*
 * Checks how account kinds, the wrappers that carry them and the sections built from them are read
 * from JSON and written back. The tests follow one path: a kind is parsed alone, then inside a
 * wrapper, and finally a flat list of wrappers is folded into titled groups. A wrapper without a
 * kind acts as a title, which ties the wrapper tests to the grouping test.
 */
#include "bean/asset_type.h"
#include "support/json_text.h"

#include "common/json/json_field.h"
#include "core/core/l10n/text_state_guard.h"
#include "generated/l10n/s/asset.h"
#include "generated/l10n/s_base.h"

#include <gtest/gtest.h>

namespace {

TEST(AssetType, ReadWriteWithNulls)
{
    // The input has no name, yet the output still carries the name key as null, so the writer
    // emits its five keys in a fixed order whatever was read.
    const AssetType t = AssetType::fromJson(j(R"({"icon":"bank.png","type":1,"stype":21,"c":"#FF0000"})"));
    EXPECT_FALSE(t.name);
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(t.toJson().dump(), R"({"icon":"bank.png","name":null,"type":1,"stype":21,"c":"#FF0000"})");
    EXPECT_EQ(AssetType::fromJson(j("{}")).toJson().dump(),
        R"({"icon":null,"name":null,"type":null,"stype":null,"c":null})");
}

TEST(AssetType, TypeNames)
{
    TextStateGuard texts;
    // Types 1 to 5 have a name. Numbers outside that range, such as 0 and 6, and a missing type
    // give "--".
    const std::pair<std::optional<int>, const char *> cases[] = {
        { 1, "Cash" },
        { 2, "Credit Card" },
        { 3, "Recharge" },
        { 4, "Investment" },
        { 5, "Debt & Loan" },
        { 6, "--" },
        { 0, "--" },
        { std::nullopt, "--" },
    };
    for (const auto &[type, name] : cases)
        EXPECT_EQ(AssetType::getTypeName(type), QString::fromUtf8(name));

    // The name follows the locale loaded at the time of the call, so type 1 stops being "Cash"
    // here, while the "--" placeholder stays the same in both locales.
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    EXPECT_EQ(AssetType::getTypeName(1), S::asset_type_money());
    EXPECT_NE(AssetType::getTypeName(1), QStringLiteral("Cash"));
    EXPECT_EQ(AssetType::getTypeName(6), QStringLiteral("--"));
}

TEST(AssetTypeWrapper, TemplateAsObjectOrTextAndTitles)
{
    const AssetTypeWrapper fromObject
        = AssetTypeWrapper::fromJson(j(R"({"name":"Bank","type":{"type":1,"stype":21}})"));
    // The kind may also arrive as JSON text inside a string; both forms must produce equal output.
    const AssetTypeWrapper fromText
        = AssetTypeWrapper::fromJson(j(R"({"name":"Bank","type":"{\"type\":1,\"stype\":21}"})"));
    ASSERT_TRUE(fromObject.type && fromText.type);
    EXPECT_EQ(fromObject.toJson(), fromText.toJson());
    EXPECT_EQ(fromObject.toJson()["type"], Json(R"({"icon":null,"name":null,"type":1,"stype":21,"c":null})"));

    // A title has three spellings on input: the text "null", no key at all, and a real null. All
    // are written in one form, the text "null".
    for (const char *title : { R"({"name":"Savings","type":"null"})", R"({"name":"Savings"})",
             R"({"name":"Savings","type":null})" }) {
        const AssetTypeWrapper w = AssetTypeWrapper::fromJson(j(title));
        EXPECT_FALSE(w.type) << title;
        EXPECT_EQ(w.toJson().dump(), R"({"name":"Savings","type":"null"})");
    }
    // The row written reads back the same.
    EXPECT_EQ(AssetTypeWrapper::fromJson(fromObject.toJson()).toJson(), fromObject.toJson());
}

TEST(AssetTypeGroup, TitlesStartSectionsAndEarlyEntriesAreDropped)
{
    const Json list = j(R"([
        {"name":"orphan1","type":{"type":1}},
        {"name":"orphan2","type":{"type":2}},
        {"name":"Cash","type":null},
        {"name":"wallet","type":{"type":1,"stype":12}},
        {"name":"bank","type":{"type":1,"stype":21}},
        {"name":"Empty","type":"null"},
        {"name":"Credit","type":"null"},
        {"name":"card","type":{"type":2,"stype":22}}
    ])");
    QList<AssetTypeWrapper> wrappers;
    for (const Json &e : list)
        wrappers << AssetTypeWrapper::fromJson(e);
    const QList<AssetTypeGroup> groups = AssetTypeGroup::group(wrappers);
    // Eight entries give three groups: the two orphans precede the first title and are dropped,
    // "Cash" takes wallet and bank, "Empty" takes nothing and "Credit" takes card.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].title, "Cash");
    ASSERT_TRUE(groups[0].types);
    ASSERT_EQ(groups[0].types->size(), 2);
    EXPECT_EQ(groups[0].types->at(1).stype, 21);
    EXPECT_EQ(groups[1].title, "Empty");
    // A title followed directly by another title has no list at all, not an empty one, so callers
    // must test types before using it.
    EXPECT_FALSE(groups[1].types);
    ASSERT_TRUE(groups[2].types);
    EXPECT_EQ(groups[2].types->at(0).stype, 22);
}

} // namespace
