/*
 * Checks that Pair prints as first=…;second=… text, with whole doubles keeping one decimal
 * (100.0), and holds both values as given.
 */
#include "utils/pair.h"

#include <gtest/gtest.h>

namespace {

TEST(Pair, TextForm)
{
    EXPECT_EQ(Pair(3, 2.8).toString(), "first=3;second=2.8");
    EXPECT_EQ(Pair(100.0, qint64(-1)).toString(), "first=100.0;second=-1");
    EXPECT_EQ(Pair(QString("limit"), true).toString(), "first=limit;second=true");
}

TEST(Pair, KeepsBothValues)
{
    const Pair p(4, 1.25);
    EXPECT_EQ(p.first, 4);
    EXPECT_EQ(p.second, 1.25);
}

} // namespace
