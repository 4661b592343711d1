/*
 * Runs ManagePresenter against a fake server and a real local database, and compares both after
 * each operation. Requests go to the server first; rows, refresh stamps and events change only
 * once it has accepted, so a refusal leaves the local side as it was. If the server accepts but
 * the local write fails, the caller gets a Table failure and a full sync is forced. Other tests
 * destroy the presenter or overlap its downloads while a reply is pending, to pin what is still
 * stored and what is dropped.
 */
#include "core/category/manage_presenter.h"

#include "common/records/bill.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv_keys.h"
#include "support/presenter_fixture.h"

namespace {

class ManagePresenterTest : public PresenterFixture {
protected:
    // Sort equals the id, so lists come back in id order until a test reorders them. The level
    // follows from the parent: -1 gives a root at level 1, a positive id a subcategory at level 2.
    Json cat(qint64 id, int type, qint64 book = 5, qint64 parent = -1, const char *name = "餐饮") const
    {
        return Json { { "id", id }, { "name", name }, { "type", type }, { "sort", int(id) },
            { "icon", "food" }, { "userid", toStd(uid) }, { "parentid", parent }, { "editable", 1 },
            { "level", parent > 0 ? 2 : 1 }, { "bookid", book } };
    }
    // An empty owner means the signed-in user; pass another name for a bill of a different member
    // of the book.
    void putBill(qint64 id, qint64 cate, qint64 book, QString owner = QString(), double money = 10)
    {
        Bill b;
        b.id = id;
        b.cateid = cate;
        b.bookId = book;
        b.money = money;
        b.userid = owner.isEmpty() ? uid : owner;
        putRow(QStringLiteral("user_bill"), b.toDbJson());
    }
    // Every local bill as "id:cateid@bookid", in id order.
    QStringList bills()
    {
        QStringList out;
        for (const Json &b : rowsOf(QStringLiteral("user_bill")))
            out << QStringLiteral("%1:%2@%3")
                       .arg(b["id"].get<qint64>())
                       .arg(b["cateid"].get<qint64>())
                       .arg(b["bookid"].get<qint64>());
        // This sorts text, which matches id order only while all ids have the same number of
        // digits, as the two-digit bill ids here do.
        out.sort();
        return out;
    }
    // Adds up the bills of all owners in the book, so a bill that was lost, doubled or moved by
    // mistake changes the sum.
    double bookTotal(qint64 book)
    {
        double total = 0;
        for (const Json &b : rowsOf(QStringLiteral("user_bill"), QStringLiteral("bookid=?"), { book }))
            total += b["money"].get<double>();
        return total;
    }
    // Fills the server side only. A test that does not download afterwards must also put the row
    // in the local table.
    void serverHas(const Json &c) { peer->putItem(uid, "categories", c); }

    // Local roots of a book and type as "id[sub,sub]" texts.
    QStringList localTree(qint64 book, int type)
    {
        // Uses its own presenter, so the tree can be read even after a test has destroyed the one
        // it was testing.
        ManagePresenter p;
        const Result<QList<Category>> roots = awaitTask(p.loadList(book, type));
        EXPECT_TRUE(roots.ok());
        QStringList out;
        for (const Category &r : roots.value()) {
            QString s = QString::number(*r.id);
            if (r.subList && !r.subList->isEmpty()) {
                QStringList subs;
                for (const Category &c : *r.subList)
                    subs << QString::number(*c.id);
                s += QLatin1Char('[') + subs.join(QLatin1Char(',')) + QLatin1Char(']');
            }
            out << s;
        }
        return out;
    }

