// Saving plans and deposits on the real server, on each storage backend:
// plans of every rule, deposits with and without their transfer bill, the
// balances and the next pull, cancellation, ordering and deletion.
#include "common/money/amount_rule.h"
#include "server/shelf_test_support.h"

#include <gtest/gtest.h>

namespace {

class SavingPlansTest : public TwoShelfUsersTest {
protected:
    static qint64 account(const ShelfUser &u, const char *name, double money, const char *currency = "CNY")
    {
        const Json record { { "id", -1 }, { "name", name }, { "money", money }, { "type", 1 },
            { "stype", 11 }, { "incount", 1 }, { "currency", currency } };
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
    static TestClient::Fields planFields(
        const char *mode, const Json &rule, const QString &name = QStringLiteral("Holiday"))
    {
        return { { QStringLiteral("mode"), QString::fromLatin1(mode) }, { QStringLiteral("name"), name },
            { QStringLiteral("currency"), QStringLiteral("CNY") },
            { QStringLiteral("rule"), dumpJsonText(rule) },
            { QStringLiteral("remark"), QStringLiteral("sun") },
            { QStringLiteral("color"), QStringLiteral("326BEB") } };
    }
    static QString newPlan(const ShelfUser &u, const char *mode = "fixedAmount12")
    {
        const Json d = u.data(QStringLiteral("saving/submit"),
            planFields(mode, Json { { "amount", 100 }, { "start", 1735689600 } }));
        return d.is_object() ? fromStd(d["planid"].get<std::string>()) : QString();
    }
    static TestClient::Answer deposit(const ShelfUser &u, const QString &plan, const QString &amount,
        const Json &billInfo = Json::object(), const char *time = "1736000000")
    {
        return u.post(QStringLiteral("saving/deposit"),
            { { QStringLiteral("did"), plan }, { QStringLiteral("amount"), amount },
                { QStringLiteral("billInfo"), dumpJsonText(billInfo) },
                { QStringLiteral("time"), QString::fromLatin1(time) } });
    }
    static Json plans(const ShelfUser &u) { return u.data(QStringLiteral("saving/list"))["list"]; }
};

TEST_P(SavingPlansTest, PlansOfEveryRuleAreKeptEditedAndOrdered)
{
    const std::vector<std::pair<const char *, Json>> rules {
        { "fixedAmount",
            { { "amount", 50.5 }, { "start", 1735689600 }, { "period", 10 }, { "frequency", "week" } } },
        { "fixedAmount36", { { "amount", 100 }, { "start", 1735689600 } } },
        { "fixedAmount12", { { "amount", 100 }, { "start", 1735689600 } } },
        { "daily365", { { "start", 1735689600 } } },
        { "weekly52", { { "initialAmount", 10 }, { "increment", 10 }, { "start", 1735689600 } } },
        { "reverseWeekly52", { { "initialAmount", 520 }, { "increment", 10 }, { "start", 1735689600 } } },
        { "random", { { "min", 1.5 }, { "max", 99.0 } } },
        // Numbers as their text and the most periods a plan may have, as the app reads them.
        { "fixedAmount",
            { { "amount", "50.5" }, { "start", "1735689600" }, { "period", 1024 }, { "frequency", "day" } } },
        { "random", { { "min", "1" }, { "max", 2 } } },
        { "custom", { { "total", "5000" }, { "start", 1735689600 }, { "end", nullptr } } },
    };
    std::vector<QString> ids;
    for (const auto &[mode, rule] : rules) {
        const Json saved = ann->data(QStringLiteral("saving/submit"), planFields(mode, rule));
        ASSERT_TRUE(saved.is_object()) << mode;
        EXPECT_EQ(saved["mode"], mode);
        EXPECT_EQ(saved["rule"], rule) << mode;
        EXPECT_EQ(saved["userid"], "ann");
        EXPECT_GT(saved["createtime"].get<qint64>(), 0);
        ids.push_back(fromStd(saved["planid"].get<std::string>()));
    }

    // The reverse order, then the list follows it.
    Json order = Json::array();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        order.push_back(toStd(*it));
    ann->data(QStringLiteral("saving/reorder"), { { QStringLiteral("v"), dumpJsonText(order) } });
    const Json listed = plans(*ann);
    ASSERT_EQ(listed.size(), rules.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i]["planid"], order[i]);
        EXPECT_EQ(listed[i]["sort"], qint64(i));
        EXPECT_TRUE(listed[i]["transactions"].empty());
    }

