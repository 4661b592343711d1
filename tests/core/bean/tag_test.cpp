/*
 * Checks reading and writing of tags and tag groups, the colour derived from a tag, and tag
 * identity. The readers refuse input in two ways: some incomplete records give an empty result,
 * which a group leaves out of its tag list, and other bad values throw JsonFormatError. tagColor
 * changes the tag it is given, so the order of calls matters in the colour test.
 */
#include "bean/tag_color.h"
#include "common/records/tag.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(Tag, NoTagCases)
{
    // A missing id or name gives no tag, and so does a groupid that is a number; none of these
    // throws.
    for (const char *text : { "null", R"({"id":"1","userid":"u"})", R"({"name":"n","userid":"u"})",
             R"({"id":"1","name":"n","userid":"u","groupid":5})" })
        EXPECT_FALSE(Tag::fromJson(j(text))) << text;
}

TEST(Tag, DefaultsAndWrongKinds)
{
    const auto t = Tag::fromJson(j(R"({"id":"1","name":"n","userid":"u","sort":null,"status":null})"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->status, 1);
    EXPECT_EQ(t->sort, 0);
    EXPECT_EQ(t->createtime, 0);
    EXPECT_EQ(t->updatetime, 0);
    EXPECT_FALSE(t->groupid);
    EXPECT_FALSE(t->bookId);

    // Unlike a missing name, a null name throws, and so does a missing userid.
    for (const char *text : { R"({"id":1,"name":"n","userid":"u"})", R"({"id":"1","name":null,"userid":"u"})",
             R"({"id":"1","name":"n","userid":"u","sort":"2"})",
             R"({"id":"1","name":"n","userid":"u","color":255})", R"({"id":"1","name":"n"})" })
        EXPECT_THROW(Tag::fromJson(j(text)), JsonFormatError) << text;
}

TEST(Tag, WriterOrderAndRoundTrip)
{
    Tag t;
    t.id = "1734567890124";
    t.groupid = "g";
    t.name = "Trip";
    t.sort = 4;
    t.bookId = 1734567890123456789LL;
    t.userid = "u";
    t.color = "2e98ff";
    t.status = 3;
    t.createtime = 10;
    t.updatetime = 11;
    const Json out = t.toJson();
    EXPECT_EQ(out.dump(),
        R"({"id":"1734567890124","groupid":"g","name":"Trip","sort":4,)"
        R"("bookid":1734567890123456789,"userid":"u","color":"2e98ff","createtime":10,)"
        R"("updatetime":11,"status":3})");
    const auto back = Tag::fromJson(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), out);
}

TEST(Tag, ColourParsingAndCache)
{
    Tag t;
    t.color = "2e98ff";
    const auto c = tagColor(t);
    ASSERT_TRUE(c);
    // Six digits get the alpha FF put in front, in the tag's own text too: 2e98ff becomes
    // FF2e98ff, with the case of the digits kept.
    EXPECT_EQ(c->rgba(), 0xFF2E98FFu);
    EXPECT_EQ(t.color, "FF2e98ff");
    t.color = "00000000";
    EXPECT_EQ(tagColor(t)->rgba(), 0xFF2E98FFu) << "kept for the object's life";

    Tag half;
    // Eight digits already carry an alpha, here 80, so the text stays as it is.
    half.color = "802e98ff";
    EXPECT_EQ(tagColor(half)->rgba(), 0x802E98FFu);
    EXPECT_EQ(half.color, "802e98ff");

    Tag none;
    EXPECT_FALSE(tagColor(none));
    none.color = "";
    EXPECT_FALSE(tagColor(none));
    none.color = "zzzzzz";
    EXPECT_FALSE(tagColor(none));
}

TEST(Tag, SameIdIsTheSameTag)
{
    Tag a, b;
    a.id = b.id = "7";
    a.name = "x";
    b.name = "y";
    EXPECT_EQ(a, b);
    // The set finds the duplicate only if the hash also ignores the name, in step with the
    // equality above.
    QSet<Tag> set { a, b };
    EXPECT_EQ(set.size(), 1);
}

TEST(TagGroup, ReadingTagsAndWriter)
{
    // A null list reads as empty, but an absent key leaves tags unset.
    const auto g = TagGroup::fromJson(j(R"({"id":"g","name":"G","userid":"u","tags":null})"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->tags, QList<Tag> {});
    const auto noTags = TagGroup::fromJson(j(R"({"id":"g","name":"G","userid":"u"})"));
    EXPECT_FALSE(noTags->tags);

    const auto some = TagGroup::fromJson(j(R"({"id":"g","name":null,"userid":"u","bookid":4,"sort":2,
        "createtime":9,"tags":[{"id":"1","userid":"u"},{"id":"2","name":"b","userid":"u"}]})"));
    ASSERT_TRUE(some);
    // The first tag has no name and is dropped, so one of two is left.
    ASSERT_EQ(some->tags->size(), 1);
    EXPECT_EQ(some->tags->first().name, "b");
    // The group writer leaves out the tags, and the null name goes back out as null.
    EXPECT_EQ(
        some->toJson().dump(), R"({"id":"g","name":null,"bookid":4,"userid":"u","sort":2,"createtime":9})");

    // A group may have a null name, as above, but without the key there is no group.
    EXPECT_FALSE(TagGroup::fromJson(j(R"({"id":"g","userid":"u"})")));
    EXPECT_THROW(TagGroup::fromJson(j(R"({"id":"g","name":"G","userid":"u","tags":[5]})")), JsonFormatError);
    EXPECT_THROW(TagGroup::fromJson(j(R"({"id":"g","name":"G","userid":7})")), JsonFormatError);
}

TEST(TagMatchMode, TextForm)
{
    EXPECT_EQ(toString(TagMatchMode::any), "TagMatchMode.any");
    EXPECT_EQ(toString(TagMatchMode::all), "TagMatchMode.all");
}

} // namespace