    // Book and type together form the key, so each list of a book grows old separately.
    static bool stamped(qint64 book, int type)
    {
        return KV::getUserInt(KVKeys::getCategoryRefreshTime(book, type)).has_value();
    }
};

TEST_F(ManagePresenterTest, FirstDownloadStoresBothTypesAndStampsThem)
{
    serverHas(cat(1, 0));
    serverHas(cat(2, 0));
    serverHas(cat(3, 0, 5, 1, "早餐"));
    serverHas(cat(4, 7)); // a type the client does not know
    ManagePresenter p;
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 0));

    // Type -1 asks for both lists in one request, which then carries no "t" field.
    const Result<CategoryTypeLists> r = awaitTask(p.refresh(5, -1));
    ASSERT_TRUE(r.ok());
    // Roots, the subcategory nested in its root as the server sends it.
    ASSERT_EQ(r.value().expense.size(), 2);
    EXPECT_EQ(r.value().expense[0].getSubListCount(), 1);
    EXPECT_TRUE(r.value().income.isEmpty());
    EXPECT_TRUE(last("category/listv2").formField(QStringLiteral("t")).isNull());
    EXPECT_EQ(localTree(5, 0), (QStringList { "1[3]", "2" }));
    EXPECT_TRUE(rowsOf(QStringLiteral("category"), QStringLiteral("id=4")).empty());
    // Both keys, even without an income category.
    EXPECT_TRUE(stamped(5, 0));
    EXPECT_TRUE(stamped(5, 1));
    EXPECT_FALSE(ManagePresenter::needRefresh(5, 0));
}

TEST_F(ManagePresenterTest, TheLocalCopyIsDueAgainAfterADay)
{
    ManagePresenter p;
    // Only income is downloaded, so only income is stamped and expense stays due.
    awaitTask(p.refresh(5, 1));
    EXPECT_FALSE(ManagePresenter::needRefresh(5, 1));
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 0));
    advanceMs(3600000);
    EXPECT_FALSE(ManagePresenter::needRefresh(5, 1));
    // Brings the age to exactly 86400000 ms, one day, which still counts as fresh. The next single
    // millisecond makes the list due, so the limit itself is not yet too old.
    advanceMs(86400000 - 3600000);
    EXPECT_FALSE(ManagePresenter::needRefresh(5, 1));
    advanceMs(1);
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 1));
}

TEST_F(ManagePresenterTest, AFailedDownloadKeepsTheLocalRowsAndStampsNothing)
{
    serverHas(cat(1, 0));
    ManagePresenter p;
    ASSERT_TRUE(awaitTask(p.refresh(5, 0)).ok());
    // Kept from the good download, to show later that neither failure rewrote it.
    const qint64 stamp = *KV::getUserInt(KVKeys::getCategoryRefreshTime(5, 0));
    // Moves past the day, so the last check can show that a failed attempt does not postpone the
    // next one.
    advanceMs(86400001);
    serverHas(cat(2, 0));

    // Two different failures follow: a reply in which the server refuses, reported as kind Server,
    // and then a plain HTTP 500.
    peer->failNext("category/listv2", ApiFault::EmptyMessage);
    const Result<CategoryTypeLists> refused = awaitTask(p.refresh(5, 0));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind, Failure::Kind::Server);
    server.setFault("/category/listv2", PeerFault::Http500, 1);
    EXPECT_FALSE(awaitTask(p.refresh(5, 0)).ok());

    EXPECT_EQ(localTree(5, 0), QStringList { "1" });
    EXPECT_EQ(KV::getUserInt(KVKeys::getCategoryRefreshTime(5, 0)), stamp);
    EXPECT_TRUE(ManagePresenter::needRefresh(5, 0));
}

TEST_F(ManagePresenterTest, ACategoryDeletedOnTheServerLeavesWithTheNextDownload)
{
    serverHas(cat(1, 0));
    serverHas(cat(2, 0));
    ManagePresenter p;
    awaitTask(p.refresh(5, 0));
    // Another device deletes category 2.
    awaitTask(CategoryAPI().deleteCategory(uid, 2, -1));
    awaitTask(p.refresh(5, 0));
    EXPECT_EQ(localTree(5, 0), QStringList { "1" });
}

