#include "core/auto/shortcuts_config.h"
#include "core/kv/kv.h"
#include "support/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {
class ShortcutsConfigTest : public PresenterFixture { };
} // namespace

TEST_F(ShortcutsConfigTest, OnlyTheNonDefaultsAreSent)
{
    EXPECT_EQ(ShortcutsConfig::loadCustomConfigs().toJson(),
        (Json { { "userId", toStd(uid) }, { "enableNotify", 1 }, { "enableBillImage", 1 } }));
    KV::saveUserInt(CustomConfig::kRemarkKey, 0);
    KV::saveUserInt(CustomConfig::kNotifyKey, 0);
    KV::saveUserInt(CustomConfig::kGotoAddKey, 2);
    KV::saveUserInt(CustomConfig::kAiKey, 1);
    EXPECT_EQ(ShortcutsConfig::loadCustomConfigs().toJson(),
        (Json { { "userId", toStd(uid) }, { "enableNotify", 0 }, { "enableBillImage", 1 },
            { "enableAiMatching", 1 }, { "enableRemark", 0 } }));
    KV::saveUserInt(CustomConfig::kRemarkKey, 1);
    EXPECT_FALSE(ShortcutsConfig::loadCustomConfigs().toJson().contains("enableRemark"));

    const Json map = ShortcutsAutoConfigs::init(ShortcutsConfig::loadCustomConfigs()).assemble();
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "userId", "bookId", "category", "asset", "book", "tag", "customConfig" }));
    EXPECT_TRUE(map["category"].is_null());
    EXPECT_TRUE(map["customConfig"].is_object());

    signOutLocally();
    EXPECT_EQ(ShortcutsAutoConfigs::init(CustomConfig {}).assemble()["userId"], "");
}

TEST_F(ShortcutsConfigTest, HooksPushNothingHere)
{
    EXPECT_TRUE(awaitTask(ShortcutsConfig::onAssetChanged()));
    EXPECT_TRUE(awaitTask(ShortcutsConfig::onAccountChanged()));
    EXPECT_FALSE(awaitTask(ShortcutsConfig::onBookSwitched()));
    EXPECT_FALSE(awaitTask(ShortcutsConfig::updateAllConfig()).has_value());
    EXPECT_FALSE(awaitTask(AutoRecordHelper::isReady()));
}
