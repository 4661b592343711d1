// Who may read and change a book on the real server: members share its
// bills, a stranger's token reads nothing and changes nothing; invitations,
// leaving, moving bills between books, merging and category deletion.
#include "server/shelf_test_support.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <httplib.h>

#include <set>

namespace {

class BookOpsTest : public TwoShelfUsersTest {
protected:
    void SetUp() override
    {
        TwoShelfUsersTest::SetUp();
        if (HasFatalFailure())
            return;
        eve = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("eve")));
    }
    // Ann's book with Bob as a member, holding one bill of each.
    qint64 sharedBook()
    {
        const qint64 book = ann->createBook(QStringLiteral("home"));
        bob->join(ann->inviteCode(book));
        ann->push({ shelfBill(11, book, 10) });
        bob->push({ shelfBill(12, book, 10) });
        return book;
    }
    std::unique_ptr<ShelfUser> eve;
};

TEST_P(BookOpsTest, MembersSeeEachOthersBillsAndNobodyElseDoes)
{
    const qint64 book = sharedBook();
    ann->push({ shelfBill(13, -1, 10) }); // Ann's own default book
    EXPECT_EQ(ann->pullAll().changes.size(), 3u);
    const ShelfUser::Pulled bobs = bob->pullAll();
    EXPECT_EQ(bobs.changes.size(), 2u);
    EXPECT_EQ(bobs.changes.at(11)["userid"], "ann");
    EXPECT_EQ(bobs.changes.at(12)["userid"], "bob");
    EXPECT_TRUE(eve->pullAll().changes.empty());

    // Bob's edit of Ann's bill is not stored: it stays as she left it.
    EXPECT_TRUE(
        idsOf(bob->push({ shelfBill(11, book, 20, QStringLiteral("by bob")) })["update_ids"]).empty());
    const ShelfUser::Pulled anns = ann->pullAll();
    EXPECT_EQ(anns.changes.at(11)["remark"], "r11");
    EXPECT_EQ(anns.changes.at(11)["userid"], "ann");

    const Json members
        = ann->data(QStringLiteral("book/members"), { { QStringLiteral("bookid"), QString::number(book) } });
    ASSERT_EQ(members["list"].size(), 2u);
    EXPECT_EQ(members["list"][0]["id"], "ann"); // the owner first
    EXPECT_EQ(members["list"][1]["id"], "bob");

    // Each one's default book has its caller alone, whoever else shares a book with them.
    for (ShelfUser *u : { ann.get(), bob.get() }) {
        const Json own
            = u->data(QStringLiteral("book/members"), { { QStringLiteral("bookid"), QStringLiteral("-1") } });
        ASSERT_EQ(own["list"].size(), 1u);
        EXPECT_EQ(own["list"][0]["bookid"], -1);
        EXPECT_EQ(own["list"][0]["id"], u == ann.get() ? "ann" : "bob");
    }
}

