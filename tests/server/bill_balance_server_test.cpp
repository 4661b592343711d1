// The balances the server keeps while bills are pushed, edited, deleted,
// cleared with their book, and made by opening a debt through an account:
// every figure is what the shared table of bill moves gives.
#include "common/rules/bill_balance_cases.h"
#include "server/shelf_test_support.h"

#include <gtest/gtest.h>

namespace {

class BillBalanceServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL cluster given (DOVANE_TEST_PG)";
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
        ann = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("ann")));
        for (const BalanceCases::Account &a : BalanceCases::accounts()) {
            Json record { { "id", -1 }, { "name", a.name }, { "money", a.money },
                { "type", a.stype >= 51 ? 5 : 1 }, { "stype", a.stype }, { "incount", 1 } };
            if (a.currency)
                record["currency"] = a.currency;
            const Json d = ann->data(QStringLiteral("asset/submit"), { { "v", dumpJsonText(record) } });
            ASSERT_TRUE(d.is_object());
            serverId[a.id] = d["asset"]["id"].get<qint64>();
        }
    }

    // The table's bill as the app pushes it, naming the server's accounts.
    Json pushed(Bill b, qint64 id, qint64 edit, qint64 book = -1) const
    {
        auto map = [this](qint64 &acc) {
            if (acc > 0)
                acc = serverId.at(acc);
        };
        map(b.assetid);
        map(b.fromid);
        map(b.targetid);
        b.id = id;
        b.userid = ann->id;
        b.bookId = book;
        b.updatetime = edit;
        return b.toJson();
    }

    double balance(qint64 tableId) const
    {
        return ann
            ->data(
                QStringLiteral("asset/info"), { { "did", QString::number(serverId.at(tableId)) } })["money"]
            .get<double>();
    }
    void expectBalances(const std::map<qint64, double> &expected, const char *step) const
    {
        for (const auto &[id, money] : expected)
            EXPECT_NEAR(balance(id), money, 0.001) << step << ", account " << id;
    }

    std::unique_ptr<ServerFixture> fixture;
    std::unique_ptr<ShelfUser> ann;
    std::map<qint64, qint64> serverId; // table account id -> server id
};

TEST_P(BillBalanceServerTest, PushesMoveTheAccountsAsTheTableSays)
{
    using BalanceCases::balancesAfter;
    for (const BalanceCases::Case &c : BalanceCases::cases()) {
        SCOPED_TRACE(c.name);
        const qint64 id = c.made.id;
        ann->push({ pushed(c.made, id, 10) });
        expectBalances(balancesAfter({ &c.onNew }), "new");
        ann->push({}, { id });
        expectBalances(balancesAfter({ &c.onNew, &c.onDelete }), "deleted");

        const qint64 again = id + 1000;
        ann->push({ pushed(c.made, again, 10) });
        ann->push({ pushed(c.edited, again, 20) });
        expectBalances(balancesAfter({ &c.onNew, &c.onEdit }), "edited");
        ann->push({}, { again });
        expectBalances(balancesAfter({}), "edited and deleted");
    }
}

// Clearing a range of a book and deleting a book take their bills off the
// balances; bills of other books and outside the range stay.
TEST_P(BillBalanceServerTest, ClearedAndDeletedBooksLeaveTheBalances)
{
    using B = Bill;
    const qint64 book = ann->createBook(QStringLiteral("trip"));
    auto at = [](Bill b, qint64 time) {
        b.time = time;
        return b;
    };
    const Bill early = at(BalanceCases::bill(1, { B::Spend, 50, 1 }), 1000);
    const Bill late = at(BalanceCases::bill(2, { B::Transfer, 100, -1, 2, 1, 2 }), 3000);
    const Bill elsewhere = at(BalanceCases::bill(3, { B::Income, 200, 2 }), 1000);
    ann->push({ pushed(early, 1, 10, book), pushed(late, 2, 10, book), pushed(elsewhere, 3, 10) });
    expectBalances({ { 1, 1000 - 50 + 100 }, { 2, 8000 - 102 + 200 } }, "pushed");
    const ShelfUser::Pulled before = ann->pullAll();

    ann->data(QStringLiteral("data/clearbook"),
        { { "bookid", QString::number(book) }, { "start", "0" }, { "end", "2000" } });
    expectBalances({ { 1, 1000 + 100 }, { 2, 8000 - 102 + 200 } }, "range cleared");
    EXPECT_EQ(ann->pullAll(before.lastTimes).deletes, std::vector<qint64> { 1 });

    ann->data(QStringLiteral("book/delete"), { { "bookid", QString::number(book) } });
    expectBalances({ { 1, 1000 }, { 2, 8000 + 200 } }, "book deleted");
}

