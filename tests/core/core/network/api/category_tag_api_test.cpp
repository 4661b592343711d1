/*
 * Checks the category and tag clients: which optional fields a request carries, and what the
 * server's store gives back after a change. The table tests make a call and then compare the
 * request just received, while the round-trip tests save items and feed the returned ids into
 * later calls. Category ids are numbers and tag ids are text, which shows in the arrays sent for a
 * new order. The last test covers paging and which failures of the tag pull reach the user as a
 * toast.
 */
#include "core/network/api/category_api.h"
#include "core/network/api/tag_api.h"
#include "support/wire_cases.h"

namespace {

class CategoryTagApiTest : public ApiFixture { };

TEST_F(CategoryTagApiTest, CategoryFieldsFollowTheirConditions)
{
    const QString uid = signIn();
    // In these calls -1 means that no value is given, and the field is left out instead of being
    // sent as -1. Listing with type -1 therefore has no "t", and deleting with -1 has no
    // "newcateid".
    const WireCase cases[] = {
        { "list of all types", [&] { run(CategoryAPI().list(uid, 5, -1)); }, "category/listv2",
            { { "uid", uid }, { "bookid", "5" } } },
        { "list of one type", [&] { run(CategoryAPI().list(uid, 5, 1)); }, "category/listv2",
            { { "uid", uid }, { "bookid", "5" }, { "t", "1" } } },
        { "new root",
            [&] {
                // Three fields are missing for a new root: bookid because it is nullopt, parentid
                // and did because they are -1. Type 0 is a real value and is sent.
                run(CategoryAPI().submit(
                    uid, std::nullopt, -1, -1, QStringLiteral("餐饮"), QStringLiteral("food"), 0));
            },
            "category/submitv2", { { "uid", uid }, { "v", "餐饮" }, { "t", "0" }, { "icon", "food" } } },
        { "edit of a sub-category",
            [&] {
                // The arguments run book, parent, own id, so 5, 9, 12 arrive as bookid 5, parentid
                // 9 and did 12. Swapping the last two would still compile.
                run(CategoryAPI().submit(uid, 5, 9, 12, QStringLiteral("早餐"), QStringLiteral("egg"), 0));
            },
            "category/submitv2",
            { { "uid", uid }, { "v", "早餐" }, { "t", "0" }, { "icon", "egg" }, { "bookid", "5" },
                { "did", "12" }, { "parentid", "9" } } },
        { "bulk add",
            [&] {
                // The 0 after the book id produces no field, and the last argument, 1, arrives as
                // "t".
                run(CategoryAPI().submitMultiple(
                    uid, 5, 0, Json::array({ Json { { "icon", "a" }, { "name", "A" } } }), 1));
            },
            "category/submitmultiple",
            { { "uid", uid }, { "v", R"([{"icon":"a","name":"A"}])" }, { "t", "1" }, { "bookid", "5" } } },
        { "reorder",
            [&] {
                run(CategoryAPI().reorder(uid, { 3, 1, 2 }));
            },
            "category/reorder2", { { "uid", uid }, { "v", "[3,1,2]" } } },
        { "move", [&] { run(CategoryAPI().moveSubCategory(uid, 4, 8)); }, "category/movesubcate",
            { { "uid", uid }, { "did", "4" }, { "parentid", "8" } } },
        { "to a root", [&] { run(CategoryAPI().changeLevel(uid, 4, -1)); }, "category/changelevel",
            { { "uid", uid }, { "did", "4" } } },
        { "delete without a replacement", [&] { run(CategoryAPI().deleteCategory(uid, 4, -1)); },
            "category/deletev2", { { "uid", uid }, { "did", "4" } } },
        { "delete with a replacement", [&] { run(CategoryAPI().deleteCategory(uid, 4, 6)); },
            "category/deletev2", { { "uid", uid }, { "did", "4" }, { "newcateid", "6" } } },
        { "delete check", [&] { run(CategoryAPI().deleteCheck(uid, 4)); }, "category/deletecheckv2",
            { { "uid", uid }, { "did", "4" } } },
        { "icons", [&] { run(CategoryAPI().iconList()); }, "category/iconlist", {} },
    };
    for (const WireCase &c : cases) {
        // Several cases share a path, such as category/submitv2, so a request has to be checked
        // before the next call replaces it as the latest one.
        c.call();
        expectWire(server, c);
    }
    // Signed in, the icon list still carries "fr".
    EXPECT_EQ(fieldNames(last("category/iconlist")), QStringList { "fr" });
}

TEST_F(CategoryTagApiTest, CategoriesRoundTripThroughTheServerStore)
{
    const QString uid = signIn();
    const auto saved
        = awaitTask(CategoryAPI().submit(uid, 5, -1, -1, QStringLiteral("交通"), QStringLiteral("bus"), 0));
    ASSERT_EQ(saved.ec, 200);
    // The id is optional in the record, so it is asserted before it is dereferenced.
    ASSERT_TRUE(saved.data->id.has_value());
    const qint64 id = *saved.data->id;
    // A category of type 1 in the same book gives the type filter something to leave out: type 0
    // must return one entry and -1 both.
    run(CategoryAPI().submit(uid, 5, -1, -1, QStringLiteral("工资"), QStringLiteral("pay"), 1));

    const auto expenses = awaitTask(CategoryAPI().list(uid, 5, 0));
    ASSERT_EQ(expenses.data->size(), 1);
    EXPECT_EQ((*expenses.data)[0].name, QStringLiteral("交通"));
    EXPECT_EQ((*expenses.data)[0].bookId, 5);
    EXPECT_EQ(awaitTask(CategoryAPI().list(uid, 5, -1)).data->size(), 2);

    EXPECT_EQ(awaitTask(CategoryAPI().deleteCategory(uid, id, -1)).data, 1);
    // Deleting the same id again gives 0 where the first delete gave 1, so the number tells
    // whether something was removed.
    EXPECT_EQ(awaitTask(CategoryAPI().deleteCategory(uid, id, -1)).data, 0);
    const auto check = awaitTask(CategoryAPI().deleteCheck(uid, id));
    // With the category already gone, the check comes back as two zeros and not as missing data.
    EXPECT_EQ(*check.data, (CategoryDeleteCheck { 0, 0 }));
}

TEST_F(CategoryTagApiTest, TagsAndGroups)
{
    const QString uid = signIn();
    const auto group = awaitTask(TagAPI().submitGroup(uid, std::nullopt, QStringLiteral("出行")));
    ASSERT_EQ(group.ec, 200);
    // A group without an id is a new one, and its request has no "did" at all.
    EXPECT_EQ(fieldNames(last("tag/submitgroup")), (QStringList { "uid", "v", "fr" }));
    const QString gid = group.data->id;

    // The arguments after uid are group, own id, name and colour. An absent group or colour is
    // written as null inside "v", while the own id is a separate "did" field that is left out for
    // a new tag.
    const auto loose = awaitTask(
        TagAPI().submitTag(uid, std::nullopt, std::nullopt, QStringLiteral("零散"), std::nullopt));
    ASSERT_EQ(loose.ec, 200);
    EXPECT_EQ(last("tag/submittag").formField("v"), R"({"groupid":null,"name":"零散","color":null})");
    EXPECT_FALSE(fieldNames(last("tag/submittag")).contains("did"));
    // This tag goes into the group made above, so the listing has one grouped and one loose tag to
    // sort out.
    run(TagAPI().submitTag(uid, gid, std::nullopt, QStringLiteral("打车"), QStringLiteral("#ff0000")));

    const auto groups = awaitTask(TagAPI().listAll(uid));
    // The caller passes nothing but the uid; status -1 and lasttime 0 are filled in by listAll.
    EXPECT_EQ(last("tag/list").formFields(),
        (QList<F> { { "uid", uid }, { "status", "-1" }, { "lasttime", "0" }, { "fr", uid } }));
    // The tags of no group come last, in a group without an id.
    ASSERT_EQ(groups.data->size(), 2);
    EXPECT_TRUE((*groups.data)[1].id.isEmpty());
    // A size of 1 also shows that the loose tag is not repeated inside the real group.
    ASSERT_EQ((*groups.data)[0].tags->size(), 1);
    EXPECT_EQ((*(*groups.data)[0].tags)[0].name, QStringLiteral("打车"));
    EXPECT_EQ(loose.data->name, QStringLiteral("零散"));

    // Ids such as t1 and g2 are made up and not taken from a reply, since these cases look at the
    // request.
    const WireCase cases[] = {
        { "delete tag", [&] { run(TagAPI().deleteTag(uid, QStringLiteral("t1"))); }, "tag/deletetag",
            { { "uid", uid }, { "did", "t1" } } },
        { "delete group", [&] { run(TagAPI().deleteGroup(uid, gid)); }, "tag/deletegroup",
            { { "uid", uid }, { "did", gid } } },
        { "archive", [&] { run(TagAPI().archiveTag(uid, QStringLiteral("t1"))); }, "tag/archivetag",
            { { "uid", uid }, { "did", "t1" } } },
        { "group order",
            [&] {
                // Text ids are quoted inside the array, unlike the numeric ids of categories.
                run(TagAPI().reOrderGroups(uid, { QStringLiteral("g2"), QStringLiteral("g1") }));
            },
            "tag/reordergroup", { { "uid", uid }, { "v", R"(["g2","g1"])" } } },
        { "tag order", [&] { run(TagAPI().reOrderTags(uid, { QStringLiteral("t2") })); }, "tag/reordertag",
            { { "uid", uid }, { "v", R"(["t2"])" } } },
        { "sync page", [&] { run(TagAPI().syncAll(uid, 1, 1700000000)); }, "tag/syncall",
            { { "uid", uid }, { "lasttime", "1700000000" }, { "page", "1" } } },
    };
    for (const WireCase &c : cases) {
        c.call();
        expectWire(server, c);
    }
}

TEST_F(CategoryTagApiTest, TagPullPagesAndStaysSilent)
{
    const QString uid = signIn();
    // Three tags are put straight into the store. The first page then holds two of them and
    // reports more, and the second page is the last.
    for (int i = 0; i < 3; ++i)
        peer->putItem(
            uid, "tags", Json { { "id", "t" + std::to_string(i) }, { "name", "n" }, { "groupid", nullptr } });
    // Pages count from 0; the third argument is the lasttime to pull from.
    const auto first = awaitTask(TagAPI().syncAll(uid, 0, 0));
    EXPECT_EQ(first.hasMore, true);
    EXPECT_EQ((*first.data)["update"].size(), 2u);
    const auto second = awaitTask(TagAPI().syncAll(uid, 1, 0));
    EXPECT_EQ(second.hasMore, false);

    peer->failNext("tag/syncall", ApiFault::EmptyMessage);
    // A server failure with an empty message gives ec 500 and no toast.
    EXPECT_EQ(awaitTask(TagAPI().syncAll(uid, 0, 0)).ec, 500);
    EXPECT_TRUE(toasts.isEmpty());
    // A time-out still shows its toast.
    server.setFault("/tag/syncall", PeerFault::Delay, 1, 26 * kMsPerSecond + 500);
    // The delay of 26.5 seconds outlasts the client's wait, so the call ends in -1 and not in a
    // code from the server. The list was empty until now, so the one toast belongs to this call.
    EXPECT_EQ(awaitTask(TagAPI().syncAll(uid, 0, 0)).ec, -1);
    EXPECT_EQ(toasts.size(), 1);
}

} // namespace