    // An edit is the plan as sent: a remark not sent is none.
    TestClient::Fields edit
        = planFields("random", Json { { "min", 2 }, { "max", 3 } }, QStringLiteral("Bike"));
    edit.removeIf([](const auto &f) { return f.first == QLatin1String("remark"); });
    edit.prepend({ QStringLiteral("did"), ids[6] });
    const Json changed = ann->data(QStringLiteral("saving/submit"), edit);
    EXPECT_EQ(changed["planid"], toStd(ids[6]));
    EXPECT_EQ(changed["name"], "Bike");
    EXPECT_TRUE(changed["remark"].is_null());
    EXPECT_EQ(plans(*ann).size(), rules.size());
}

TEST_P(SavingPlansTest, MalformedPlansAreRefusedAndNothingIsStored)
{
    const Json fixed12 { { "amount", 100 }, { "start", 1735689600 } };
    const std::vector<std::pair<const char *, TestClient::Fields>> cases {
        { "no name", planFields("fixedAmount12", fixed12, QStringLiteral("  ")) },
        { "unknown mode", planFields("fixedamount12", fixed12) },
        { "rule a list", planFields("fixedAmount12", Json::array()) },
        { "fixed without frequency",
            planFields("fixedAmount", Json { { "amount", 1 }, { "start", 1 }, { "period", 3 } }) },
        { "52 weeks without start",
            planFields("weekly52", Json { { "initialAmount", 1 }, { "increment", 1 } }) },
        { "random bound no number", planFields("random", Json { { "min", "one" }, { "max", 2 } }) },
        { "one period more than the form allows",
            planFields("fixedAmount",
                Json { { "amount", 1 }, { "start", 1 }, { "period", 1025 }, { "frequency", "day" } }) },
        { "amount beyond any bill",
            planFields("fixedAmount12", Json { { "amount", "1e300" }, { "start", 1 } }) },
        { "endless period",
            planFields("fixedAmount",
                Json { { "amount", 1 }, { "start", 1 }, { "period", 100000000 }, { "frequency", "day" } }) },
    };
    for (const auto &[what, fields] : cases)
        EXPECT_EQ(ann->post(QStringLiteral("saving/submit"), fields).ec(), 400) << what;
    EXPECT_TRUE(plans(*ann).empty());
}

// A deposit with bill information makes the transfer bill: the next pull
// brings it, both balances move, and cancelling the deposit undoes all three.
TEST_P(SavingPlansTest, DepositWithABillMovesBalancesAndCancellingUndoesIt)
{
    const qint64 cash = account(*ann, "Cash", 100);
    const qint64 jar = account(*ann, "Jar", 0.1);
    const QString plan = newPlan(*ann);
    const ShelfUser::Pulled before = ann->pullAll();

    const TestClient::Answer made = deposit(*ann, plan, QStringLiteral("30.2"),
        Json { { "images", nullptr }, { "tags", { "t1" } }, { "outAssetId", cash }, { "inAssetId", jar },
            { "bookId", -1 } });
    ASSERT_EQ(made.ec(), 200) << made.envelope.dump();
    const Json transaction = made.data()["transaction"];
    const Json bill = made.data()["bill"];
    EXPECT_EQ(transaction["planid"], toStd(plan));
    EXPECT_DOUBLE_EQ(transaction["amount"].get<double>(), 30.2);
    ASSERT_TRUE(bill.is_object());
    EXPECT_EQ(transaction["billid"], bill["id"]);
    EXPECT_EQ(bill["type"], 2);
    EXPECT_EQ(bill["fromid"], cash);
    EXPECT_EQ(bill["targetid"], jar);
    EXPECT_EQ(bill["time"], 1736000000);
    EXPECT_EQ(bill["extra"]["tags"], Json::array({ "t1" }));
    // Cents exact: 100 - 30.2 and 0.1 + 30.2, not their binary neighbours.
    EXPECT_EQ(balance(*ann, cash), 69.8);
    EXPECT_EQ(balance(*ann, jar), 30.3);

    const ShelfUser::Pulled pulled = ann->pullAll(before.lastTimes);
    ASSERT_EQ(pulled.changes.count(bill["id"].get<qint64>()), 1u);
    EXPECT_EQ(pulled.changes.at(bill["id"].get<qint64>())["money"], 30.2);
    const Json listed = plans(*ann);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["transactions"], Json::array({ transaction }));

    ASSERT_EQ(ann->post(QStringLiteral("saving/canceldeposit"),
                     { { QStringLiteral("did"), fromStd(transaction["transid"].get<std::string>()) } })
                  .ec(),
        200);
    EXPECT_EQ(balance(*ann, cash), 100);
    EXPECT_EQ(balance(*ann, jar), 0.1);
    EXPECT_EQ(ann->pullAll(pulled.lastTimes).deletes, std::vector<qint64> { bill["id"].get<qint64>() });
    EXPECT_TRUE(plans(*ann)[0]["transactions"].empty());
    // Gone already: the second cancel finds nothing.
    EXPECT_EQ(ann->post(QStringLiteral("saving/canceldeposit"),
                     { { QStringLiteral("did"), fromStd(transaction["transid"].get<std::string>()) } })
                  .ec(),
        404);
}

