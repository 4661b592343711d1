#include "core/login/guest_bills.h"

#include <gtest/gtest.h>

namespace {

Category cat(qint64 id, int type, int level, const char *name, qint64 parent = -1)
{
    Category c(type);
    c.id = id;
    c.level = level;
    c.name = QString::fromUtf8(name);
    c.parentId = parent;
    return c;
}

TEST(GuestBillsTest, AGuestCategoryFindsTheUsersOfTheSameTypeLevelAndName)
{
    // The user's: two roots named alike across types, and a subcategory
    // named like one under another root.
    const std::vector<Category> own = { cat(1, 0, 1, "餐饮"), cat(2, 1, 1, "餐饮"), cat(3, 0, 2, "早餐", 1),
        cat(4, 0, 1, "交通"), cat(5, 0, 2, "早餐", 4) };
    struct Case {
        const char *name;
        Category guest;
        std::optional<QString> parent;
        std::optional<qint64> wanted;
    };
    const Case cases[] = {
        { "an expense root", cat(90, 0, 1, "餐饮"), std::nullopt, 1 },
        { "an income root of the same name", cat(91, 1, 1, "餐饮"), std::nullopt, 2 },
        { "a subcategory under its parent's name", cat(92, 0, 2, "早餐", 90), QStringLiteral("交通"), 5 },
        { "an unknown subcategory: its parent's root", cat(93, 0, 2, "夜宵", 90), QStringLiteral("餐饮"), 1 },
        { "nothing alike", cat(94, 0, 1, "宠物"), std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuestBills::matchOf(c.guest, c.parent, own), c.wanted);
    }
}

} // namespace
