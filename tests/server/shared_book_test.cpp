// A shared book on the real server, on each storage backend, with requests
// the app itself never makes: whose bills a member changes, which amounts
// are taken, malformed bills, the checks before deleting a book or a
// category, invitations, and a deletion that never saw an edit.
#include "server/shelf_test_support.h"

#include "util/secrets.h"

#include <gtest/gtest.h>

namespace {

class SharedBookTest : public TwoShelfUsersTest {
protected:
    void SetUp() override
    {
        TwoShelfUsersTest::SetUp();
        if (HasFatalFailure())
            return;
        cat = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("cat")));
    }

    static qint64 account(const ShelfUser &u, const char *name, double money)
    {
        const Json record { { "id", -1 }, { "name", name }, { "money", money }, { "type", 1 },
            { "stype", 11 }, { "incount", 1 } };
        const Json d
            = u.data(QStringLiteral("asset/submit"), { { QStringLiteral("v"), dumpJsonText(record) } });
        return d.is_object() ? d["asset"]["id"].get<qint64>() : -1;
    }
    static double balance(const ShelfUser &u, qint64 id)
    {
        const Json m
            = u.data(QStringLiteral("asset/info"), { { QStringLiteral("did"), QString::number(id) } })
                  .value("money", Json());
        return m.is_number() ? m.get<double>() : std::nan("");
    }
    static qint64 category(const ShelfUser &u, qint64 book, const char *name, int type = 0)
    {
        return u
            .data(QStringLiteral("category/submitv2"),
                { { QStringLiteral("v"), QString::fromUtf8(name) },
                    { QStringLiteral("t"), QString::number(type) },
                    { QStringLiteral("icon"), QStringLiteral("food") },
                    { QStringLiteral("bookid"), QString::number(book) } })["id"]
            .get<qint64>();
    }
    // A reimbursable expense: refunds and reimbursements take it too.
    static Json bill(qint64 id, qint64 book, double money, qint64 asset, qint64 edit = 100)
    {
        Json b = shelfBill(id, book, edit);
        b["type"] = 5;
        b["money"] = money;
        b["assetid"] = asset;
        return b;
    }
    // The push as the app sends it, with the change list as given text; its
    // answer's "bill", or null when the request itself was refused (a list
    // that is no JSON, such as one holding 1e309).
    static Json pushText(
        const ShelfUser &u, const QString &changeList, const std::vector<qint64> &deleted = {})
    {
        Json bills { { "changelist", toStd(changeList) } };
        if (!deleted.empty())
            bills["dellist"] = deleted;
        const TestClient::Answer a = u.post(QStringLiteral("bill/syncall"),
            { { QStringLiteral("v"), dumpJsonText(Json { { "bills", bills } }) } });
        if (a.ec() != 200)
            return Json();
        return a.data().value("sync_result", Json::object()).value("bill", Json::object());
    }
    static std::set<qint64> stored(const Json &result)
    {
        if (!result.is_object())
            return {};
        std::set<qint64> out = idsOf(result.value("new_ids", Json()));
        for (qint64 id : idsOf(result.value("update_ids", Json())))
            out.insert(id);
        return out;
    }
    // A second device of the same user: a token of its own.
    ShelfUser secondDevice(const ShelfUser &u)
    {
        const QString token = Secrets::randomHex(24);
        fixture->server().context().store.transaction(Store::Kind::Write, [&](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO tokens (token_digest, id, user_id, created_at, expires_at) "
                                  "VALUES (?, ?, ?, 0, ?)"),
                { Secrets::digest(token), s.nextId(QStringLiteral("token"), 1), u.id, qint64(4102444800) });
        });
        TestClient c = fixture->client();
        c.setToken(token);
        return ShelfUser { u.id, c };
    }
    // Ann's book with bob and cat in it.
    qint64 sharedBook() const
    {
        const qint64 book = ann->createBook(QStringLiteral("home"));
        bob->join(ann->inviteCode(book));
        cat->join(ann->inviteCode(book));
        return book;
    }

    std::unique_ptr<ShelfUser> cat;
};