TEST_P(SavingPlansTest, DepositWithoutBillInformationRecordsOnlyTheDeposit)
{
    const QString plan = newPlan(*ann);
    const ShelfUser::Pulled before = ann->pullAll();
    const TestClient::Answer made = deposit(*ann, plan, QStringLiteral("100.0"));
    ASSERT_EQ(made.ec(), 200);
    EXPECT_FALSE(made.data().contains("bill"));
    EXPECT_TRUE(made.data()["transaction"]["billid"].is_null());
    EXPECT_TRUE(made.data()["transaction"]["remark"].is_null());
    EXPECT_EQ(made.data()["transaction"]["amount"], 100.0);
    EXPECT_TRUE(ann->pullAll(before.lastTimes).changes.empty());
}

// The debit account gives the amount in its own currency, the credit
// account (in the plan's) receives the deposit.
TEST_P(SavingPlansTest, DepositInAnotherCurrencyTakesTheSourceAmountFromTheDebitAccount)
{
    const qint64 dollars = account(*ann, "Dollars", 50, "USD");
    const qint64 jar = account(*ann, "Jar", 0);
    const QString plan = newPlan(*ann);
    const Json curr { { "ss", "USD" }, { "sv", 10 }, { "ts", "CNY" }, { "tv", 71.5 }, { "bs", "CNY" },
        { "bv", 71.5 } };
    const TestClient::Answer made = deposit(*ann, plan, QStringLiteral("71.5"),
        Json { { "currency", curr }, { "outAssetId", dollars }, { "inAssetId", jar }, { "bookId", -1 } });
    ASSERT_EQ(made.ec(), 200) << made.envelope.dump();
    EXPECT_EQ(made.data()["bill"]["money"], 10.0);
    EXPECT_EQ(made.data()["transaction"]["amount"], 71.5);
    EXPECT_EQ(balance(*ann, dollars), 40);
    EXPECT_EQ(balance(*ann, jar), 71.5);
}

TEST_P(SavingPlansTest, DeletingAPlanRemovesItsDepositsAndOnlyWhenAskedTheirBills)
{
    for (const bool withBills : { false, true }) {
        SCOPED_TRACE(withBills ? "with bills" : "keeping bills");
        const qint64 cash = account(*ann, "Cash", 100);
        const qint64 jar = account(*ann, "Jar", 0);
        const QString plan = newPlan(*ann);
        const Json info { { "outAssetId", cash }, { "inAssetId", jar }, { "bookId", -1 } };
        const qint64 bill
            = deposit(*ann, plan, QStringLiteral("10"), info).data()["bill"]["id"].get<qint64>();
        deposit(*ann, plan, QStringLiteral("5"));
        const ShelfUser::Pulled before = ann->pullAll();

        const Json gone = ann->data(QStringLiteral("saving/delete"),
            { { QStringLiteral("did"), plan }, { QStringLiteral("deleteBills"), withBills ? "1" : "0" } });
        EXPECT_EQ(gone["v"], 2);
        EXPECT_TRUE(plans(*ann).empty());
        const ShelfUser::Pulled after = ann->pullAll(before.lastTimes);
        EXPECT_EQ(after.deletes, withBills ? std::vector<qint64> { bill } : std::vector<qint64> {});
        EXPECT_EQ(balance(*ann, cash), withBills ? 100 : 90);
        EXPECT_EQ(balance(*ann, jar), withBills ? 0 : 10);
    }
}

