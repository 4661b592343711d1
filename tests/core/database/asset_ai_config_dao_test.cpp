/*
 * Checks that a batch read of AI settings gives one entry for each account asked for, stored or
 * default.
 */
#include "dao_test_support.h"
#include "database/asset_ai_config_dao.h"

namespace {

class AssetAiConfigDaoTest : public DbTestEnv { };

TEST_F(AssetAiConfigDaoTest, BatchGivesStoredOrDefaultSettings)
{
    AssetAiConfigDao dao;
    AssetAiConfig stored;
    stored.userid = QStringLiteral("u1");
    stored.assetid = 3;
    stored.skipAi = 1;
    awaitTask(dao.saveConfig(stored));
    AssetAiConfig other = stored;
    other.userid = QStringLiteral("u2");
    other.assetid = 5;
    awaitTask(dao.saveConfig(other));

    // Account 3 has a row, 4 has none and 5 has one only under u2. The default for 4 still carries
    // the user asked for.
    const auto map = awaitTask(dao.getBatchConfigs(QStringLiteral("u1"), { 3, 4, 5 }));
    ASSERT_EQ(map.size(), 3);
    EXPECT_EQ(map[3].skipAi, 1);
    EXPECT_EQ(map[4].skipAi, 0);
    EXPECT_EQ(map[4].userid, QStringLiteral("u1"));
    EXPECT_EQ(map[5].skipAi, 0); // another user's row does not count
    EXPECT_TRUE(awaitTask(dao.getBatchConfigs(QStringLiteral("u1"), {})).isEmpty());
}

} // namespace