// Bob made the bill in ann's book; bob, cat (a member) and ann (the owner)
// try every change naming each kind of account and each target book. Only
// bob's change goes, and no account but the creator's ever moves.
TEST_P(SharedBookTest, OnlyABillsCreatorChangesItAndOnlyTheCreatorsAccountsMove)
{
    const qint64 book = sharedBook();
    const qint64 bobCash = account(*bob, "Cash", 1000);
    const qint64 annSavings = account(*ann, "Savings", 1000);
    const qint64 catCash = account(*cat, "Cash", 1000);
    const qint64 annCash = account(*ann, "Cash", 1000);
    const std::map<const ShelfUser *, qint64> ownAccount { { bob.get(), bobCash }, { ann.get(), annCash },
        { cat.get(), catCash } };
    const qint64 bobFood = category(*bob, -1, "food");
    const qint64 catFood = category(*cat, -1, "food");
    const qint64 annFood = category(*ann, -1, "food");
    const qint64 bookFood = category(*ann, book, "meals");
    const std::map<const ShelfUser *, qint64> defaultCategory { { bob.get(), bobFood },
        { cat.get(), catFood }, { ann.get(), annFood } };

    enum Op { PushEdit, PushDelete, BatchModify, BatchDelete, Refund, Reimburse };
    enum Named { BillsOwn, OwnersOther, PushersOwn };
    const std::vector<std::pair<const char *, const ShelfUser *>> pushers { { "creator", bob.get() },
        { "member", cat.get() }, { "owner", ann.get() } };
    qint64 nextId = 1000;
    for (const auto &[role, pusher] : pushers)
        for (Op op : { PushEdit, PushDelete, BatchModify, BatchDelete, Refund, Reimburse })
            for (Named named : { BillsOwn, OwnersOther, PushersOwn })
                for (bool toDefault : { false, true }) {
                    // Deletions name no account and no book: one case each.
                    if ((op == PushDelete || op == BatchDelete) && (named != BillsOwn || toDefault))
                        continue;
                    if ((op == Refund || op == Reimburse) && toDefault)
                        continue;
                    const qint64 id = ++nextId;
                    const std::string what = std::string(role) + " op " + std::to_string(op) + " account "
                        + std::to_string(named) + (toDefault ? " to default" : " in book");
                    bob->push({ bill(id, book, 10, bobCash) });
                    pusher->pullAll();
                    const double before[] = { balance(*bob, bobCash), balance(*ann, annSavings),
                        balance(*ann, annCash), balance(*cat, catCash) };
                    const qint64 accountId = named == BillsOwn ? bobCash
                        : named == OwnersOther                 ? annSavings
                                                               : ownAccount.at(pusher);
                    const ShelfUser::Pulled seen = ann->pullAll();
                    bool accepted = false;
                    switch (op) {
                    case PushEdit: {
                        Json edit = bill(id, toDefault ? -1 : book, 25, accountId, 200);
                        edit["remark"] = "edited";
                        accepted = stored(pusher->push({ edit })).count(id) > 0;
                        break;
                    }
                    case PushDelete:
                        pusher->push({}, { id });
                        accepted = true; // answered as gone either way; the server's copy tells
                        break;
                    case BatchModify:
                        accepted
                            = pusher
                                  ->post(QStringLiteral("billbatch/modify"),
                                      { { QStringLiteral("billIds"), dumpJsonText(Json::array({ id })) },
                                          { QStringLiteral("values"),
                                              dumpJsonText(Json { { "category",
                                                  toDefault ? defaultCategory.at(pusher) : bookFood } }) } })
                                  .ec()
                            == 200;
                        break;
                    case BatchDelete:
                        accepted
                            = pusher
                                  ->post(QStringLiteral("billbatch/deletev2"),
                                      { { QStringLiteral("billIds"), dumpJsonText(Json::array({ id })) } })
                                  .ec()
                            == 200;
                        break;
                    case Refund:
                        accepted = pusher
                                       ->post(QStringLiteral("bill/refund2"),
                                           { { QStringLiteral("did"), QString::number(id) },
                                               { QStringLiteral("v"),
                                                   dumpJsonText(Json { { "money", 4 }, { "time", 1 },
                                                       { "assetid", accountId } }) } })
                                       .ec()
                            == 200;
                        break;
                    case Reimburse:
                        accepted = pusher
                                       ->post(QStringLiteral("baoxiao/baoxiao"),
                                           { { QStringLiteral("v"),
                                                 dumpJsonText(
                                                     Json { { std::to_string(id), { { "money", 4 } } } }) },
                                               { QStringLiteral("tags"), QStringLiteral("null") },
                                               { QStringLiteral("images"), QStringLiteral("null") },
                                               { QStringLiteral("did"), QString::number(accountId) },
                                               { QStringLiteral("bxtime"), QStringLiteral("1700100000") } })
                                       .ec()
                            == 200;
                        break;
                    }
                    const bool creator = pusher == bob.get();
                    const ShelfUser::Pulled after = ann->pullAll(seen.lastTimes);
                    const auto copy = after.changes.find(id);
                    if (!creator) {
                        if (op != PushDelete) {
                            EXPECT_FALSE(accepted) << what;
                        }
                        // The bill is as bob left it, live in the book.
                        if (copy != after.changes.end()) {
                            EXPECT_EQ(copy->second["money"], 10) << what;
                            EXPECT_EQ(copy->second["bookid"], book) << what;
                            EXPECT_NE(copy->second["remark"], "edited") << what;
                        }
                        EXPECT_EQ(idsOf(after.deletes).count(id), 0u) << what;
                        EXPECT_EQ(balance(*bob, bobCash), before[0]) << what;
                    }
                    // Nobody's account but the creator's ever moves.
                    EXPECT_EQ(balance(*ann, annSavings), before[1]) << what;
                    EXPECT_EQ(balance(*ann, annCash), before[2]) << what;
                    EXPECT_EQ(balance(*cat, catCash), before[3]) << what;
                    if (creator && named == BillsOwn) {
                        EXPECT_TRUE(accepted) << what;
                        const double expected = op == PushEdit      ? before[0] + 10 - 25
                            : op == PushDelete || op == BatchDelete ? before[0] + 10
                            : op == BatchModify                     ? before[0]
                                                                    : before[0] + 4;
                        EXPECT_EQ(balance(*bob, bobCash), expected) << what;
                    }
                    if (creator && named == OwnersOther) {
                        // Ann's account is not bob's: refused where it is chosen, moved by nothing
                        // where a bill names it.
                        if (op == Refund || op == Reimburse) {
                            EXPECT_FALSE(accepted) << what;
                        }
                        if (op == PushEdit) {
                            EXPECT_EQ(balance(*bob, bobCash), before[0] + 10) << what;
                        }
                    }
                }
}