TEST_F(ManagePresenterTest, DeletingMovesTheBillsToTheCategoryThatTakesThemOver)
{
    serverHas(cat(1, 0));
    serverHas(cat(2, 0));
    ManagePresenter p;
    awaitTask(p.refresh(5, 0));
    // Bill 71 is in the category to be deleted and bill 72 in the one that takes over, so only 71
    // may move.
    putBill(71, 2, 5);
    putBill(72, 1, 5);
    int refreshes = 0;
    // The lambda writes to a local counter by reference, so the listener has to be removed before
    // the counter goes out of scope.
    auto listener = eventBus().addListener(
        QStringLiteral("bill.main_refresh_local"), [&](const QVariant &) { ++refreshes; });

    // The arguments are the category to delete, the one that takes its bills and the book those
    // bills go to.
    ASSERT_TRUE(awaitTask(p.deleteCategory(2, 1, 6)).ok());
    EXPECT_EQ(localTree(5, 0), QStringList { "1" });
    const auto moved = rowsOf(QStringLiteral("user_bill"), QStringLiteral("id=71"));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]["cateid"], 1);
    EXPECT_EQ(moved[0]["bookid"], 6);
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill"), QStringLiteral("id=72"))[0]["bookid"], 5);
    EXPECT_EQ(last("category/deletev2").formField(QStringLiteral("newcateid")), QStringLiteral("1"));
    EXPECT_EQ(refreshes, 1);

    // A category the server no longer has ("v" 0) stays locally; its bills
    // still move, to none.
    putBill(73, 1, 5);
    putRow(QStringLiteral("category"), cat(9, 0));
    ASSERT_TRUE(awaitTask(p.deleteCategory(9, -1, std::nullopt)).ok());
    EXPECT_EQ(rowsOf(QStringLiteral("category"), QStringLiteral("id=9")).size(), 1u);
    // A new category of -1 means none, and is sent by leaving the field out rather than as the
    // number.
    EXPECT_TRUE(last("category/deletev2").formField(QStringLiteral("newcateid")).isNull());

    // A refused delete changes nothing.
    peer->failNext("category/deletev2", ApiFault::EmptyMessage);
    // Bill 73 sits in category 1, so its unchanged cateid below shows that the refusal stopped the
    // move as well as the delete.
    EXPECT_FALSE(awaitTask(p.deleteCategory(1, -1, std::nullopt)).ok());
    EXPECT_EQ(localTree(5, 0), (QStringList { "1", "9" }));
    EXPECT_EQ(rowsOf(QStringLiteral("user_bill"), QStringLiteral("id=73"))[0]["cateid"], 1);
    eventBus().removeListener(QStringLiteral("bill.main_refresh_local"), listener);
}

TEST_F(ManagePresenterTest, BillsMovedToAnotherBookTakeItsName)
{
    serverHas(cat(1, 0));
    serverHas(cat(2, 0));
    ManagePresenter p;
    awaitTask(p.refresh(5, 0));
    Json book6 = Json { { "bookid", 6 }, { "userid", toStd(uid) }, { "name", "Travel" } };
    // The new book name can only come from this local row, as the delete call passes just the book
    // id.
    putRow(QStringLiteral("user_book2"), book6);
    Bill b;
    b.id = 71;
    b.cateid = 2;
    b.bookId = 5;
    // A bill carries its own copy of the book name. Changing bookid alone would leave "Home" on a
    // bill that is now in book 6.
    b.bookName = QStringLiteral("Home");
    b.money = 10;
    b.userid = uid;
    putRow(QStringLiteral("user_bill"), b.toDbJson());

    ASSERT_TRUE(awaitTask(p.deleteCategory(2, 1, 6)).ok());
    const auto moved = rowsOf(QStringLiteral("user_bill"), QStringLiteral("id=71"));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]["bookid"], 6);
    EXPECT_EQ(moved[0]["bookname"], "Travel");
}