// Every operation on a book names it; a token of someone who is not a
// member is refused and the book, its bills and members stay as they were.
TEST_P(BookOpsTest, AStrangerCannotReadOrChangeABook)
{
    const qint64 book = sharedBook();
    const QString b = QString::number(book);
    const QString code = ann->inviteCode(book);
    struct Case {
        const char *path;
        TestClient::Fields fields;
    };
    const Case cases[] = {
        { "book/members", { { QStringLiteral("bookid"), b } } },
        { "book/invitecode", { { QStringLiteral("bookid"), b } } },
        { "book/quit", { { QStringLiteral("bookid"), b }, { QStringLiteral("v"), QStringLiteral("bob") } } },
        { "book/delete", { { QStringLiteral("bookid"), b } } },
        { "book/deletecheck", { { QStringLiteral("bookid"), b } } },
        { "book/visible", { { QStringLiteral("bookid"), b } } },
        { "book/config",
            { { QStringLiteral("did"), b }, { QStringLiteral("v"), QStringLiteral("{\"range\":\"y\"}") } } },
        { "book/copy", { { QStringLiteral("v"), b } } },
        { "book/submit",
            { { QStringLiteral("v"), QStringLiteral("{\"name\":\"mine\",\"bookid\":%1}").arg(book) } } },
        { "data/clearbook",
            { { QStringLiteral("bookid"), b }, { QStringLiteral("start"), QStringLiteral("0") },
                { QStringLiteral("end"), QStringLiteral("9999999999") } } },
        { "data/mergebookv2",
            { { QStringLiteral("bookid"), b }, { QStringLiteral("did"), QStringLiteral("-1") } } },
        { "category/listv2", { { QStringLiteral("bookid"), b } } },
        { "category/submitv2",
            { { QStringLiteral("v"), QStringLiteral("x") }, { QStringLiteral("t"), QStringLiteral("0") },
                { QStringLiteral("bookid"), b } } },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.path);
        EXPECT_NE(eve->post(QString::fromLatin1(k.path), k.fields).ec(), 200);
    }
    // A push into the book or over its bills stores nothing of hers.
    const Json pushed
        = eve->push({ shelfBill(20, book, 10), shelfBill(11, -1, 99, QStringLiteral("taken")) }, { 12 });
    EXPECT_TRUE(idsOf(pushed["new_ids"]).empty());
    EXPECT_TRUE(idsOf(pushed["update_ids"]).empty());
    EXPECT_EQ(idsOf(pushed["conf_ids"]), std::set<qint64> { 11 }); // the id is someone else's

    const ShelfUser::Pulled after = ann->pullAll();
    EXPECT_EQ(after.changes.size(), 2u);
    EXPECT_EQ(after.changes.at(11)["remark"], "r11");
    EXPECT_TRUE(after.deletes.empty());
    const Json members = ann->data(QStringLiteral("book/members"), { { QStringLiteral("bookid"), b } });
    EXPECT_EQ(members["list"].size(), 2u);
    const Json list
        = ann->data(QStringLiteral("book/list"), { { QStringLiteral("t"), QStringLiteral("-1") } });
    ASSERT_EQ(list["list"].size(), 2u);
    EXPECT_EQ(list["list"][0]["bookid"], -1); // her default book
    EXPECT_EQ(list["list"][1]["name"], "home");
    EXPECT_EQ(list["list"][1]["visible"], 1);
    EXPECT_EQ(list["list"][1]["config"], nullptr);
    const Json eves
        = eve->data(QStringLiteral("book/list"), { { QStringLiteral("t"), QStringLiteral("-1") } })["list"];
    ASSERT_EQ(eves.size(), 1u);
    EXPECT_EQ(eves[0]["bookid"], -1) << "her own default book alone";
    EXPECT_EQ(eves[0]["userid"], "eve");
    // The invitation still opens the book for the one it was meant for.
    EXPECT_EQ(eve->post(QStringLiteral("book/infobycode"),
                     { { QStringLiteral("v"), QStringLiteral("' OR 1=1 --") } })
                  .ec(),
        404);
    EXPECT_EQ(eve->post(QStringLiteral("book/infobycode"), { { QStringLiteral("v"), code } }).ec(), 200);
}

TEST_P(BookOpsTest, ExpiredInvitesAreRefusedAndLeavingEndsAccess)
{
    const qint64 book = ann->createBook(QStringLiteral("home"));
    const QString code = ann->inviteCode(book);
    fixture->server().context().store.transaction(Store::Kind::Write, [&](Sql &s) {
        s.exec(QStringLiteral("UPDATE book_invite SET expires = 1 WHERE code = ?"), { code });
    });
    EXPECT_EQ(bob->post(QStringLiteral("book/addbycode"), { { QStringLiteral("v"), code } }).ec(), 404);

    bob->join(ann->inviteCode(book));
    ann->push({ shelfBill(1, book, 10) });
    EXPECT_EQ(bob->pullAll().changes.size(), 1u);
    // The owner cannot leave; the member can, and then reads nothing.
    EXPECT_NE(ann->post(QStringLiteral("book/quit"),
                     { { QStringLiteral("bookid"), QString::number(book) },
                         { QStringLiteral("v"), QStringLiteral("ann") } })
                  .ec(),
        200);
    bob->data(QStringLiteral("book/quit"),
        { { QStringLiteral("bookid"), QString::number(book) },
            { QStringLiteral("v"), QStringLiteral("bob") } });
    EXPECT_TRUE(bob->pullAll().changes.empty());
    EXPECT_TRUE(idsOf(bob->push({ shelfBill(2, book, 10) })["new_ids"]).empty());
}