// Amounts that are no amounts, too large, or negative where a sign makes no
// sense, on every operation that takes money: refused, and the balances stay
// as they were, also after the refused bill's deletion is pushed.
TEST_P(SharedBookTest, AmountsOutOfRangeAreRefusedEverywhere)
{
    const qint64 cash = account(*ann, "Cash", 100);
    const qint64 jar = account(*ann, "Jar", 0);
    ann->push({ bill(1, -1, 10, cash) });
    ASSERT_EQ(balance(*ann, cash), 90);
    // Raw JSON number texts, as a forged change list would carry them.
    const std::vector<std::pair<const char *, QString>> bad { { "NaN as text", QStringLiteral("\"NaN\"") },
        { "inf as text", QStringLiteral("\"inf\"") }, { "1e300", QStringLiteral("1e300") },
        { "-1e300", QStringLiteral("-1e300") }, { "1e309 as text", QStringLiteral("\"1e309\"") },
        { "1e309", QStringLiteral("1e309") }, { "not a number", QStringLiteral("\"abc\"") },
        { "over the maximum", QStringLiteral("10000000000.5") } };
    qint64 id = 100;
    for (const auto &[what, amount] : bad) {
        ++id;
        // A push: the bill is not stored, nothing else of the push is lost.
        const QString fresh = QStringLiteral(
            R"([{"id":%1,"bookid":-1,"userid":"","type":0,"money":%2,"time":1700000000,"status":2,"assetid":%3,"updatetime":100},)"
            R"({"id":%4,"bookid":-1,"userid":"","type":0,"money":1,"time":1700000000,"status":2,"updatetime":100}])")
                                  .arg(id)
                                  .arg(amount)
                                  .arg(cash)
                                  .arg(id + 5000);
        const Json r = pushText(*ann, fresh);
        // A raw 1e309 is no JSON number: the whole list is refused.
        const bool unreadable = amount == QStringLiteral("1e309");
        EXPECT_EQ(r.is_null(), unreadable) << what;
        EXPECT_EQ(stored(r), unreadable ? std::set<qint64> {} : std::set<qint64> { id + 5000 }) << what;
        // An edit of a stored bill, and an amount in the extra.
        const QString edit = QStringLiteral(
            R"([{"id":1,"bookid":-1,"userid":"","type":0,"money":%1,"time":1700000000,"status":2,"assetid":%2,"updatetime":%3}])")
                                 .arg(amount)
                                 .arg(cash)
                                 .arg(200 + id);
        EXPECT_TRUE(stored(pushText(*ann, edit)).empty()) << what;
        const QString fee = QStringLiteral(
            R"([{"id":%1,"bookid":-1,"userid":"","type":2,"money":1,"time":1,"status":2,"fromid":%2,"targetid":%3,"updatetime":1,"extra":{"transfee":%4}}])")
                                .arg(id + 9000)
                                .arg(cash)
                                .arg(jar)
                                .arg(amount);
        EXPECT_TRUE(stored(pushText(*ann, fee)).empty()) << what;
        pushText(*ann, QStringLiteral("[]"), { id, id + 9000 });

        auto refused = [&, what = what](const char *path, TestClient::Fields fields) {
            const TestClient::Answer a = ann->post(QString::fromLatin1(path), fields);
            EXPECT_NE(a.ec(), 200) << what << " on " << path;
        };
        refused("asset/submit",
            { { QStringLiteral("v"),
                QStringLiteral(R"({"id":-1,"name":"Big","type":1,"stype":11,"incount":1,"money":%1})")
                    .arg(amount) } });
        refused("budget/submitv2",
            { { QStringLiteral("bookid"), QStringLiteral("-1") },
                { QStringLiteral("flts"), QStringLiteral(R"({"month":"2027-03"})") },
                { QStringLiteral("changelist"),
                    QStringLiteral(R"([{"type":1,"flag":1,"money":%1}])").arg(amount) } });
        refused("bill/refund2",
            { { QStringLiteral("did"), QStringLiteral("1") },
                { QStringLiteral("v"),
                    QStringLiteral(R"({"money":%1,"time":1,"assetid":%2})").arg(amount).arg(cash) } });
        refused("baoxiao/baoxiao",
            { { QStringLiteral("v"), QStringLiteral(R"({"1":{"money":%1}})").arg(amount) },
                { QStringLiteral("tags"), QStringLiteral("null") },
                { QStringLiteral("images"), QStringLiteral("null") },
                { QStringLiteral("did"), QString::number(cash) },
                { QStringLiteral("bxtime"), QStringLiteral("1") } });
    }
    // Negative where an amount has no sign.
    ann->push({ bill(2, -1, 1, -1) });
    for (const char *path : { "bill/refund2", "baoxiao/baoxiao", "budget/submitv2" }) {
        TestClient::Fields f;
        if (QLatin1String(path) == QLatin1String("bill/refund2"))
            f = { { QStringLiteral("did"), QStringLiteral("2") },
                { QStringLiteral("v"), QStringLiteral(R"({"money":-5,"time":1})") } };
        else if (QLatin1String(path) == QLatin1String("baoxiao/baoxiao"))
            f = { { QStringLiteral("v"), QStringLiteral(R"({"2":{"money":-5}})") },
                { QStringLiteral("tags"), QStringLiteral("null") },
                { QStringLiteral("images"), QStringLiteral("null") },
                { QStringLiteral("bxtime"), QStringLiteral("1") } };
        else
            f = { { QStringLiteral("bookid"), QStringLiteral("-1") },
                { QStringLiteral("flts"), QStringLiteral(R"({"month":"2027-03"})") },
                { QStringLiteral("changelist"), QStringLiteral(R"([{"type":1,"flag":1,"money":-5}])") } };
        EXPECT_NE(ann->post(QString::fromLatin1(path), f).ec(), 200) << path;
    }
    // The bill's own effect is all that ever moved the account, and only the
    // good bills of the pushes remain.
    EXPECT_EQ(balance(*ann, cash), 90);
    EXPECT_EQ(balance(*ann, jar), 0);
    pushText(*ann, QStringLiteral("[]"), { 1 });
    EXPECT_EQ(balance(*ann, cash), 100);
    const ShelfUser::Pulled all = ann->pullAll();
    for (const auto &[billId, b] : all.changes)
        EXPECT_TRUE(b["money"].is_number() && std::isfinite(b["money"].get<double>())) << billId;
}

