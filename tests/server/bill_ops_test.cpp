// Batch changes and deletions, reimbursements and refunds on the real
// server, on each storage backend: what the reply holds, what the next pull
// brings, and the balances of the accounts involved.
#include "server/shelf_test_support.h"

#include <gtest/gtest.h>

namespace {

class BillOpsTest : public TwoShelfUsersTest {
protected:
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
        return u
            .data(QStringLiteral("asset/info"), { { QStringLiteral("did"), QString::number(id) } })["money"]
            .get<double>();
    }
    static qint64 category(const ShelfUser &u, qint64 book, const char *name, int type)
    {
        return u
            .data(QStringLiteral("category/submitv2"),
                { { QStringLiteral("v"), QString::fromUtf8(name) },
                    { QStringLiteral("t"), QString::number(type) },
                    { QStringLiteral("icon"), QStringLiteral("food") },
                    { QStringLiteral("bookid"), QString::number(book) } })["id"]
            .get<qint64>();
    }
    static Json bill(qint64 id, int type, double money, qint64 book = -1)
    {
        Json b = shelfBill(id, book, 100);
        b["type"] = type;
        b["money"] = money;
        return b;
    }
    static TestClient::Answer modify(const ShelfUser &u, const Json &ids, const Json &values)
    {
        return u.post(QStringLiteral("billbatch/modify"),
            { { QStringLiteral("billIds"), dumpJsonText(ids) },
                { QStringLiteral("values"), dumpJsonText(values) } });
    }
    static TestClient::Answer remove(const ShelfUser &u, const Json &ids)
    {
        return u.post(
            QStringLiteral("billbatch/deletev2"), { { QStringLiteral("billIds"), dumpJsonText(ids) } });
    }
    static TestClient::Answer refund(const ShelfUser &u, qint64 source, const Json &values)
    {
        return u.post(QStringLiteral("bill/refund2"),
            { { QStringLiteral("did"), QString::number(source) },
                { QStringLiteral("v"), dumpJsonText(values) } });
    }
    static TestClient::Answer reimburse(const ShelfUser &u, const Json &entries, qint64 account)
    {
        TestClient::Fields f { { QStringLiteral("v"), dumpJsonText(entries) },
            { QStringLiteral("tags"), QStringLiteral("null") },
            { QStringLiteral("images"), QStringLiteral("null") } };
        if (account > 0)
            f.append({ QStringLiteral("did"), QString::number(account) });
        f.append({ QStringLiteral("bxtime"), QStringLiteral("1700100000") });
        return u.post(QStringLiteral("baoxiao/baoxiao"), f);
    }
    static Json extraOf(const Json &bill)
    {
        const Json e = bill.value("extra", Json());
        return e.is_string() ? parseJsonOrDiscarded(fromStd(e.get<std::string>())) : e;
    }
    static Json byId(const Json &bills, qint64 id)
    {
        for (const Json &b : bills)
            if (b["id"] == id)
                return b;
        return Json();
    }
    // A shared book of ann's that bob joined.
    qint64 sharedBook() const
    {
        const qint64 book = ann->createBook(QStringLiteral("home"));
        bob->join(ann->inviteCode(book));
        return book;
    }
};

TEST_P(BillOpsTest, BatchModifySetsEachFieldAndTheNextPullBringsIt)
{
    ann->push({ bill(1, 0, 10), bill(2, 1, 20), bill(3, 2, 30) });
    const ShelfUser::Pulled before = ann->pullAll();
    const Json values { { "remark", "batch" }, { "time", 1714550700 }, { "tags", { "t1", "t2" } },
        { "flag", 3 } };
    ASSERT_EQ(modify(*ann, Json::array({ 1, 2, 3, 404 }), values).ec(), 200);

    const ShelfUser::Pulled after = ann->pullAll(before.lastTimes);
    ASSERT_EQ(after.changes.size(), 3u);
    for (const auto &[id, b] : after.changes) {
        EXPECT_EQ(b["remark"], "batch") << id;
        EXPECT_EQ(b["time"], 1714550700);
        EXPECT_EQ(extraOf(b)["tags"], Json::array({ "t1", "t2" }));
        EXPECT_EQ(extraOf(b)["flag"], 3);
        // Later than the device's copy, so the device takes it.
        EXPECT_GT(b["updatetime"].get<qint64>(), 100);
    }
    // An empty tag list clears the tags, flag 0 clears the flag.
    ASSERT_EQ(modify(*ann, Json::array({ 1 }), Json { { "tags", Json::array() }, { "flag", 0 } }).ec(), 200);
    const Json one = ann->pullAll(after.lastTimes).changes.at(1);
    EXPECT_TRUE(extraOf(one)["tags"].is_null());
    EXPECT_FALSE(extraOf(one).contains("flag"));
}