// A debt or loan opened through an ordinary account: the server makes the
// borrowing or lending bill, serves it, and moves the ordinary account; the
// new account starts at its own amount.
TEST_P(BillBalanceServerTest, ADebtOpenedThroughAnAccountMakesItsBillAndMovesTheAccount)
{
    using B = Bill;
    struct Opening {
        int stype;
        double money;
        bool throughBank;
        int billType;
        double bank;
    };
    const Opening openings[] = {
        { 51, -1000, true, B::DebtBorrow, 8000 + 1000 },
        { 52, 250.5, true, B::DebtLend, 8000 + 1000 - 250.5 },
        { 51, -40, false, B::DebtBorrow, 8000 + 1000 - 250.5 },
    };
    for (const Opening &o : openings) {
        SCOPED_TRACE(o.stype);
        const Json record { { "id", -1 }, { "name", "小王" }, { "money", o.money }, { "type", 5 },
            { "stype", o.stype }, { "incount", 1 }, { "loan", Json { { "money", o.money } } } };
        Json extra { { "bookid", -1 }, { "remark", "借条" }, { "images", "null" } };
        if (o.throughBank)
            extra["accountId"] = serverId.at(2);
        const Json d = ann->data(QStringLiteral("asset/submit"),
            { { "v", dumpJsonText(record) }, { "extra", dumpJsonText(extra) } });
        ASSERT_TRUE(d.is_object());
        const qint64 opened = d["asset"]["id"].get<qint64>();
        ASSERT_TRUE(d.contains("bill"));
        const Json &bill = d["bill"];
        EXPECT_EQ(bill["type"], o.billType);
        EXPECT_DOUBLE_EQ(bill["money"].get<double>(), std::fabs(o.money));
        EXPECT_EQ(bill["assetid"], opened);
        EXPECT_EQ(bill["remark"], "借条");
        const qint64 about
            = o.billType == B::DebtBorrow ? bill["targetid"].get<qint64>() : bill["fromid"].get<qint64>();
        EXPECT_EQ(about, o.throughBank ? serverId.at(2) : -1);
        EXPECT_EQ(
            d["asset"]["loan"].value("accountId", Json()), o.throughBank ? Json(serverId.at(2)) : Json());
        EXPECT_NO_THROW(Bill::fromJson(bill));

        EXPECT_NEAR(balance(2), o.bank, 0.001);
        const double own
            = ann->data(QStringLiteral("asset/info"), { { "did", QString::number(opened) } })["money"]
                  .get<double>();
        EXPECT_DOUBLE_EQ(own, o.money);
        const ShelfUser::Pulled pulled = ann->pullAll();
        ASSERT_TRUE(pulled.changes.contains(bill["id"].get<qint64>()));
        EXPECT_EQ(pulled.changes.at(bill["id"].get<qint64>())["type"], o.billType);
    }

    // Through someone else's account, or into a book of others: refused,
    // nothing made.
    auto bob = makeShelfUser(*fixture, QStringLiteral("bob"));
    const Json wallet { { "id", -1 }, { "name", "bob" }, { "money", 5 }, { "type", 1 }, { "stype", 11 } };
    const qint64 bobs
        = bob.data(QStringLiteral("asset/submit"), { { "v", dumpJsonText(wallet) } })["asset"]["id"]
              .get<qint64>();
    const qint64 bobsBook = bob.createBook(QStringLiteral("bob's"));
    const Json record { { "id", -1 }, { "name", "x" }, { "money", -5 }, { "type", 5 }, { "stype", 51 } };
    for (const Json &extra : { Json { { "bookid", -1 }, { "accountId", bobs }, { "images", "null" } },
             Json { { "bookid", bobsBook }, { "images", "null" } } }) {
        EXPECT_EQ(ann->post(QStringLiteral("asset/submit"),
                         { { "v", dumpJsonText(record) }, { "extra", dumpJsonText(extra) } })
                      .ec(),
            400)
            << extra.dump();
    }
    EXPECT_DOUBLE_EQ(
        bob.data(QStringLiteral("asset/info"), { { "did", QString::number(bobs) } })["money"].get<double>(),
        5);
}

INSTANTIATE_TEST_SUITE_P(Backends, BillBalanceServerTest,
    ::testing::Values(Backend::Sqlite, Backend::Postgres),
    [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
