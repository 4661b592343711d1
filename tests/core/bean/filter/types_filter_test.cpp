/*
 * Checks the list of type codes, in which -1 means all types and cannot stand beside another code,
 * and the single-select flag that limits how many codes an add leaves.
 */
#include "bean/filter/types_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(TypesFilter, AllCodeAndOtherCodesExcludeEachOther)
{
    TypesFilter f;
    f.add(-1);
    EXPECT_TRUE(f.isAll());
    // Adding an ordinary code drops -1, and adding -1 later drops the ordinary ones.
    f.add(2);
    EXPECT_EQ(f.types, QList<int>({ 2 }));
    f.add(0);
    f.add(2);
    EXPECT_EQ(f.types, QList<int>({ 2, 0 }));
    f.add(-1);
    EXPECT_EQ(f.types, QList<int>({ -1 }));
    f.remove(-1);
    EXPECT_FALSE(f.isAll());
    EXPECT_TRUE(f.types.isEmpty());
}

TEST(TypesFilter, SingleSelectHoldsAtMostOneCode)
{
    TypesFilter f(true);
    for (int t : { 0, 1, 5 }) {
        f.add(t);
        EXPECT_EQ(f.types, QList<int>({ t }));
    }
    EXPECT_TRUE(f.contains(5));
    EXPECT_FALSE(f.contains(0));
}

TEST(TypesFilter, CopyTakesCodesButNotTheFlag)
{
    TypesFilter multi;
    multi.add(1);
    multi.add(3);
    TypesFilter single(true);
    single.add(0);
    // The codes are taken as they are, so a single-select filter can hold two after a copy; a null
    // source empties it.
    single.copy(&multi);
    EXPECT_EQ(single.types, QList<int>({ 1, 3 }));
    EXPECT_TRUE(single.singleSelect);
    EXPECT_EQ(single.getKey(), "type");
    single.copy(nullptr);
    EXPECT_TRUE(single.types.isEmpty());
}

} // namespace