// A category of another book moves the bills there: its members pull them;
// the old book's devices that can read the new book take them from there, so
// no departure comes beside the moved copy.
TEST_P(BillOpsTest, BatchModifyMovesBillsToTheCategorysBook)
{
    const qint64 book = sharedBook();
    const qint64 food = category(*ann, book, "food", 0);
    ann->push({ bill(1, 0, 10), bill(2, 5, 20), bill(3, 2, 30) });
    const ShelfUser::Pulled annBefore = ann->pullAll();
    const ShelfUser::Pulled bobBefore = bob->pullAll();

    ASSERT_EQ(modify(*ann, Json::array({ 1, 2, 3 }), Json { { "category", food } }).ec(), 200);
    const ShelfUser::Pulled bobAfter = bob->pullAll(bobBefore.lastTimes);
    ASSERT_EQ(bobAfter.changes.size(), 3u);
    EXPECT_EQ(bobAfter.changes.at(1)["cateid"], food);
    EXPECT_EQ(bobAfter.changes.at(1)["bookid"], book);
    EXPECT_EQ(bobAfter.changes.at(2)["category"]["name"], "food");
    // A transfer takes no category; it moves with the others.
    EXPECT_EQ(bobAfter.changes.at(3)["cateid"], -1);
    EXPECT_EQ(bobAfter.changes.at(3)["bookid"], book);
    const ShelfUser::Pulled annAfter = ann->pullAll(annBefore.lastTimes);
    EXPECT_TRUE(idsOf(annAfter.deletes).empty());
    ASSERT_EQ(annAfter.changes.size(), 3u);
    EXPECT_EQ(annAfter.changes.at(1)["bookid"], book);

    // A member moves none of ann's bills, into his default book least of all.
    EXPECT_EQ(modify(*bob, Json::array({ 3 }), Json { { "book", -1 } }).ec(), 403);
}

TEST_P(BillOpsTest, MalformedOrImpossibleBatchChangesChangeNothing)
{
    const qint64 book = sharedBook();
    const qint64 salary = category(*ann, book, "salary", 1);
    const qint64 own = ann->createBook(QStringLiteral("own"));
    const qint64 bobs = bob->createBook(QStringLiteral("bob's"));
    ann->push({ bill(1, 0, 10), bill(2, 0, 20) });
    const ShelfUser::Pulled before = ann->pullAll();
    const Json ids = Json::array({ 1, 2 });
    const std::vector<std::tuple<const char *, TestClient::Answer, int>> cases {
        { "no change", modify(*ann, ids, Json::object()), 400 },
        { "ids not a list", modify(*ann, Json { { "id", 1 } }, Json { { "remark", "x" } }), 400 },
        { "id as text", modify(*ann, Json::array({ "1" }), Json { { "remark", "x" } }), 400 },
        { "flag out of range", modify(*ann, ids, Json { { "flag", 7 } }), 400 },
        { "tags not texts", modify(*ann, ids, Json { { "tags", { 1, 2 } } }), 400 },
        { "income category on expenses", modify(*ann, ids, Json { { "category", salary } }), 400 },
        { "new book without a category", modify(*ann, ids, Json { { "book", own } }), 400 },
        { "a book of someone else", modify(*ann, ids, Json { { "book", bobs } }), 404 },
        { "an unknown category", modify(*ann, ids, Json { { "category", 999999 } }), 404 },
    };
    for (const auto &[what, answer, ec] : cases)
        EXPECT_EQ(answer.ec(), ec) << what;
    EXPECT_TRUE(ann->pullAll(before.lastTimes).changes.empty());
}