// A push whose bills do not read as bills: those bills are not stored and
// not answered (the device keeps them pending); the book still pulls.
TEST_P(SharedBookTest, MalformedBillsAreRefusedOneByOne)
{
    const qint64 book = sharedBook();
    const Json good = bill(1, book, 10, -1);
    const std::vector<std::pair<const char *, std::function<void(Json &)>>> faults {
        { "no type", [](Json &b) { b.erase("type"); } },
        { "no money", [](Json &b) { b.erase("money"); } },
        { "no time", [](Json &b) { b.erase("time"); } },
        { "no status", [](Json &b) { b.erase("status"); } },
        { "no userid", [](Json &b) { b.erase("userid"); } },
        { "no id", [](Json &b) { b.erase("id"); } },
        { "money as text", [](Json &b) { b["money"] = "12.5"; } },
        { "type as text", [](Json &b) { b["type"] = "0"; } },
        { "time as a float", [](Json &b) { b["time"] = 1.5; } },
        { "remark a number", [](Json &b) { b["remark"] = 5; } },
        { "category a list", [](Json &b) { b["category"] = Json::array({ 1 }); } },
        { "extra amounts as text",
            [](Json &b) {
                b["extra"] = Json { { "transfee", "x" } };
            } },
        { "bookid as text", [](Json &b) { b["bookid"] = "1"; } },
        { "not an object", [](Json &b) { b = Json::array({ 1 }); } },
    };
    qint64 id = 10;
    std::vector<Json> list;
    for (const auto &[what, fault] : faults) {
        Json b = bill(++id, book, 10, -1);
        fault(b);
        list.push_back(b);
    }
    list.push_back(good);
    const Json r = bob->push(list);
    EXPECT_EQ(stored(r), (std::set<qint64> { 1 }));
    EXPECT_TRUE(idsOf(r["conf_ids"]).empty());
    for (const ShelfUser *u : { ann.get(), bob.get(), cat.get() }) {
        const ShelfUser::Pulled p = u->pullAll();
        EXPECT_EQ(p.changes.size(), 1u) << u->id.toStdString();
        EXPECT_EQ(p.changes.count(1), 1u);
    }
}

