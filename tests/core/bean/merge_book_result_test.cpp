/*
 * Checks that merge counts are read from numbers or numeric text, and that missing counts or a
 * null document give 0 without an error.
 */
#include "bean/merge_book_result.h"

#include <gtest/gtest.h>

namespace {

TEST(MergeBookResult, CountsWithMissingAndTextValues)
{
    const auto r = MergeBookResult::fromJson(
        Json::parse(R"({"billCount":120,"categoryCount":"7","targetBookId":99})"));
    EXPECT_EQ(r.billCount, 120);
    EXPECT_EQ(r.categoryCount, 7);
    EXPECT_EQ(r.memberCount, 0);

    const auto none = MergeBookResult::fromJson(Json());
    EXPECT_EQ(none.billCount + none.categoryCount + none.memberCount, 0);
}

} // namespace
