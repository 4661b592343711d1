/*
 * Checks that a sort filter survives being written by getValue and read back by parse, and that
 * malformed texts give no filter.
 */
#include "bean/filter/sort_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(SortFilter, ParseReadsWhatGetValueWrote)
{
    for (const SortFilter &f :
        { SortFilter(4, true), SortFilter(4, false), SortFilter(0, false), SortFilter(12, true) }) {
        const auto back = SortFilter::parse(f.getValue());
        ASSERT_TRUE(back) << f.getValue().toStdString();
        EXPECT_EQ(back->field, f.field);
        EXPECT_EQ(back->ascending, f.ascending);
    }
    const auto two = SortFilter::parse(QStringLiteral("3,2")); // only 1 is ascending
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->ascending);
}

TEST(SortFilter, UnreadableTexts)
{
    // These are an empty text, a missing second part, a non-number in either place and a wrong
    // separator.
    for (const char *text : { "", "4", "x,1", "4,y", "4;1" })
        EXPECT_FALSE(SortFilter::parse(QString::fromLatin1(text))) << text;
}

} // namespace