// The delete page of a book warns about the owner's and the members' open
// repeat tasks and instalments in it; the category delete page words its
// question from the caller's own bills and the others'.
TEST_P(SharedBookTest, DeleteChecksAnswerWhatThePagesRead)
{
    const qint64 book = sharedBook();
    auto check = [&](qint64 b) {
        return ann->data(
            QStringLiteral("book/deletecheck"), { { QStringLiteral("bookid"), QString::number(b) } });
    };
    EXPECT_EQ(check(book), (Json { { "owner_has_unresolved", 0 }, { "member_has_unresolved", 0 } }));

    const qint64 food = category(*ann, book, "food");
    auto repeatTask = [&](const ShelfUser &u, qint64 inBook) {
        const Json t { { "id", nullptr }, { "userid", toStd(u.id) }, { "type", 0 },
            { "data",
                Json { { "start", "2027-01-01" }, { "end", nullptr },
                    { "repeat", Json { { "type", "day" }, { "value", Json::array() } } }, { "cateid", food },
                    { "fromid", -1 }, { "targetid", nullptr }, { "remark", "Rent" }, { "bookid", inBook },
                    { "money", 5.0 }, { "fee", 0 }, { "time", "9:5" },
                    { "category", Json { { "id", food }, { "name", "food" }, { "bookid", inBook } } } } } };
        const TestClient::Answer a
            = u.post(QStringLiteral("repeat_task/submit"), { { QStringLiteral("v"), dumpJsonText(t) } });
        EXPECT_EQ(a.ec(), 200) << dumpJsonText(a.envelope).toStdString();
        return a.data()["task"].value("id", qint64(-1));
    };
    // Bob's task in his own default book is not this book's.
    repeatTask(*bob, -1);
    EXPECT_EQ(check(book), (Json { { "owner_has_unresolved", 0 }, { "member_has_unresolved", 0 } }));
    const qint64 bobsTask = repeatTask(*bob, book);
    EXPECT_EQ(check(book), (Json { { "owner_has_unresolved", 0 }, { "member_has_unresolved", 1 } }));
    repeatTask(*ann, book);
    EXPECT_EQ(check(book), (Json { { "owner_has_unresolved", 1 }, { "member_has_unresolved", 1 } }));
    // A suspended task makes no bills.
    ASSERT_EQ(bob->post(QStringLiteral("repeat_task/toggle"),
                     { { QStringLiteral("did"), QString::number(bobsTask) } })
                  .ec(),
        200);
    EXPECT_EQ(check(book), (Json { { "owner_has_unresolved", 1 }, { "member_has_unresolved", 0 } }));

    // Category: ann's own bills and others', children included.
    const qint64 sub = ann->data(QStringLiteral("category/submitv2"),
                              { { QStringLiteral("v"), QStringLiteral("snacks") },
                                  { QStringLiteral("t"), QStringLiteral("0") },
                                  { QStringLiteral("icon"), QStringLiteral("food") },
                                  { QStringLiteral("bookid"), QString::number(book) },
                                  { QStringLiteral("parentid"), QString::number(food) } })["id"]
                           .get<qint64>();
    Json a1 = bill(1, book, 1, -1), a2 = bill(2, book, 1, -1), b1 = bill(3, book, 1, -1);
    a1["cateid"] = food;
    a2["cateid"] = sub;
    b1["cateid"] = food;
    ann->push({ a1, a2 });
    bob->push({ b1 });
    EXPECT_EQ(ann->data(QStringLiteral("category/deletecheckv2"),
                  { { QStringLiteral("did"), QString::number(food) } }),
        (Json { { "count", 2 }, { "other", 1 } }));
    EXPECT_EQ(bob->data(QStringLiteral("category/deletecheckv2"),
                  { { QStringLiteral("did"), QString::number(food) } }),
        (Json { { "count", 1 }, { "other", 2 } }));

    // Deleting it with a replacement in another book of ann's: her bills go
    // there, bob's (who is not in that book) stay.
    const qint64 other = ann->createBook(QStringLiteral("trips"));
    const qint64 travel = category(*ann, other, "travel");
    const qint64 salary = category(*ann, other, "salary", 1);
    EXPECT_NE(ann->post(QStringLiteral("category/deletev2"),
                     { { QStringLiteral("did"), QString::number(food) },
                         { QStringLiteral("newcateid"), QString::number(salary) } })
                  .ec(),
        200);
    const ShelfUser::Pulled before = ann->pullAll();
    ASSERT_EQ(ann->data(QStringLiteral("category/deletev2"),
                  { { QStringLiteral("did"), QString::number(food) },
                      { QStringLiteral("newcateid"), QString::number(travel) } }),
        (Json { { "v", 1 } }));
    const ShelfUser::Pulled after = ann->pullAll(before.lastTimes);
    ASSERT_EQ(after.changes.count(1), 1u);
    EXPECT_EQ(after.changes.at(1)["bookid"], other);
    EXPECT_EQ(after.changes.at(1)["cateid"], travel);
    EXPECT_EQ(after.changes.at(2)["bookid"], other);
    EXPECT_EQ(after.changes.count(3), 0u);
}