// A bill moved to a book another member cannot see is gone for them; a
// merge moves every bill, and the members of the target see them.
TEST_P(BookOpsTest, MovedAndMergedBillsFollowTheirBook)
{
    const qint64 book = sharedBook();
    const ShelfUser::Pulled bobs = bob->pullAll();
    ann->push({ shelfBill(11, -1, 20) }); // into Ann's own book
    const ShelfUser::Pulled moved = bob->pullAll(bobs.lastTimes);
    EXPECT_EQ(moved.deletes, std::vector<qint64> { 11 });
    EXPECT_TRUE(moved.changes.empty());

    const qint64 trip = ann->createBook(QStringLiteral("trip"));
    ann->push({ shelfBill(30, trip, 10), shelfBill(31, trip, 10) });
    const ShelfUser::Pulled annsBefore = ann->pullAll();
    const Json merged = ann->data(QStringLiteral("data/mergebookv2"),
        { { QStringLiteral("bookid"), QString::number(trip) },
            { QStringLiteral("did"), QString::number(book) } });
    EXPECT_EQ(merged["billCount"], 2);
    const ShelfUser::Pulled after = bob->pullAll(moved.lastTimes);
    EXPECT_EQ(after.changes.size(), 2u);
    EXPECT_EQ(after.changes.at(30)["bookid"], book);
    // Ann reads both books: the moved copies come without a departure beside
    // them, which would make her device drop them.
    const ShelfUser::Pulled annsAfter = ann->pullAll(annsBefore.lastTimes);
    EXPECT_EQ(annsAfter.changes.size(), 2u);
    EXPECT_TRUE(annsAfter.deletes.empty());
    // A bill she moves herself between her books is no departure for her either.
    ann->push({ shelfBill(11, book, 20) });
    const ShelfUser::Pulled movedBack = ann->pullAll(annsAfter.lastTimes);
    EXPECT_EQ(movedBack.changes.count(11), 1u);
    EXPECT_TRUE(movedBack.deletes.empty());
}

