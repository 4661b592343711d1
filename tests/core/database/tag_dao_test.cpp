/*
 * Checks how the signed-in user's tags are listed by group, looked up, saved, renumbered and
 * detached from a deleted group. Each test starts from the same three groups and six tags, among
 * them tags without a usable group and rows of a second user. Grouped results are flattened to
 * short strings, so one comparison covers the group order, the tag order and which tag sits where.
 */
#include "dao_test_support.h"
#include "database/tag_dao.h"
#include "database/tag_group_dao.h"

namespace {

// The group is a Json value so that a row can hold null as well as an id or an empty string. The
// name is "t" plus the id, so tag a is called "ta".
Json tag(const char *id, Json group, const char *user, int sort, int status = 1)
{
    return Json { { "id", id }, { "groupid", group }, { "name", std::string("t") + id }, { "sort", sort },
        { "userid", user }, { "status", status }, { "createtime", 0 } };
}

// The name is "g" plus the id, so a lookup by name has to ask for "gg1" to find g1.
Json group(const char *id, const char *user, int sort)
{
    return Json { { "id", id }, { "name", std::string("g") + id }, { "userid", user }, { "sort", sort },
        { "createtime", 0 } };
}

// "group:tag,tag" per group, in result order.
QStringList shape(const std::vector<TagGroup> &groups)
{
    QStringList out;
    for (const TagGroup &g : groups) {
        QStringList ids;
        // A group whose tag list is unset reads the same as one with an empty list: "g2:".
        if (g.tags)
            for (const Tag &t : *g.tags)
                ids << t.id;
        out << g.id + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    return out;
}

class TagDaoTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        putRows(TagGroupDao::kTable, { group("g1", "u1", 1), group("g2", "u1", 0), group("gx", "u2", 0) });
        // Tag c names a group that does not exist, d has a null group and e an empty one; all
        // three count as ungrouped. Tag b is the one with status 0. Tag f belongs to u2 although
        // it sits in g1, so it must stay out of u1's lists.
        putRows(TagDao::kTable,
            { tag("a", "g1", "u1", 1), tag("b", "g1", "u1", 0, 0), tag("c", "gone", "u1", 0),
                tag("d", nullptr, "u1", 3), tag("e", "", "u1", 2), tag("f", "g1", "u2", 0) });
    }
    // The DAO calls below pass no user id, so their results depend on u1 being signed in here.
    SignedIn user { "u1" };
    TagDao dao;
};

TEST_F(TagDaoTest, ListAllTagsGroupsAndTheUngroupedLast)
{
    // Groups and tags follow their sort values: g2 (0) before g1 (1), b (0) before a (1). The
    // ungrouped entry has an empty id and comes last.
    EXPECT_EQ(shape(awaitTask(dao.listAllTags())), (QStringList { "g2:", "g1:b,a", ":c,e,d" }));
    EXPECT_EQ(shape(awaitTask(dao.listAllTags(std::nullopt, 1))), (QStringList { "g2:", "g1:a", ":c,e,d" }));
    // The match ignores case, so "A" finds "ta". A group without a match stays in the list, but
    // the ungrouped entry drops out when it has no tags.
    EXPECT_EQ(shape(awaitTask(dao.listAllTags(QStringLiteral("A")))), (QStringList { "g2:", "g1:a" }));
    EXPECT_EQ(shape(awaitTask(dao.listAllTags(std::nullopt, -1, false))), (QStringList { "g2:", "g1:" }));
    // Wildcards in a keyword are plain characters.
    EXPECT_EQ(shape(awaitTask(dao.listAllTags(QStringLiteral("%")))), (QStringList { "g2:", "g1:" }));
}