// Codes expire after five minutes' use of the page's word, wrong guesses are
// limited per user and per address, and a member who left cannot come back
// with a code seen before.
TEST_P(SharedBookTest, InvitationsCannotBeGuessedOrReused)
{
    const qint64 book = ann->createBook(QStringLiteral("home"));
    const QString code = ann->inviteCode(book);
    bob->join(code);
    auto join = [](const ShelfUser &u, const QString &c) {
        return u.post(QStringLiteral("book/addbycode"), { { QStringLiteral("v"), c } }).ec();
    };
    // Leaving voids the codes bob saw.
    ASSERT_EQ(
        bob->post(QStringLiteral("book/quit"),
               { { QStringLiteral("bookid"), QString::number(book) }, { QStringLiteral("v"), bob->id } })
            .ec(),
        200);
    EXPECT_EQ(join(*bob, code), 404);
    // So does being removed.
    const QString second = ann->inviteCode(book);
    EXPECT_EQ(join(*bob, second), 200);
    ASSERT_EQ(
        ann->post(QStringLiteral("book/quit"),
               { { QStringLiteral("bookid"), QString::number(book) }, { QStringLiteral("v"), bob->id } })
            .ec(),
        200);
    EXPECT_EQ(join(*bob, second), 404);

    // Wrong guesses: a few are answered as wrong, then every try is refused,
    // the right code too, on both operations.
    const QString live = ann->inviteCode(book);
    int wrong = 0;
    for (int i = 0; i < 40 && wrong < 40; ++i) {
        const int ec = cat->post(i % 2 ? QStringLiteral("book/infobycode") : QStringLiteral("book/addbycode"),
                              { { QStringLiteral("v"), QString::number(10000000 + i) } })
                           .ec();
        if (ec == 429)
            break;
        EXPECT_EQ(ec, 404);
        ++wrong;
    }
    EXPECT_GT(wrong, 0);
    EXPECT_LT(wrong, 40);
    EXPECT_EQ(join(*cat, live), 429);
    EXPECT_EQ(cat->post(QStringLiteral("book/infobycode"), { { QStringLiteral("v"), live } }).ec(), 429);
    // Another user from the same address still has tries left, but the
    // address runs out too.
    const ShelfUser dan = makeShelfUser(*fixture, QStringLiteral("dan"));
    const ShelfUser eve = makeShelfUser(*fixture, QStringLiteral("eve"));
    const ShelfUser fay = makeShelfUser(*fixture, QStringLiteral("fay"));
    int refusedByAddress = 0;
    for (const ShelfUser *u : { &dan, &eve, &fay })
        for (int i = 0; i < 12; ++i)
            if (u->post(QStringLiteral("book/infobycode"), { { QStringLiteral("v"), QStringLiteral("1") } })
                    .ec()
                == 429)
                ++refusedByAddress;
    EXPECT_GT(refusedByAddress, 0);
}

