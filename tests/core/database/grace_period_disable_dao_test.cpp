/*
 * Checks that a save with true replaces the stored list, and how the JSON reader treats missing,
 * textual and numeric ids.
 */
#include "../core/database/db_test_env.h"
#include "database/grace_period_disable_dao.h"

namespace {

class GracePeriodDisableDaoTest : public DbTestEnv { };

TEST_F(GracePeriodDisableDaoTest, ListIsReplacedAsAWhole)
{
    GracePeriodDisableDao dao;
    auto card = [](qint64 id) {
        GracePeriodDisable g;
        g.id = id;
        return g;
    };
    awaitTask(dao.saveAll({ card(11), card(12) }, true));
    awaitTask(dao.saveAll({ card(12), card(13) }, true));
    std::vector<qint64> ids;
    for (const auto &g :
        awaitTask(dao.listAll(std::nullopt, {}, { .orderCols = std::vector<OrderByCol> { { "id", true } } })))
        ids.push_back(g.id);
    // 11 is gone because the second list lacks it; 12, present in both, appears once.
    EXPECT_EQ(ids, (std::vector<qint64> { 12, 13 }));
    EXPECT_TRUE(awaitTask(dao.findById(13)));
}

TEST(GracePeriodDisableRecord, ReaderDefaultsToMinusOne)
{
    EXPECT_FALSE(GracePeriodDisable::fromJson(std::nullopt));
    // An object without an id still gives a record, with -1, whereas absent JSON gives none.
    EXPECT_EQ(GracePeriodDisable::fromJson(Json::object())->id, -1);
    EXPECT_EQ(GracePeriodDisable::fromJson(Json { { "id", "42" } })->id, 42);
    EXPECT_EQ(GracePeriodDisable::fromJson(Json { { "id", 7 } })->toJson(), (Json { { "id", 7 } }));
}

} // namespace
