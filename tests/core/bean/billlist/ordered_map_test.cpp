#include "bean/billlist/ordered_map.h"

#include <gtest/gtest.h>

#include <QString>

// Small maps are scanned and larger ones hashed: every key must be found,
// once, in first-insertion order, on both sides of the switch.
TEST(OrderedMapTest, KeysAreFoundOnceInInsertionOrderAcrossTheScanLimit)
{
    for (int count : { 1, 8, 9, 10, 40 }) {
        OrderedMap<int, QString> map;
        for (int i = 0; i < count; ++i)
            map.insert(100 - i, QString::number(i));
        // Re-inserting and getOrInsert on existing keys replace or return, never append.
        for (int i = 0; i < count; ++i) {
            map.insert(100 - i, QStringLiteral("v") + QString::number(i));
            map.getOrInsert(100 - i, [] { return QStringLiteral("new"); }) += QStringLiteral("!");
        }
        ASSERT_EQ(map.size(), count) << count;
        int i = 0;
        for (const auto &[key, value] : map) {
            EXPECT_EQ(key, 100 - i) << count;
            EXPECT_EQ(value, QStringLiteral("v%1!").arg(i)) << count;
            ++i;
        }
        EXPECT_FALSE(map.contains(101)) << count;
        EXPECT_EQ(map.find(100 - count), nullptr) << count;
        EXPECT_EQ(map.getOrInsert(5000, [] { return QStringLiteral("last"); }), QStringLiteral("last"));
        EXPECT_EQ(map.entries().back().first, 5000) << count;
        EXPECT_TRUE(map.contains(5000)) << count;
        map.clear();
        EXPECT_FALSE(map.contains(100)) << count;
        map.insert(7, QStringLiteral("again"));
        EXPECT_EQ(map.value(7), QStringLiteral("again")) << count;
    }
}