// A refund's amount is kept to the cent, raises its account, and lists on
// its source; an edit moves the account by the difference.
TEST_P(BillOpsTest, RefundKeepsItsCentsOnTheAccountAndTheSource)
{
    const qint64 cash = account(*ann, "Cash", 10.01);
    const qint64 card = account(*ann, "Card", 0);
    ann->push({ bill(1, 0, 100.1) });
    const ShelfUser::Pulled before = ann->pullAll();

    const TestClient::Answer made = refund(*ann, 1,
        Json { { "money", 33.333 }, { "time", 1700000500 }, { "remark", "back" }, { "assetid", cash },
            { "images", Json::array() }, { "tags", { "t1" } } });
    ASSERT_EQ(made.ec(), 200) << made.envelope.dump();
    const Json list = made.data()["list"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], 1);
    const Json refundBill = list[1];
    const qint64 refundId = refundBill["id"].get<qint64>();
    EXPECT_EQ(refundBill["type"], 20);
    EXPECT_EQ(refundBill["money"], 33.33);
    EXPECT_EQ(refundBill["assetid"], cash);
    EXPECT_EQ(extraOf(refundBill)["refundsid"], 1);
    EXPECT_EQ(extraOf(list[0])["rfds"][std::to_string(refundId)], 33.33);
    EXPECT_EQ(balance(*ann, cash), 43.34);

    const ShelfUser::Pulled pulled = ann->pullAll(before.lastTimes);
    ASSERT_EQ(pulled.changes.size(), 2u);
    EXPECT_EQ(pulled.changes.count(refundId), 1u);
    EXPECT_EQ(extraOf(pulled.changes.at(1))["rfds"], extraOf(list[0])["rfds"]);

    // Edited onto another account: the old one gives its 33.33 back.
    const TestClient::Answer edited = refund(*ann, 1,
        Json { { "money", 0.3 }, { "time", 1700000600 }, { "billid", refundId }, { "assetid", card } });
    ASSERT_EQ(edited.ec(), 200) << edited.envelope.dump();
    EXPECT_EQ(edited.data()["list"][1]["id"], refundId);
    EXPECT_EQ(balance(*ann, cash), 10.01);
    EXPECT_EQ(balance(*ann, card), 0.3);
    const Json source = ann->pullAll(pulled.lastTimes).changes.at(1);
    EXPECT_EQ(extraOf(source)["rfds"], (Json { { std::to_string(refundId), 0.3 } }));
}

TEST_P(BillOpsTest, MalformedRefundsAreRefused)
{
    const qint64 cash = account(*ann, "Cash", 0);
    ann->push({ bill(1, 0, 100), bill(2, 2, 100) });
    const std::vector<std::tuple<const char *, TestClient::Answer, int>> cases {
        { "zero", refund(*ann, 1, Json { { "money", 0 }, { "time", 1 } }), 400 },
        { "no time", refund(*ann, 1, Json { { "money", 5 } }), 400 },
        { "money as word", refund(*ann, 1, Json { { "money", "five" }, { "time", 1 } }), 400 },
        { "a transfer", refund(*ann, 2, Json { { "money", 5 }, { "time", 1 } }), 400 },
        { "bad currency", refund(*ann, 1, Json { { "money", 5 }, { "time", 1 }, { "currency", "USD" } }),
            400 },
        { "unknown bill", refund(*ann, 3, Json { { "money", 5 }, { "time", 1 } }), 404 },
        { "unknown account", refund(*ann, 1, Json { { "money", 5 }, { "time", 1 }, { "assetid", 99999 } }),
            404 },
        { "edit of a bill that is no refund",
            refund(*ann, 1, Json { { "money", 5 }, { "time", 1 }, { "billid", 2 } }), 400 },
    };
    for (const auto &[what, answer, ec] : cases)
        EXPECT_EQ(answer.ec(), ec) << what;
    EXPECT_EQ(balance(*ann, cash), 0);
    EXPECT_FALSE(extraOf(ann->pullAll().changes.at(1)).contains("rfds"));
}

// Three bills reimbursed onto one account, then the reimbursement undone.
TEST_P(BillOpsTest, ReimbursementAndItsCancel)
{
    const qint64 wallet = account(*ann, "Wallet", 0.1);
    ann->push({ bill(1, 5, 30), bill(2, 5, 50), bill(3, 5, 20) });
    const ShelfUser::Pulled before = ann->pullAll();

    const TestClient::Answer done = reimburse(*ann,
        Json { { "1", { { "money", 30 } } }, { "2", { { "money", 40.2 } } }, { "3", { { "money", 0 } } } },
        wallet);
    ASSERT_EQ(done.ec(), 200) << done.envelope.dump();
    EXPECT_EQ(done.data()["asset"]["id"], wallet);
    EXPECT_EQ(done.data()["asset"]["money"], 70.3);
    const Json bills = done.data()["bills"];
    ASSERT_EQ(bills.size(), 6u);
    std::set<qint64> records;
    for (const Json &b : bills) {
        if (b["type"] != 21)
            continue;
        records.insert(b["id"].get<qint64>());
        EXPECT_EQ(b["assetid"], wallet);
        EXPECT_EQ(b["time"], 1700100000);
        const qint64 source = extraOf(b)["bxsid"].get<qint64>();
        EXPECT_EQ(extraOf(byId(bills, source))["bxs"][std::to_string(b["id"].get<qint64>())], b["money"]);
    }
    EXPECT_EQ(records.size(), 3u);
    const ShelfUser::Pulled pulled = ann->pullAll(before.lastTimes);
    EXPECT_EQ(pulled.changes.size(), 6u);
    EXPECT_EQ(balance(*ann, wallet), 70.3);

    const Json cancelled = ann->data(
        QStringLiteral("baoxiao/cancelbaoxiao"), { { QStringLiteral("v"), QStringLiteral("[1,2,3]") } });
    EXPECT_EQ(idsOf(cancelled["list"]), (std::set<qint64> { 1, 2, 3 }));
    EXPECT_EQ(balance(*ann, wallet), 0.1);
    const ShelfUser::Pulled undone = ann->pullAll(pulled.lastTimes);
    EXPECT_EQ(idsOf(undone.deletes), records);
    for (qint64 id : { 1, 2, 3 })
        EXPECT_FALSE(extraOf(undone.changes.at(id)).contains("bxs")) << id;
}