TEST_P(SavingPlansTest, MalformedDepositsAndDeletionsAreRefused)
{
    const qint64 cash = account(*ann, "Cash", 100);
    const QString plan = newPlan(*ann);
    const std::vector<std::pair<const char *, TestClient::Answer>> cases {
        { "zero", deposit(*ann, plan, QStringLiteral("0")) },
        { "below a cent", deposit(*ann, plan, QStringLiteral("0.004")) },
        { "negative", deposit(*ann, plan, QStringLiteral("-5")) },
        { "not a number", deposit(*ann, plan, QStringLiteral("ten")) },
        { "infinite", deposit(*ann, plan, QStringLiteral("inf")) },
        { "NaN", deposit(*ann, plan, QStringLiteral("nan")) },
        { "above the maximum", deposit(*ann, plan, QString::number(AmountRule::kMaxAmount * 10, 'f', 0)) },
        { "no time", deposit(*ann, plan, QStringLiteral("5"), Json::object(), "") },
        { "same account twice",
            deposit(
                *ann, plan, QStringLiteral("5"), Json { { "outAssetId", cash }, { "inAssetId", cash } }) },
        { "account as text",
            deposit(*ann, plan, QStringLiteral("5"), Json { { "outAssetId", "x" }, { "inAssetId", cash } }) },
        { "delete flag as word",
            ann->post(QStringLiteral("saving/delete"),
                { { QStringLiteral("did"), plan },
                    { QStringLiteral("deleteBills"), QStringLiteral("true") } }) },
        { "order not a list",
            ann->post(QStringLiteral("saving/reorder"), { { QStringLiteral("v"), "{}" } }) },
    };
    for (const auto &[what, answer] : cases)
        EXPECT_EQ(answer.ec(), 400) << what;
    EXPECT_EQ(balance(*ann, cash), 100);
    ASSERT_EQ(plans(*ann).size(), 1u);
    EXPECT_TRUE(plans(*ann)[0]["transactions"].empty());
}

// Another user's plans, deposits and accounts answer as missing and
// nothing of the owner's changes.
TEST_P(SavingPlansTest, AnotherUserChangesNothing)
{
    const qint64 cash = account(*ann, "Cash", 100);
    const qint64 jar = account(*ann, "Jar", 0);
    const QString plan = newPlan(*ann);
    const Json made = deposit(*ann, plan, QStringLiteral("10"),
        Json { { "outAssetId", cash }, { "inAssetId", jar },
            { "bookId",
                -1 } }).data();
    const QString transId = fromStd(made["transaction"]["transid"].get<std::string>());
    const Json before = plans(*ann);
    const QString bobPlan = newPlan(*bob);

    TestClient::Fields edit = planFields("fixedAmount12", Json { { "amount", 1 }, { "start", 1 } });
    edit.prepend({ QStringLiteral("did"), plan });
    EXPECT_EQ(bob->post(QStringLiteral("saving/submit"), edit).ec(), 404);
    EXPECT_EQ(deposit(*bob, plan, QStringLiteral("5")).ec(), 404);
    EXPECT_EQ(
        deposit(*bob, bobPlan, QStringLiteral("5"), Json { { "outAssetId", cash }, { "inAssetId", jar } })
            .ec(),
        404);
    EXPECT_EQ(
        bob->post(QStringLiteral("saving/canceldeposit"), { { QStringLiteral("did"), transId } }).ec(), 404);
    EXPECT_EQ(
        bob->post(QStringLiteral("saving/delete"),
               { { QStringLiteral("did"), plan }, { QStringLiteral("deleteBills"), QStringLiteral("1") } })
            .ec(),
        404);
    bob->data(QStringLiteral("saving/reorder"),
        { { QStringLiteral("v"), dumpJsonText(Json::array({ "x", toStd(plan) })) } });

    EXPECT_EQ(plans(*ann), before);
    EXPECT_EQ(balance(*ann, cash), 90);
    EXPECT_EQ(balance(*ann, jar), 10);
    const Json bobs = plans(*bob);
    ASSERT_EQ(bobs.size(), 1u);
    EXPECT_TRUE(bobs[0]["transactions"].empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, SavingPlansTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<Backend> &info) { return std::string(backendName(info.param)); });

} // namespace