TEST_F(ManagePresenterTest, SubmitAndReorderWriteWhatTheServerAccepted)
{
    ManagePresenter p;
    int updates = 0;
    auto listener = eventBus().addListener(QStringLiteral("category.update"), [&](const QVariant &v) {
        // The event carries the category type, so a listener can tell which list to reload.
        EXPECT_EQ(v.toInt(), 1);
        ++updates;
    });
    ASSERT_TRUE(awaitTask(p.submit(5, -1, -1, QStringLiteral("工资"), QStringLiteral("pay"), 1)).ok());
    ASSERT_TRUE(awaitTask(p.submit(5, -1, -1, QStringLiteral("奖金"), QStringLiteral("gift"), 1)).ok());
    EXPECT_EQ(updates, 2);
    QList<Category> roots = awaitTask(p.loadList(5, 1)).value();
    ASSERT_EQ(roots.size(), 2);
    // Reversing two roots puts the second one first; its id must then lead the list read back from
    // the database.
    std::reverse(roots.begin(), roots.end());
    const qint64 first = *roots[0].id;
    ASSERT_TRUE(awaitTask(p.reOrder(roots, 1, true)).ok());
    EXPECT_EQ(*awaitTask(p.loadList(5, 1)).value().front().id, first);

    peer->failNext("category/submitv2", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.submit(5, -1, -1, QStringLiteral("x"), QStringLiteral("x"), 1)).ok());
    EXPECT_EQ(awaitTask(p.loadList(5, 1)).value().size(), 2);
    // Still two: neither the reorder nor the refused submit sends category.update.
    EXPECT_EQ(updates, 2);
    eventBus().removeListener(QStringLiteral("category.update"), listener);
}

TEST_F(ManagePresenterTest, ARowThatCannotBeWrittenAfterTheServersSuccessFailsAndForcesASync)
{
    ManagePresenter p;
    int updates = 0;
    auto listener
        = eventBus().addListener(QStringLiteral("category.update"), [&](const QVariant &) { ++updates; });
    // The server has no fault set, so it accepts the category and only the local write fails. The
    // two sides now differ, which is why a sync has to be forced.
    failWritesOn(QStringLiteral("category"));
    const Done done = awaitTask(p.submit(5, -1, -1, QStringLiteral("工资"), QStringLiteral("pay"), 1));
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.failure().kind, Failure::Kind::Table);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(pumpUntil([&] { return syncForced(); }));
    eventBus().removeListener(QStringLiteral("category.update"), listener);
}

TEST_F(ManagePresenterTest, ACategoryTheServerAcceptedIsStoredWhenThePageClosesFirst)
{
    int updates = 0;
    auto listener
        = eventBus().addListener(QStringLiteral("category.update"), [&](const QVariant &) { ++updates; });
    // Made with new so that the test decides the moment it is destroyed.
    auto *p = new ManagePresenter;
    // Holds back one reply for 300 ms, which leaves time to delete the presenter in between.
    server.setFault("/category/submitv2", PeerFault::Delay, 1, 300);
    auto saving = p->submit(5, -1, -1, QStringLiteral("工资"), QStringLiteral("pay"), 1);
    // The request must have reached the server first. Deleting earlier could cancel it before the
    // server accepted anything, and the test would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo("/category/submitv2").isEmpty(); }));
    delete p; // the page went away while the reply was on its way
    // The waiting caller sees a cancelled task even though the category is stored and the event is
    // sent, so cancelled does not mean that nothing happened.
    EXPECT_TRUE(awaitTask(std::move(saving)).cancelled());
    EXPECT_EQ(localTree(5, 1).size(), 1);
    EXPECT_EQ(updates, 1);
    eventBus().removeListener(QStringLiteral("category.update"), listener);
}