// The members of a merged book become members of the target, so nobody
// loses sight of the bills; a merge that would strand them is refused and
// changes nothing.
TEST_P(BookOpsTest, MergedBooksBringTheirMembers)
{
    const qint64 home = sharedBook(); // Ann's, with Bob
    const qint64 trip = ann->createBook(QStringLiteral("trip"));
    eve->join(ann->inviteCode(trip));
    ann->push({ shelfBill(30, trip, 10) });
    const qint64 bobs = bob->createBook(QStringLiteral("bob's"));
    eve->join(bob->inviteCode(bobs));
    bob->push({ shelfBill(40, bobs, 10) });
    auto merge = [](const ShelfUser &who, qint64 from, qint64 to) {
        return who.post(QStringLiteral("data/mergebookv2"),
            { { QStringLiteral("bookid"), QString::number(from) },
                { QStringLiteral("did"), QString::number(to) } });
    };
    auto memberIds = [&](qint64 book) {
        const Json members = ann->data(
            QStringLiteral("book/members"), { { QStringLiteral("bookid"), QString::number(book) } });
        std::set<QString> ids;
        for (const Json &m : members["list"])
            ids.insert(fromStd(m["id"].get<std::string>()));
        return ids;
    };

    // Into the default book, which nobody shares; into a book whose owner
    // did not let the source's members in.
    EXPECT_NE(merge(*ann, trip, -1).ec(), 200);
    EXPECT_NE(merge(*bob, bobs, home).ec(), 200);
    EXPECT_EQ(eve->pullAll().changes.size(), 2u) << "both books' bills stayed where they were";
    EXPECT_EQ(memberIds(home), (std::set<QString> { "ann", "bob" }));

    const Json merged = ann->data(QStringLiteral("data/mergebookv2"),
        { { QStringLiteral("bookid"), QString::number(trip) },
            { QStringLiteral("did"), QString::number(home) } });
    EXPECT_EQ(merged["memberCount"], 1);
    EXPECT_EQ(memberIds(home), (std::set<QString> { "ann", "bob", "eve" }));
    const ShelfUser::Pulled eves = eve->pullAll();
    EXPECT_EQ(eves.changes.count(30), 1u);
    EXPECT_EQ(eves.changes.count(11), 1u) << "the target's own bills too";
    // A book without other members merges into the default book.
    const qint64 solo = ann->createBook(QStringLiteral("solo"));
    EXPECT_EQ(ann->data(QStringLiteral("data/mergebookv2"),
                  { { QStringLiteral("bookid"), QString::number(solo) },
                      { QStringLiteral("did"), "-1" } })["memberCount"],
        0);
}

TEST_P(BookOpsTest, DeletingACategoryMovesItsBillsAndClearingARangeDeletesThem)
{
    const qint64 book = sharedBook();
    const QString b = QString::number(book);
    auto category = [&](const char *name) {
        return ann
            ->data(QStringLiteral("category/submitv2"),
                { { QStringLiteral("v"), QString::fromUtf8(name) },
                    { QStringLiteral("t"), QStringLiteral("0") },
                    { QStringLiteral("icon"), QStringLiteral("food") },
                    { QStringLiteral("bookid"), b } })["id"]
            .get<qint64>();
    };
    const qint64 food = category("food");
    const qint64 meals = category("meals");
    ann->push(
        { shelfBill(40, book, 10, QString(), food, 1000), shelfBill(41, book, 10, QString(), food, 5000) });
    const Json check = ann->data(
        QStringLiteral("category/deletecheckv2"), { { QStringLiteral("did"), QString::number(food) } });
    EXPECT_EQ(check["count"], 2);
    const ShelfUser::Pulled before = bob->pullAll();
    ann->data(QStringLiteral("category/deletev2"),
        { { QStringLiteral("did"), QString::number(food) },
            { QStringLiteral("newcateid"), QString::number(meals) } });
    const ShelfUser::Pulled moved = bob->pullAll(before.lastTimes);
    ASSERT_EQ(moved.changes.size(), 2u);
    EXPECT_EQ(moved.changes.at(40)["cateid"], meals);
    const Json roots
        = bob->data(QStringLiteral("category/listv2"), { { QStringLiteral("bookid"), b } })["list"];
    std::set<std::string> names;
    for (const Json &root : roots)
        names.insert(root["name"].get<std::string>());
    EXPECT_TRUE(names.count("meals"));
    EXPECT_FALSE(names.count("food"));

    ann->data(QStringLiteral("data/clearbook"),
        { { QStringLiteral("bookid"), b }, { QStringLiteral("start"), QStringLiteral("0") },
            { QStringLiteral("end"), QStringLiteral("2000") } });
    const ShelfUser::Pulled cleared = bob->pullAll(moved.lastTimes);
    EXPECT_EQ(cleared.deletes, std::vector<qint64> { 40 });
}

