/*
 * Checks reading of sync id lists into SyncDataAll, whether they sit under a bill key or at the
 * top level. A value of the wrong kind throws JsonFormatError.
 */
#include "bean/sync_data.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncData, BillSetWithOrWithoutItsKey)
{
    const char *set = R"({"update_ids":[1734567890123456789],"new_ids":[],"del_ids":null,"conf_ids":[5,6],
        "has_failed":true})";
    const SyncDataAll wrapped = SyncDataAll::fromJson(Json { { "bill", j(set) } });
    const SyncDataAll bare = SyncDataAll::fromJson(j(set));
    for (const SyncDataAll *all : { &wrapped, &bare }) {
        ASSERT_TRUE(all->bill);
        EXPECT_EQ(all->bill->updateIds, QList<qint64> { 1734567890123456789LL });
        // An empty list stays a list, while the null given for del_ids leaves that one unset.
        EXPECT_EQ(all->bill->newIds, QList<qint64> {});
        EXPECT_FALSE(all->bill->delIds);
        EXPECT_EQ(all->bill->confIds, (QList<qint64> { 5, 6 }));
        EXPECT_EQ(all->bill->hasFailed, true);
    }
    // An explicit null means no bill set, but an empty object counts as a bare set and gives one.
    EXPECT_FALSE(SyncDataAll::fromJson(j(R"({"bill":null})")).bill);
    const SyncDataAll empty = SyncDataAll::fromJson(j("{}"));
    ASSERT_TRUE(empty.bill);
    EXPECT_FALSE(empty.bill->hasFailed);
}

TEST(SyncData, WrongKindsFail)
{
    for (const char *text :
        { R"({"new_ids":["1"]})", R"({"del_ids":5})", R"({"has_failed":1})", R"({"bill":[]})" })
        EXPECT_THROW(SyncDataAll::fromJson(j(text)), JsonFormatError) << text;
}

} // namespace