TEST_F(ManagePresenterTest, SignedOutTheDefaultBookIsTheLocalUsers)
{
    // Both rows are in the default book, -1, and differ only in owner. After the sign-out the row
    // of u10001 must be found and that of the former user hidden.
    putRow(QStringLiteral("category"), [&] {
        Json c = cat(1, 0, -1);
        c["userid"] = "u10001";
        return c;
    }());
    putRow(QStringLiteral("category"), cat(2, 0, -1));
    signOutLocally();
    EXPECT_EQ(localTree(-1, 0), QStringList { "1" });
}

TEST_F(ManagePresenterTest, OnlyTheLatestOfOverlappingDownloadsIsStored)
{
    serverHas(cat(1, 0));
    ManagePresenter p;
    // The delay applies to one request, so the first download is slow and the second can overtake
    // it.
    server.setFault("/category/listv2", PeerFault::Delay, 1, 400);
    auto slow = p.refresh(5, 0);
    // Lets the first request go out and take the delay before the second one starts.
    pumpEvents(100);
    serverHas(cat(2, 0));
    ASSERT_TRUE(awaitTask(p.refresh(5, 0)).ok());
    // The overtaken download ends as cancelled, so its late reply cannot replace the newer list.
    const Result<CategoryTypeLists> late = awaitTask(std::move(slow));
    ASSERT_FALSE(late.ok());
    EXPECT_TRUE(late.cancelled());
    EXPECT_EQ(localTree(5, 0), (QStringList { "1", "2" }));
}

// The three ways of deleting a category with bills, with the signed-in
// user's bills (71, 72) and another member's (81) in book 5 and another
// member's bill of the same category in book 7 (82).
TEST_F(ManagePresenterTest, DeletingWithBillsMovesEveryBillItShouldAndNoOther)
{
    // Holds one way of deleting category 2, with the bills expected afterwards and the money left
    // in books 5 and 6.
    struct Case {
        const char *what;
        qint64 newId;
        std::optional<qint64> book;
        QStringList expected;
        double total5, total6;
    };
    // Without a takeover, every bill of category 2 drops to -1, in any book and of any member, 82
    // included. With a takeover in book 5, only that book's bills change and 82 keeps category 2.
    // No bill leaves book 5 in either case, so its total stays 10 + 20 + 5 = 35.
    const QList<Case> cases {
        { "no bills to take over", -1, std::nullopt, { "71:-1@5", "72:1@5", "81:-1@5", "82:-1@7" }, 35, 0 },
        { "to a category of its book", 1, 5, { "71:1@5", "72:1@5", "81:1@5", "82:2@7" }, 35, 0 },
        // Only the user's own bills change book; the other member's stay.
        { "to a category of another book", 3, 6, { "71:3@6", "72:1@6", "81:2@5", "82:2@7" }, 5, 30 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so the bills and categories left by the previous case have
        // to go first.
        awaitTask(DBProvider::db().run<void>([](SqlConnection &conn) {
            conn.execute(QStringLiteral("DELETE FROM user_bill"));
            conn.execute(QStringLiteral("DELETE FROM category"));
        }));
        // Puts category 2 back on the server too, where the previous case deleted it.
        for (const Json &row : { cat(1, 0), cat(2, 0), cat(3, 0, 6) }) {
            serverHas(row);
            putRow(QStringLiteral("category"), row);
        }
        putBill(71, 2, 5, uid, 10);
        putBill(72, 1, 5, uid, 20);
        putBill(81, 2, 5, QStringLiteral("other"), 5);
        putBill(82, 2, 7, QStringLiteral("other"), 7);
        // Writes bill 72 again under the same id, now in category 2, so that the user has two
        // bills to move to the other book.
        if (c.newId == 3)
            putBill(72, 2, 5, uid, 20); // both own bills in the deleted category
        ManagePresenter p;
        ASSERT_TRUE(awaitTask(p.deleteCategory(2, c.newId, c.book)).ok());
        QStringList expected = c.expected;
        // Entry 1 is bill 72, which now follows 71 to category 3 in book 6. That book then holds
        // 10 + 20 = 30, and only the other member's 5 stays in book 5.
        if (c.newId == 3)
            expected[1] = QStringLiteral("72:3@6");
        EXPECT_EQ(bills(), expected);
        EXPECT_EQ(bookTotal(5), c.total5);
        EXPECT_EQ(bookTotal(6), c.total6);
        // Bill 82 may lose its category but never its book, so this total is the same in all
        // cases.
        EXPECT_EQ(bookTotal(7), 7);
        EXPECT_TRUE(rowsOf(QStringLiteral("category"), QStringLiteral("id=2")).empty());
    }
}

TEST_F(ManagePresenterTest, ADeletionTheServerAcceptedIsStoredWhenThePageClosesFirst)
{
    for (const Json &row : { cat(1, 0), cat(2, 0) }) {
        serverHas(row);
        putRow(QStringLiteral("category"), row);
    }
    putBill(71, 2, 5);
    auto *p = new ManagePresenter;
    server.setFault("/category/deletev2", PeerFault::Delay, 1, 300);
    auto deleting = p->deleteCategory(2, 1, 5);
    ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo("/category/deletev2").isEmpty(); }));
    delete p;
    EXPECT_TRUE(awaitTask(std::move(deleting)).cancelled());
    // The storing may finish after the task has reported cancelled, so the test waits for the row
    // to go instead of checking at once.
    EXPECT_TRUE(
        pumpUntil([&] { return rowsOf(QStringLiteral("category"), QStringLiteral("id=2")).empty(); }));
    EXPECT_EQ(bills(), QStringList { "71:1@5" });
}