TEST_P(BillOpsTest, MalformedReimbursementsAreRefused)
{
    const qint64 wallet = account(*ann, "Wallet", 0);
    ann->push({ bill(1, 5, 30), bill(2, 0, 30) });
    const std::vector<std::tuple<const char *, TestClient::Answer, int>> cases {
        { "no entries", reimburse(*ann, Json::object(), wallet), 400 },
        { "negative", reimburse(*ann, Json { { "1", { { "money", -1 } } } }, wallet), 400 },
        { "key not an id", reimburse(*ann, Json { { "one", { { "money", 1 } } } }, wallet), 400 },
        { "not reimbursable", reimburse(*ann, Json { { "2", { { "money", 1 } } } }, wallet), 400 },
        { "currency without amounts", reimburse(*ann, Json { { "1", { { "curr", "USD" } } } }, wallet), 400 },
        { "unknown bill", reimburse(*ann, Json { { "7", { { "money", 1 } } } }, wallet), 404 },
        { "unknown account", reimburse(*ann, Json { { "1", { { "money", 1 } } } }, 99999), 404 },
        { "cancel of no list",
            ann->post(
                QStringLiteral("baoxiao/cancelbaoxiao"), { { QStringLiteral("v"), QStringLiteral("1") } }),
            400 },
    };
    for (const auto &[what, answer, ec] : cases)
        EXPECT_EQ(answer.ec(), ec) << what;
    EXPECT_EQ(balance(*ann, wallet), 0);
    EXPECT_FALSE(extraOf(ann->pullAll().changes.at(1)).contains("bxs"));
}

// Deleting a refund alone takes it off its source and its account; deleting
// a reimbursed bill takes its records and their money with it.
TEST_P(BillOpsTest, BatchDeleteTakesSubBillsAndBalancesWithIt)
{
    const qint64 cash = account(*ann, "Cash", 0);
    ann->push({ bill(1, 0, 100), bill(2, 5, 40) });
    const qint64 firstRefund = refund(*ann, 1, Json { { "money", 10 }, { "time", 1 }, { "assetid", cash } })
                                   .data()["list"][1]["id"]
                                   .get<qint64>();
    const qint64 secondRefund = refund(*ann, 1, Json { { "money", 5 }, { "time", 1 }, { "assetid", cash } })
                                    .data()["list"][1]["id"]
                                    .get<qint64>();
    const Json reimbursed = reimburse(*ann, Json { { "2", { { "money", 40 } } } }, cash).data();
    qint64 record = -1;
    for (const Json &b : reimbursed["bills"])
        if (b["type"] == 21)
            record = b["id"].get<qint64>();
    ASSERT_EQ(balance(*ann, cash), 55);
    const ShelfUser::Pulled before = ann->pullAll();

    ASSERT_EQ(remove(*ann, Json::array({ firstRefund })).ec(), 200);
    EXPECT_EQ(balance(*ann, cash), 45);
    const ShelfUser::Pulled detached = ann->pullAll(before.lastTimes);
    EXPECT_EQ(detached.deletes, std::vector<qint64> { firstRefund });
    EXPECT_EQ(extraOf(detached.changes.at(1))["rfds"], (Json { { std::to_string(secondRefund), 5.0 } }));

    ASSERT_EQ(remove(*ann, Json::array({ 1, 2, 12345 })).ec(), 200);
    EXPECT_EQ(balance(*ann, cash), 0);
    const ShelfUser::Pulled gone = ann->pullAll(detached.lastTimes);
    EXPECT_EQ(idsOf(gone.deletes), (std::set<qint64> { 1, 2, secondRefund, record }));
    EXPECT_TRUE(gone.changes.empty());
}

