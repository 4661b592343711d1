/*
 * Checks which of a user's categories a guest's category is matched to, by running tables of guest
 * categories against a small list of the user's own. The result is the id of the user's category
 * or nothing. The first test matches on names alone; the second adds the shipped catalogue, which
 * links names across languages.
 */
#include "core/login/guest_bills.h"

#include "common/catalogue/default_category_catalogue.h"

#include <gtest/gtest.h>

namespace {

// Level 1 is a root and level 2 a subcategory, which names its root's id as parent. The name is
// read as UTF-8, which the Chinese literals need.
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
    // The parent is given by name because a guest's parentId, such as 90, means nothing among the
    // user's ids. It is empty for roots.
    struct Case {
        const char *name;
        Category guest;
        std::optional<QString> parent;
        std::optional<qint64> wanted;
    };
    // 早餐 exists twice in own, as 3 under 餐饮 and as 5 under 交通, so type, level and name leave a tie
    // that the parent's name 交通 settles as 5. 夜宵 is in neither, so the result falls back to the
    // root 餐饮, id 1.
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

// Tried out in Chinese, signed up in English: a shipped category finds the
// same shipped category in the user's catalogue, whatever its language.
TEST(GuestBillsTest, AShippedCategoryFindsItsTwinInTheUsersLanguage)
{
    const Json catalogue = DefaultCategoryCatalogue::shipped();
    // A catalogue that failed to load stops the test here instead of showing up as a row of
    // puzzling mismatches.
    ASSERT_TRUE(catalogue.is_object());
    const std::vector<Category> own = { cat(1, 0, 1, "Food & drink"), cat(2, 0, 2, "Breakfast", 1),
        cat(3, 0, 1, "Other"), cat(4, 1, 1, "Salary"), cat(5, 0, 1, "Transport"), cat(6, 0, 2, "Lunch", 1) };
    struct Case {
        const char *name;
        Category guest;
        std::optional<QString> parent;
        std::optional<qint64> wanted;
    };
    // 午餐 under 餐饮 gives Lunch, 6, not its sibling Breakfast, 2. The simplified and traditional
    // names for salary both lead to 4. 早餐 is a shipped name, but its parent 宠物 has no twin in own,
    // so neither the subcategory nor a root is found. Unmatched rows give nothing; they are not
    // put under "Other", 3.
    const Case cases[] = {
        { "a shipped root", cat(90, 0, 1, "餐饮"), std::nullopt, 1 },
        { "a shipped subcategory", cat(91, 0, 2, "午餐", 90), QStringLiteral("餐饮"), 6 },
        { "another root", cat(92, 0, 1, "交通"), std::nullopt, 5 },
        { "a traditional name", cat(98, 1, 1, "薪資"), std::nullopt, 4 },
        { "an income", cat(93, 1, 1, "工资"), std::nullopt, 4 },
        { "her own subcategory: the twin of its parent", cat(94, 0, 2, "夜宵", 90), QStringLiteral("餐饮"),
            1 },
        { "a shipped sub name under another root stays unmatched", cat(95, 0, 2, "早餐", 96),
            QStringLiteral("宠物"), std::nullopt },
        { "her own root", cat(97, 0, 1, "宠物"), std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuestBills::matchOf(c.guest, c.parent, own, catalogue), c.wanted);
    }
    // Without the catalogue only names match.
    EXPECT_EQ(GuestBills::matchOf(cat(90, 0, 1, "餐饮"), std::nullopt, own), std::nullopt);
}

} // namespace