// Device A of bob deletes a bill it last saw before device B edited it: the
// deletion is not applied, A pulls the edit. A deletion of what A has seen
// (or itself pushed) goes.
TEST_P(SharedBookTest, ADeletionNeverRemovesAnEditItHadNotSeen)
{
    const ShelfUser deviceA = secondDevice(*bob);
    const ShelfUser &deviceB = *bob;
    deviceA.push({ bill(1, -1, 10, -1), bill(2, -1, 10, -1) });
    const ShelfUser::Pulled seenA = deviceA.pullAll();
    const ShelfUser::Pulled seenB = deviceB.pullAll();
    Json edited = bill(1, -1, 10, -1, 300);
    edited["remark"] = "edited on B";
    deviceB.push({ edited });

    // The held deletion is not answered: A keeps it pending.
    const Json r = deviceA.push({}, { 1, 2 });
    EXPECT_EQ(idsOf(r["del_ids"]), (std::set<qint64> { 2 }));
    const ShelfUser::Pulled nextA = deviceA.pullAll(seenA.lastTimes);
    ASSERT_EQ(nextA.changes.count(1), 1u);
    EXPECT_EQ(nextA.changes.at(1)["remark"], "edited on B");
    EXPECT_EQ(idsOf(nextA.deletes), (std::set<qint64> { 2 }));
    const ShelfUser::Pulled nextB = deviceB.pullAll(seenB.lastTimes);
    EXPECT_EQ(idsOf(nextB.deletes), (std::set<qint64> { 2 }));

    // Once A pulls from past the edit (its times say it has it), A's deletion
    // goes; its own push needs no pull.
    deviceA.pullAll(nextA.lastTimes);
    deviceA.push({}, { 1 });
    deviceA.push({ bill(3, -1, 10, -1) });
    deviceA.push({}, { 3 });
    const ShelfUser::Pulled lastB = deviceB.pullAll(nextB.lastTimes);
    EXPECT_EQ(idsOf(lastB.deletes), (std::set<qint64> { 1, 3 }));
}