TEST_F(ManagePresenterTest, AMoveThatCannotBeStoredLosesNoBillAndKeepsTheCategory)
{
    for (const Json &row : { cat(1, 0), cat(2, 0) }) {
        serverHas(row);
        putRow(QStringLiteral("category"), row);
    }
    putBill(71, 2, 5);
    // Only the bill table refuses writes. Category 2 could be deleted by itself, which would leave
    // bill 71 pointing at a category that no longer exists.
    failWritesOn(QStringLiteral("user_bill"));
    ManagePresenter p;
    const Done done = awaitTask(p.deleteCategory(2, 1, 5));
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.failure().kind, Failure::Kind::Table);
    // One transaction: the row stays with its bill, and a sync is forced.
    EXPECT_EQ(rowsOf(QStringLiteral("category"), QStringLiteral("id=2")).size(), 1u);
    EXPECT_EQ(bills(), QStringList { "71:2@5" });
    EXPECT_TRUE(pumpUntil([&] { return syncForced(); }));
}

TEST_F(ManagePresenterTest, ARefusedReorderKeepsTheStoredOrder)
{
    for (const Json &row : { cat(1, 0), cat(2, 0), cat(3, 0, 5, 1, "早餐") }) {
        serverHas(row);
        putRow(QStringLiteral("category"), row);
    }
    int reorders = 0;
    auto listener
        = eventBus().addListener(QStringLiteral("category.reorder"), [&](const QVariant &) { ++reorders; });
    ManagePresenter p;
    QList<Category> roots = awaitTask(p.loadList(5, 0)).value();
    // The stored order is 1, 2, as sort equals the id, so the reversed list asks for 2, 1.
    std::reverse(roots.begin(), roots.end());
    // The fault is used up by one call, so the same reorder succeeds when it is repeated below.
    peer->failNext("category/reorder2", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.reOrder(roots, 0, true)).ok());
    EXPECT_EQ(localTree(5, 0), (QStringList { "1[3]", "2" }));
    EXPECT_EQ(reorders, 0);

    ASSERT_TRUE(awaitTask(p.reOrder(roots, 0, true)).ok());
    EXPECT_EQ(localTree(5, 0), (QStringList { "2", "1[3]" }));
    // Only root ids are sent, in their new order; subcategory 3 is left out although it is nested
    // in one of the roots.
    EXPECT_EQ(parseJsonOrDiscarded(last("category/reorder2").formField(QStringLiteral("v"))),
        Json::array({ 2, 1 }));
    // The subcategory kept its row and its order.
    EXPECT_EQ(rowsOf(QStringLiteral("category"), QStringLiteral("id=3"))[0]["sort"], 3);
    EXPECT_EQ(reorders, 1);
    eventBus().removeListener(QStringLiteral("category.reorder"), listener);
}

