/*
 * Covers filters that are matched or changed in memory: categories, bill flags, a category
 * selection and accounts. The helpers build small beans with ids, and the tests look at which ids
 * match, how duplicates are treated and whether a copy or a toggled filter leaves its source
 * alone.
 */
#include "bean/filter/assets_filter.h"
#include "bean/filter/bill_flag_filter.h"
#include "bean/filter/categories_filter.h"
#include "bean/filter/category_filter.h"

#include <gtest/gtest.h>

namespace {

Category category(qint64 id, qint64 parent = -1)
{
    Category c(0);
    c.id = id;
    c.parentId = parent;
    // A category without a parent, marked by -1, is put on level 1, and one with a parent on level
    // 2.
    c.level = parent == -1 ? 1 : 2;
    return c;
}

Asset asset(qint64 id, const char *name = "")
{
    Asset a(QStringLiteral("u1"));
    a.assetId = id;
    a.name = QString::fromLatin1(name);
    return a;
}

TEST(CategoriesFilter, MatchBillCategoryId)
{
    const CategoriesFilter any;
    EXPECT_TRUE(any.isEmpty());
    // An empty filter sets no limit, so even a bill without a category matches; once a category is
    // listed, such a bill no longer does.
    EXPECT_TRUE(any.matchBillCategoryId(std::nullopt));
    EXPECT_TRUE(any.matchBillCategoryId(5));

    const CategoriesFilter parentOnly({ category(528) });
    EXPECT_TRUE(parentOnly.matchBillCategoryId(528));
    EXPECT_FALSE(parentOnly.matchBillCategoryId(274)); // a child of 528 is not matched by it
    EXPECT_FALSE(parentOnly.matchBillCategoryId(std::nullopt));

    CategoriesFilter copy = parentOnly.copy();
    // Adding to the copy must not reach parentOnly, which is asked about 274 again below.
    copy.categories << category(274, 528);
    EXPECT_TRUE(copy.matchBillCategoryId(274));
    EXPECT_FALSE(parentOnly.matchBillCategoryId(274));
}

TEST(BillFlagFilter, ToggleGivesNewFilters)
{
    const BillFlagFilter one(1);
    // Each toggle leaves its own object as it was: 1 with flag 2 switched on gives 3, and 3 with
    // flag 1 switched off gives 2.
    const BillFlagFilter three = one.toggleFlag(2, true);
    const BillFlagFilter two = three.toggleFlag(1, false);
    EXPECT_EQ(three.flags(), 3);
    EXPECT_EQ(two.flags(), 2);
    EXPECT_EQ(one.flags(), 1);
    EXPECT_EQ(BillFlagFilter::defaultFilter().flags(), 0);
    // Comparing addresses shows that both calls hand out the same object.
    EXPECT_EQ(&BillFlagFilter::defaultFilter(), &BillFlagFilter::defaultFilter());
}

TEST(CategoryFilter, SingleAndMulti)
{
    CategoryFilter single = CategoryFilter::newSingle(category(1));
    // In single mode an add replaces the category held before, so 2 takes the place of 1.
    single.add(category(2));
    ASSERT_TRUE(single.getSingle());
    EXPECT_EQ(single.getSingle()->id, 2);
    EXPECT_EQ(single.categories.size(), 1);

    CategoryFilter multi;
    EXPECT_FALSE(multi.getSingle());
    multi.add(category(1));
    multi.add(category(1));
    multi.add(category(2));
    EXPECT_EQ(multi.getValue(), "1,2");
}

TEST(AssetsFilter, AccountsBySetOfIds)
{
    // Asset 3 comes twice under different names; the ids hold it once, and getSingle returns the
    // one named Cash.
    const AssetsFilter f(true, asset(3, "Cash"), { asset(4), asset(3, "Cash again") });
    EXPECT_TRUE(f.singleAccount);
    EXPECT_EQ(f.ids(), (QSet<qint64> { 3, 4 }));
    ASSERT_TRUE(f.getSingle());
    EXPECT_EQ(f.getSingle()->name, "Cash");
    EXPECT_FALSE(f.isAll());
    EXPECT_TRUE(AssetsFilter().isAll());
    EXPECT_FALSE(AssetsFilter().getSingle());
}

} // namespace