TEST_F(TagDaoTest, LookupsByGroupAndName)
{
    auto ids = [](const std::vector<Tag> &tags) {
        QStringList out;
        for (const Tag &t : tags)
            out << t.id;
        return out;
    };
    // An empty and a null group id mean the same here. Tag c is left out, unlike in listAllTags,
    // because its groupid still holds a value.
    EXPECT_EQ(ids(awaitTask(dao.listByGroupId(QStringLiteral("")))), (QStringList { "e", "d" }));
    EXPECT_EQ(ids(awaitTask(dao.listByGroupId(std::nullopt))), (QStringList { "e", "d" }));
    EXPECT_EQ(ids(awaitTask(dao.listByGroupId(QStringLiteral("g1")))), (QStringList { "b", "a" }));

    EXPECT_EQ(awaitTask(dao.findByName(QStringLiteral("ta"), QStringLiteral("g1")))->id, QStringLiteral("a"));
    EXPECT_FALSE(awaitTask(dao.findByName(QStringLiteral("td"), std::nullopt)));
    EXPECT_FALSE(awaitTask(dao.findByName(QStringLiteral("tf"), QStringLiteral("g1")))); // another user's
    const auto found = awaitTask(TagGroupDao().findByName(QStringLiteral("gg1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("g1"));
    EXPECT_FALSE(awaitTask(TagGroupDao().findByName(QStringLiteral("gx"))));
}

TEST_F(TagDaoTest, SaveAllTagsStoresUngroupedTagsButNotTheirGroup)
{
    auto groups = awaitTask(dao.listAllTags());
    groups.erase(groups.begin()); // drop g2
    EXPECT_TRUE(awaitTask(dao.saveAllTags(groups)));

    EXPECT_EQ(shape(awaitTask(dao.listAllTags())), (QStringList { "g1:b,a", ":c,e,d" }));
    // The ungrouped entry with its empty id was part of the saved list but gets no row of its own,
    // so g1 is the one group left.
    const auto stored = awaitTask(TagGroupDao().listAll());
    EXPECT_EQ(stored.size(), 1u); // every user's groups were replaced
    // Another user's tags stay.
    EXPECT_TRUE(awaitTask(dao.findById(QStringLiteral("f"))));
}

TEST_F(TagDaoTest, DeleteGroupKeepsItsTagsWithoutAGroup)
{
    awaitTask(dao.deleteGroup(*awaitTask(TagGroupDao().findById(QStringLiteral("g1")))));
    EXPECT_FALSE(awaitTask(TagGroupDao().findById(QStringLiteral("g1"))));
    // The tags of g1 join the ungrouped ones and are merged in by sort: b and c with 0, a with 1,
    // e with 2, d with 3. The next check shows that u2's tag keeps its old groupid.
    EXPECT_EQ(shape(awaitTask(dao.listAllTags())), (QStringList { "g2:", ":b,c,a,e,d" }));
    EXPECT_EQ(awaitTask(dao.findById(QStringLiteral("f")))->groupid, QStringLiteral("g1"));
}

TEST_F(TagDaoTest, OrderUpdatesNumberFromZero)
{
    // Listed as g2, g1 and then reversed, so g1 is numbered 0. Group gx also has sort 0 but
    // belongs to u2, so a single match shows that the filter runs on the user's own groups.
    auto groups = awaitTask(TagGroupDao().listAllOfUser());
    std::reverse(groups.begin(), groups.end());
    awaitTask(dao.updateGroupOrder(groups));
    auto filtered = awaitTask(TagGroupDao().listAllOfUser([](const TagGroup &g) { return g.sort == 0; }));
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].id, QStringLiteral("g1"));

    // Tags d and e had 3 and 2; their places in this list turn that into 0 and 1.
    awaitTask(dao.updateTagOrder(
        { *awaitTask(dao.findById(QStringLiteral("d"))), *awaitTask(dao.findById(QStringLiteral("e"))) }));
    EXPECT_EQ(awaitTask(dao.findById(QStringLiteral("d")))->sort, 0);
    EXPECT_EQ(awaitTask(dao.findById(QStringLiteral("e")))->sort, 1);
}

} // namespace
