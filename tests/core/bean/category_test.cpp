/*
 * Fixes how categories and category icons are read from and written to JSON, and what the helpers
 * on a category return. For the reader a missing key, a null and a wrong kind are three separate
 * cases: defaults, a rule per field, and an exception. Sublists are read but not written, which
 * the round trip has to allow for.
 */
#include "common/records/category.h"
#include "support/json_text.h"

#include "common/json/json_field.h"

#include <gtest/gtest.h>

namespace {

TEST(Category, NoCategoryWithoutId)
{
    // The id alone decides; without it the other fields are not enough, and the result is none
    // rather than an exception.
    for (const char *text : { "null", "{}", R"({"name":"x","type":0,"sort":1,"bookid":3,"level":1})" })
        EXPECT_FALSE(Category::fromJson(j(text))) << text;
}

TEST(Category, ReadingDefaultsAndTolerance)
{
    // The defaults turn a minimal record into an editable root: parent -1, level 1.
    const auto root = Category::fromJson(j(R"({"id":5,"type":1})"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->parentId, -1);
    EXPECT_EQ(root->level, 1);
    EXPECT_EQ(root->editable, 1);
    EXPECT_EQ(root->bookId, -1);
    EXPECT_FALSE(root->name);
    EXPECT_FALSE(root->subList);

    // Null is not treated like a missing key for parentid and level, which stay empty, but it is
    // for editable, which becomes 1.
    const auto c = Category::fromJson(j(R"({"id":5,"type":0,"bookid":"25","parentid":null,"level":null,
        "editable":null})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->bookId, 25);
    EXPECT_FALSE(c->parentId) << "a present null parent stays absent";
    EXPECT_FALSE(c->level);
    EXPECT_EQ(c->editable, 1);
}

TEST(Category, WrongKindsFail)
{
    // Only bookid may be a number in text, and it must be whole: "25" passes above, "x" and 2.5
    // fail here.
    for (const char *text : { R"({"id":"5","type":0})", R"({"id":5})", R"({"id":5,"type":"0"})",
             R"({"id":5,"type":0,"bookid":"x"})", R"({"id":5,"type":0,"bookid":2.5})",
             R"({"id":5,"type":0,"name":3})", R"({"id":5,"type":0,"sublist":{}})",
             R"({"id":5,"type":0,"parentid":"1"})" })
        EXPECT_THROW(Category::fromJson(j(text)), JsonFormatError) << text;
}

TEST(Category, SubListSkipsEntriesWithoutIdAndCountsOnlyForRoots)
{
    auto root = Category::fromJson(j(R"({"id":1,"type":0,"sublist":[
        {"id":2,"type":0,"parentid":1,"level":2},{"name":"no id","type":0},{"id":3,"type":0,"parentid":1,"level":2}]})"));
    ASSERT_TRUE(root);
    // Three entries are given and the one without id is dropped, so id 3 moves up to index 1.
    EXPECT_EQ(root->getSubListCount(), 2);
    EXPECT_EQ((*root->subList)[1].id, 3);

    Category child = (*root->subList)[0];
    // The child gets the same two entries as the root but still counts 0, so the result does not
    // depend on the list alone.
    child.subList = root->subList;
    EXPECT_EQ(child.getSubListCount(), 0);
    Category bare(0);
    bare.id = 9;
    EXPECT_EQ(bare.getSubListCount(), 0);
}

TEST(Category, WriterKeyOrderAndRoundTrip)
{
    Category c(1);
    c.id = 1734567890123456789LL;
    c.name = "Salary";
    c.sort = 2;
    c.icon = "http://i/x.png";
    c.userid = "u";
    c.editable = 0;
    c.parentId = 8;
    c.level = 2;
    // Doubles of this size are 256 apart, so neither id would survive a detour through one.
    c.bookId = 1734567890123456780LL;
    // Set so that the dump can show that no sublist key is written.
    c.subList = QList<Category> {};
    const Json out = c.toJson();
    EXPECT_EQ(out.dump(),
        R"({"id":1734567890123456789,"name":"Salary","type":1,"sort":2,"icon":"http://i/x.png",)"
        R"("userid":"u","parentid":8,"editable":0,"level":2,"bookid":1734567890123456780})");
    auto back = Category::fromJson(out);
    ASSERT_TRUE(back);
    c.subList.reset(); // not written
    EXPECT_EQ(*back, c);

    Category sparse(0);
    sparse.id = 3;
    // These must be written as explicit nulls: if the keys were dropped, the reader would fill in
    // -1 and 1 and the comparison below would fail.
    sparse.parentId.reset();
    sparse.level.reset();
    back = Category::fromJson(sparse.toJson());
    ASSERT_TRUE(back);
    sparse.editable = 1; // a null editable reads as 1
    EXPECT_EQ(*back, sparse);
}

TEST(Category, TypedPseudoCategory)
{
    // The first argument serves as both id and type.
    const Category c = Category::buildTypedCategory(-101, "Fee", "assets/icons/fee.png");
    EXPECT_EQ(c.id, -101);
    EXPECT_EQ(c.type, -101);
    EXPECT_EQ(c.editable, 0);
    EXPECT_EQ(c.parentId, -1);
    EXPECT_EQ(c.level, 1);
    EXPECT_TRUE(c.isSpecialType);
    EXPECT_EQ(c.toString(), "id=-101;name=Fee;level=1;parent_id=-1;sort=null;bookid=-1;type=-101");
}

TEST(CategoryIcon, GroupNameFallsBackAndWriterOmitsUnset)
{
    const CategoryIcon a
        = CategoryIcon::fromJson(j(R"({"group":null,"groupname":"Food","name":"n","icon":"i"})"));
    EXPECT_EQ(a.groupName, "Food");
    EXPECT_EQ(a.toJson().dump(), R"({"icon":"i","groupname":"Food","name":"n"})");
    // When both keys are present, group wins over groupname; the writer above uses only groupname.
    // Unset fields are omitted, not written as null.
    const CategoryIcon b = CategoryIcon::fromJson(j(R"({"group":"G","groupname":"Food","icon":"i"})"));
    EXPECT_EQ(b.groupName, "G");
    const CategoryIcon c = CategoryIcon::fromJson(j(R"({"icon":"i"})"));
    EXPECT_EQ(c.toJson().dump(), R"({"icon":"i"})");
}

} // namespace