TEST_F(ManagePresenterTest, ABulkCreateStoresWhatTheServerMadeAndGivesTheRepeats)
{
    // This name is already taken on the server, so the bulk create must return it as a repeat
    // instead of making a second one.
    serverHas(cat(1, 0, 5, -1, "餐饮"));
    ManagePresenter p;
    QList<CategoryIcon> icons;
    // One name of each kind: a heading, a repeat and a new category.
    for (const char *name : { "日常", "餐饮", "交通" }) {
        CategoryIcon icon;
        icon.name = QString::fromUtf8(name);
        icon.icon = QStringLiteral("i");
        // What makes it a heading is a group name equal to its own name.
        if (QString::fromUtf8(name) == QStringLiteral("日常"))
            icon.groupName = QStringLiteral("日常"); // a heading, never sent
        icons << icon;
    }
    const Result<SubmitMultipleResult> r = awaitTask(p.submitMultiple(5, -1, icons, 0));
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r.value().repeats.has_value());
    ASSERT_EQ(r.value().repeats->size(), 1u);
    EXPECT_EQ((*r.value().repeats)[0]["name"], "餐饮");
    EXPECT_EQ(
        rowsOf(QStringLiteral("category"), QStringLiteral("name=?"), { QStringLiteral("交通") }).size(), 1u);
    // Three icons minus the heading leaves two sent; the repeat is among them, because the server
    // is the one that finds it.
    EXPECT_EQ(
        parseJsonOrDiscarded(last("category/submitmultiple").formField(QStringLiteral("v"))).size(), 2u);
}

TEST_F(ManagePresenterTest, LevelChangesAndMovesStoreTheServersCategory)
{
    // Three income roots on both sides. Category 2 is the one that moves, while 1 and 4 serve as
    // its parents.
    for (const Json &row : { cat(1, 1), cat(2, 1), cat(4, 1) }) {
        serverHas(row);
        putRow(QStringLiteral("category"), row);
    }
    int updates = 0;
    auto listener = eventBus().addListener(QStringLiteral("category.update"), [&](const QVariant &v) {
        EXPECT_EQ(v.toInt(), 1);
        ++updates;
    });
    ManagePresenter p;
    // The second argument is the new parent, so root 2 becomes a subcategory of 1.
    ASSERT_TRUE(awaitTask(p.changeLevel(2, 1)).ok());
    EXPECT_EQ(localTree(5, 1), (QStringList { "1[2]", "4" }));
    ASSERT_TRUE(awaitTask(p.moveSubCategory(2, 4)).ok());
    EXPECT_EQ(localTree(5, 1), (QStringList { "1", "4[2]" }));
    // A parent of -1 turns the subcategory back into a root, and the request then has no parentid
    // field.
    ASSERT_TRUE(awaitTask(p.changeLevel(2, -1)).ok());
    EXPECT_TRUE(last("category/changelevel").formField(QStringLiteral("parentid")).isNull());
    EXPECT_EQ(localTree(5, 1), (QStringList { "1", "2", "4" }));
    peer->failNext("category/movesubcate", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.moveSubCategory(2, 4)).ok());
    // Three accepted changes give three events; the refused move adds none.
    EXPECT_EQ(updates, 3);
    eventBus().removeListener(QStringLiteral("category.update"), listener);
}

} // namespace