// A spending or an income needs a category: a new book starts with the
// shipped catalogue of its own, shared by its members.
TEST_P(BookOpsTest, ANewBookStartsWithTheShippedCategories)
{
    const qint64 book = ann->createBook(QStringLiteral("trip"));
    bob->join(ann->inviteCode(book));
    const Json roots = bob->data(
        QStringLiteral("category/listv2"), { { QStringLiteral("bookid"), QString::number(book) } })["list"];
    ASSERT_FALSE(roots.empty());
    std::set<qint64> types;
    for (const Json &root : roots) {
        EXPECT_EQ(root["bookid"], book);
        types.insert(root["type"].get<qint64>());
    }
    EXPECT_EQ(types, (std::set<qint64> { 0, 1 })) << "spending and income";
    const Json own = ann->data(
        QStringLiteral("category/listv2"), { { QStringLiteral("bookid"), QStringLiteral("-1") } })["list"];
    EXPECT_NE(roots[0]["id"], own[0]["id"]) << "the book's own categories, not the default book's";
}

// A cover chosen on one machine of a household is drawn on the others: one
// on the address the chooser reached the server at is kept as its key,
// which each app joins to the address its own machine uses.
TEST_P(BookOpsTest, ACoverOnTheServersOwnAddressIsKeptAsAKeyEveryMachineReaches)
{
    const QString here = fixture->server().baseUrl();
    struct Case {
        QString sent;
        QString kept;
    };
    const std::vector<Case> cases {
        { here + QStringLiteral("/covers/dovane_cover_03.png!headimages"),
            QStringLiteral("covers/dovane_cover_03.png") },
        { here + QStringLiteral("/headerimages2/book_cover_default.jpg!headerimages2"),
            QStringLiteral("headerimages2/book_cover_default.jpg") },
        { QStringLiteral("https://img.example.com/c.png"), QStringLiteral("https://img.example.com/c.png") },
        { QStringLiteral("http://127.0.0.2:1/covers/dovane_cover_03.png"),
            QStringLiteral("http://127.0.0.2:1/covers/dovane_cover_03.png") },
        { QStringLiteral("--"), QStringLiteral("--") },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.sent.toStdString());
        const Json made = ann->data(QStringLiteral("book/submit"),
            { { QStringLiteral("v"),
                dumpJsonText(Json { { "name", "trip" }, { "cover", toStd(k.sent) } }) } });
        EXPECT_EQ(made["v"]["cover"], toStd(k.kept));
        // An edit is kept the same way.
        const Json edited = ann->data(QStringLiteral("book/submit"),
            { { QStringLiteral("v"),
                dumpJsonText(Json {
                    { "bookid", made["v"]["bookid"] }, { "name", "trip" }, { "cover", toStd(k.sent) } }) } });
        EXPECT_EQ(edited["v"]["cover"], toStd(k.kept));
    }

    // Another machine reaches the server at another address: the kept key,
    // joined as the app joins it, is drawn there.
    ann->data(QStringLiteral("book/submit"),
        { { QStringLiteral("v"),
            dumpJsonText(Json { { "bookid", -1 }, { "name", "home" },
                { "cover", toStd(here + QStringLiteral("/covers/dovane_cover_05.png!headimages")) } }) } });
    const QByteArray otherHost = "192.168.1.5:" + QByteArray::number(QUrl(here).port());
    TestClient::Fields fields { { QStringLiteral("uid"), ann->id },
        { QStringLiteral("t"), QStringLiteral("-1") } };
    const auto list = ann->client.postRaw(QStringLiteral("book/list"), TestClient::formBody(fields),
        [&](QList<QPair<QByteArray, QByteArray>> &h) {
            h.append({ "Host", otherHost });
        });
    ASSERT_EQ(list.ec(), 200);
    QString key;
    for (const Json &b : list.data()["list"])
        if (b["bookid"] == -1)
            key = fromStd(b["cover"].get<std::string>());
    ASSERT_EQ(key, QStringLiteral("covers/dovane_cover_05.png"));
    httplib::Client http(here.toStdString());
    const auto picture = http.Get(("/" + key + QStringLiteral("!headimages")).toStdString());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
}

INSTANTIATE_TEST_SUITE_P(Backends, BookOpsTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<Backend> &info) { return std::string(backendName(info.param)); });

} // namespace