// Bills of a book the caller is not a member of: every operation answers
// them as missing and nothing of their owner's changes.
TEST_P(BillOpsTest, AnotherUserChangesNothing)
{
    const qint64 cash = account(*ann, "Cash", 0);
    const qint64 bobCash = account(*bob, "Cash", 0);
    ann->push({ bill(1, 0, 100), bill(2, 5, 40) });
    refund(*ann, 1, Json { { "money", 10 }, { "time", 1 }, { "assetid", cash } });
    reimburse(*ann, Json { { "2", { { "money", 40 } } } }, cash);
    const ShelfUser::Pulled before = ann->pullAll();

    EXPECT_EQ(modify(*bob, Json::array({ 1 }), Json { { "remark", "mine" } }).ec(), 404);
    EXPECT_EQ(remove(*bob, Json::array({ 1, 2 })).ec(), 404);
    EXPECT_EQ(refund(*bob, 1, Json { { "money", 5 }, { "time", 1 }, { "assetid", bobCash } }).ec(), 404);
    EXPECT_EQ(reimburse(*bob, Json { { "2", { { "money", 1 } } } }, bobCash).ec(), 404);
    EXPECT_EQ(
        bob->post(QStringLiteral("baoxiao/cancelbaoxiao"), { { QStringLiteral("v"), QStringLiteral("[2]") } })
            .ec(),
        404);
    // Ann's account is not one bob can book a refund or reimbursement to.
    bob->push({ bill(9, 0, 10), bill(10, 5, 10) });
    EXPECT_EQ(refund(*bob, 9, Json { { "money", 5 }, { "time", 1 }, { "assetid", cash } }).ec(), 404);
    EXPECT_EQ(reimburse(*bob, Json { { "10", { { "money", 1 } } } }, cash).ec(), 404);

    EXPECT_TRUE(ann->pullAll(before.lastTimes).changes.empty());
    EXPECT_TRUE(ann->pullAll(before.lastTimes).deletes.empty());
    EXPECT_EQ(balance(*ann, cash), 50);
    EXPECT_EQ(balance(*bob, bobCash), 0);
}

// In a shared book a member changes the book's bills, but refunds and
// reimbursements belong to the bill's own maker.
TEST_P(BillOpsTest, MembersOfASharedBookChangeNoneOfOthersBills)
{
    const qint64 book = sharedBook();
    const qint64 bobCash = account(*bob, "Cash", 0);
    ann->push({ bill(1, 0, 100, book), bill(2, 5, 40, book) });
    const ShelfUser::Pulled before = ann->pullAll();
    EXPECT_EQ(refund(*bob, 1, Json { { "money", 5 }, { "time", 1 }, { "assetid", bobCash } }).ec(), 403);
    EXPECT_EQ(reimburse(*bob, Json { { "2", { { "money", 1 } } } }, bobCash).ec(), 403);
    EXPECT_EQ(modify(*bob, Json::array({ 1 }), Json { { "remark", "seen" } }).ec(), 403);
    EXPECT_EQ(remove(*bob, Json::array({ 1 })).ec(), 403);
    const ShelfUser::Pulled after = ann->pullAll(before.lastTimes);
    EXPECT_TRUE(after.changes.empty());
    EXPECT_TRUE(after.deletes.empty());
    EXPECT_EQ(balance(*bob, bobCash), 0);

    // A bill of bob's whose list names ann's reimbursement record: cancelling
    // it leaves ann's record and her account alone.
    const qint64 annCash = account(*ann, "Cash", 0);
    qint64 record = -1;
    const Json made = reimburse(*ann, Json { { "2", { { "money", 40 } } } }, annCash).data();
    for (const Json &b : made["bills"])
        if (b["type"] == 21)
            record = b["id"].get<qint64>();
    Json forged = bill(3, 5, 40, book);
    forged["extra"] = Json { { "bxs", { { std::to_string(record), 40 } } } };
    bob->push({ forged });
    ASSERT_EQ(
        bob->post(QStringLiteral("baoxiao/cancelbaoxiao"), { { QStringLiteral("v"), QStringLiteral("[3]") } })
            .ec(),
        200);
    EXPECT_EQ(balance(*ann, annCash), 40);
    EXPECT_EQ(ann->pullAll(after.lastTimes).changes.count(record), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, BillOpsTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<Backend> &info) { return std::string(backendName(info.param)); });

} // namespace
