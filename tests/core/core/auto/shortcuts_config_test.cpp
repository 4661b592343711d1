/*
 * Checks the configuration built for shortcuts from per-user KV settings, and the parsing of usage
 * counters. Settings are saved with KV::saveUserInt, read by ShortcutsConfig::loadCustomConfigs,
 * then wrapped by ShortcutsAutoConfigs::init and assemble into the full map. The hooks are checked
 * by their return values alone, and the usage test needs no fixture.
 */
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
    // Not every stored value shows up: remark 0 and AI 1 each add a key, while 2 under kGotoAddKey
    // adds none. enableNotify is present whether it is 1 or 0.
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
    // The list is not alphabetical, so this also pins the order in which assemble inserts its
    // keys.
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "userId", "bookId", "category", "asset", "book", "tag", "customConfig" }));
    EXPECT_TRUE(map["category"].is_null());
    EXPECT_TRUE(map["customConfig"].is_object());

    // With nobody signed in, userId is an empty string, not null.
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

#include "core/auto/auto_record_service.h"

namespace {
struct UsageCase {
    const char *name;
    Json usage;
    double fraction;
};
} // namespace

TEST(VeskUsageInfoTest, CountersAndBar)
{
    // 30 of 100 gives 0.3, and 120 of 100 would be 1.2 but is capped at 1. A limit of 0 yields 0
    // instead of a division by zero.
    const UsageCase cases[] = {
        { "a third used", Json { { "monthlyLimit", 100 }, { "usedMonth", 30 }, { "remainingMonthly", 70 } },
            0.3 },
        { "no limit", Json { { "monthlyLimit", 0 }, { "usedMonth", 0 } }, 0 },
        { "over the limit",
            Json { { "monthlyLimit", 100 }, { "usedMonth", 120 }, { "remainingMonthly", -20 } }, 1 },
        { "missing counters", Json::object(), 0 },
    };
    for (const UsageCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(VeskUsageInfo::fromJson(c.usage).fraction(), c.fraction);
    }
    // A missing counter counts as 0, but one of the wrong type throws.
    EXPECT_THROW(VeskUsageInfo::fromJson(Json { { "usedMonth", "3" } }), std::exception);
    EXPECT_THROW(VeskUsageInfo::fromJson(Json { { "minuteLimit", 1.5 } }), std::exception);
    EXPECT_THROW(VeskUsageInfo::fromJson(Json { { "monthResetTime", 3 } }), std::exception);
}
