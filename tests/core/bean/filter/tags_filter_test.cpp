/*
 * Checks tag matching in its two modes and how the tag list changes through add, addAll and copy.
 * Tags are told apart by id, so the helper ids() reduces a filter to its ids in order, and names
 * matter just where a duplicate could have replaced the first tag.
 */
#include "bean/filter/tags_filter.h"

#include <gtest/gtest.h>

namespace {

Tag tag(const char *id, const char *name = "")
{
    Tag t;
    t.id = QString::fromLatin1(id);
    t.name = QString::fromLatin1(name);
    return t;
}

QStringList ids(const TagsFilter &f)
{
    QStringList out;
    for (const Tag &t : f.tags)
        out << t.id;
    return out;
}

TEST(TagsFilter, MatchTags)
{
    const QSet<QString> ab { "a", "b" };
    struct Case {
        const char *name;
        // A bill may have no tag list at all or an empty one; the cases expect the same answer for
        // both.
        std::optional<QStringList> bill;
        QSet<QString> filter;
        bool all, any;
    } cases[] = {
        { "one of two", QStringList { "a" }, ab, false, true },
        { "both and more", QStringList { "c", "b", "a" }, ab, true, true },
        { "none of them", QStringList { "c" }, ab, false, false },
        { "bill without tags", std::nullopt, ab, false, false },
        { "bill with empty tags", QStringList {}, ab, false, false },
        { "empty filter", QStringList { "a" }, {}, false, false },
    };
    // An empty filter matches nothing in either mode, although a plain check that all filter tags
    // are present would succeed for an empty set.
    for (const Case &c : cases) {
        EXPECT_EQ(TagsFilter::matchTags(c.bill, c.filter, TagMatchMode::all), c.all) << c.name;
        EXPECT_EQ(TagsFilter::matchTags(c.bill, c.filter, TagMatchMode::any), c.any) << c.name;
    }

    TagsFilter f(false, { tag("a"), tag("b") }, TagMatchMode::all);
    EXPECT_FALSE(f.matchBillTagIds(QStringList { "a" }));
    // The mode is consulted when matching, so changing it on the same filter turns the answer
    // around.
    f.mode = TagMatchMode::any;
    EXPECT_TRUE(f.matchBillTagIds(QStringList { "a" }));
}

TEST(TagsFilter, AddAndAddAll)
{
    TagsFilter f;
    EXPECT_FALSE(f.hasFilter());
    f.add(tag("a", "first"));
    f.add(tag("a", "renamed")); // same id: already there
    f.add(tag("b"));
    EXPECT_EQ(ids(f), (QStringList { "a", "b" }));
    EXPECT_EQ(f.getSingle().name, "first");
    // The list replaces a and b instead of extending them, and the repeated c is taken once.
    f.addAll({ tag("c"), tag("c"), tag("d") });
    EXPECT_EQ(ids(f), (QStringList { "c", "d" }));
    EXPECT_EQ(f.getTagIds(), (QSet<QString> { "c", "d" }));
    // Replacing with an empty list leaves no tags and so no filter.
    f.addAll({});
    EXPECT_FALSE(f.hasFilter());

    TagsFilter single = TagsFilter::newSingle(tag("a"));
    EXPECT_TRUE(single.singleSelect);
    EXPECT_EQ(single.mode, TagMatchMode::any);
    single.add(tag("b"));
    EXPECT_EQ(ids(single), (QStringList { "b" }));
    // A single-select filter takes just the first tag of a list, here x.
    single.addAll({ tag("x"), tag("y") });
    EXPECT_EQ(ids(single), (QStringList { "x" }));
}

TEST(TagsFilter, CopyIsIndependent)
{
    TagsFilter f(false, { tag("a") }, TagMatchMode::all);
    TagsFilter c = f.copy();
    // The copy has its own tag list but carries the mode along, so f still holds a alone.
    c.add(tag("b"));
    EXPECT_EQ(ids(f), (QStringList { "a" }));
    EXPECT_EQ(c.mode, TagMatchMode::all);
    EXPECT_EQ(ids(c), (QStringList { "a", "b" }));
}

} // namespace