// Bob's device A has pulled device B's edit, then signs in again: a new token
// with no marks, and the device's times kept. Its deletion of the bill is held
// as one that may not have seen the edit, and so is not answered: answered, A
// would drop its row and wait for a pull that never brings the bill back (A is
// past that change), while the server and B keep it. A's next run pulls from
// its times and pushes the deletion again, which goes.
TEST_P(SharedBookTest, AHeldDeletionIsNotAnsweredSoItsDeviceKeepsIt)
{
    const ShelfUser deviceB = secondDevice(*bob);
    bob->push({ bill(1, -1, 10, -1) });
    Json edited = bill(1, -1, 10, -1, 300);
    edited["remark"] = "edited on B";
    deviceB.push({ edited });
    const ShelfUser::Pulled seenA = bob->pullAll();
    ASSERT_EQ(seenA.changes.count(1), 1u);
    ASSERT_EQ(seenA.changes.at(1)["remark"], "edited on B");
    const ShelfUser::Pulled seenB = deviceB.pullAll();

    const ShelfUser deviceAAgain = secondDevice(*bob);
    EXPECT_EQ(idsOf(deviceAAgain.push({}, { 1 })["del_ids"]), std::set<qint64> {});
    const ShelfUser::Pulled nextA = deviceAAgain.pullAll(seenA.lastTimes);
    EXPECT_EQ(nextA.changes.count(1), 0u);
    EXPECT_EQ(idsOf(deviceAAgain.push({}, { 1 })["del_ids"]), (std::set<qint64> { 1 }));
    EXPECT_EQ(idsOf(deviceB.pullAll(seenB.lastTimes).deletes), (std::set<qint64> { 1 }));
}

// Device B edits bob's bill; device A pulls, but the answer never reaches it
// (lost on the way, or A killed before writing it): A's times stay where they
// were. A's deletion, pushed at once, must not remove the edit it never got;
// A's next pull brings the edit.
TEST_P(SharedBookTest, APullAnswerThatNeverArrivedLetsNoDeletionRemoveAnEdit)
{
    const ShelfUser deviceB = secondDevice(*bob);
    bob->push({ bill(1, -1, 10, -1) });
    const ShelfUser::Pulled seenA = bob->pullAll();
    Json edited = bill(1, -1, 10, -1, 300);
    edited["remark"] = "edited on B";
    deviceB.push({ edited });
    const ShelfUser::Pulled lost = bob->pullAll(seenA.lastTimes);
    ASSERT_EQ(lost.changes.count(1), 1u);

    EXPECT_EQ(idsOf(bob->push({}, { 1 })["del_ids"]), std::set<qint64> {});
    const ShelfUser::Pulled nextA = bob->pullAll(seenA.lastTimes);
    ASSERT_EQ(nextA.changes.count(1), 1u);
    EXPECT_EQ(nextA.changes.at(1)["remark"], "edited on B");
}

// A deposit whose bill information has no book goes to the default book;
// a budget set only goes to a book the caller is in.
TEST_P(SharedBookTest, DepositsWithoutABookAndBudgetsOfOthersBooks)
{
    const qint64 cash = account(*ann, "Cash", 100);
    const qint64 jar = account(*ann, "Jar", 0);
    const Json plan = ann->data(QStringLiteral("saving/submit"),
        { { QStringLiteral("mode"), QStringLiteral("fixedAmount12") },
            { QStringLiteral("name"), QStringLiteral("Bike") },
            { QStringLiteral("currency"), QStringLiteral("CNY") },
            { QStringLiteral("rule"), dumpJsonText(Json { { "amount", 100 }, { "start", 1735689600 } }) } });
    ASSERT_TRUE(plan.is_object() && plan.contains("planid"));
    {
        const TestClient::Answer d = ann->post(QStringLiteral("saving/deposit"),
            { { QStringLiteral("did"), fromStd(plan["planid"].get<std::string>()) },
                { QStringLiteral("amount"), QStringLiteral("5") },
                { QStringLiteral("billInfo"),
                    dumpJsonText(
                        Json { { "outAssetId", cash }, { "inAssetId", jar }, { "bookId", nullptr } }) },
                { QStringLiteral("time"), QStringLiteral("1736000000") } });
        EXPECT_EQ(d.ec(), 200) << dumpJsonText(d.envelope).toStdString();
        const ShelfUser::Pulled p = ann->pullAll();
        ASSERT_EQ(p.changes.size(), 1u);
        EXPECT_EQ(p.changes.begin()->second["bookid"], -1);
    }

    const qint64 annsBook = ann->createBook(QStringLiteral("ann's"));
    const TestClient::Answer b = bob->post(QStringLiteral("budget/submitv2"),
        { { QStringLiteral("bookid"), QString::number(annsBook) },
            { QStringLiteral("flts"), QStringLiteral(R"({"month":"2027-03"})") },
            { QStringLiteral("changelist"), QStringLiteral(R"([{"type":1,"flag":1,"money":5}])") } });
    EXPECT_EQ(b.ec(), 404);
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedBookTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<Backend> &info) { return std::string(backendName(info.param)); });

} // namespace
