/*
 * Checks the clients for instalments, repeat tasks and saving plans. One table covers what is
 * sent, with plans and amounts written as text or JSON; the other tests install replies and check
 * the records made from them. The replies include gaps on purpose, because some missing parts are
 * accepted as absent, some entries are dropped, and one missing part turns the whole reply into an
 * error. A route has to be in place before the call that should meet it.
 */
#include "core/network/api/installment_api.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/api/saving_plan_api.h"
#include "support/wire_cases.h"

namespace {

class PlanApisTest : public ApiFixture { };

TEST_F(PlanApisTest, OperationsOnTheWire)
{
    const QString uid = signIn();
    SavingPlan fresh;
    fresh.mode = SavingsMode::fixedAmount12;
    fresh.name = QStringLiteral("旅行基金");
    fresh.rule = Json { { "amount", 100.0 } };
    fresh.remark = QString(); // an empty remark is sent, a none one is not
    // The copy is taken after the remark was set, so existing has to reset it to show the case
    // where no remark is sent.
    SavingPlan existing = fresh;
    // The plan id is what adds "did" to the submit request; fresh has none and goes out without
    // it.
    existing.planid = QStringLiteral("p1");
    existing.remark.reset();
    existing.color = QStringLiteral("00ff00");

    // A sort order such as "1,0" is wrapped in a "flts" object. An empty id is not treated as
    // missing, so cancelDeposit sends "did" with no text, and the flag for deleting bills is sent
    // as "0" or "1".
    const WireCase cases[] = {
        { "instalments sorted", [&] { run(InstallmentAPI().list(uid, QStringLiteral("1,0"))); },
            "installment/list", { { "uid", uid }, { "flts", R"({"sort":"1,0"})" } } },
        { "instalment config",
            [&] {
                // Json keeps keys in the order they were added: incount stays before feeincount,
                // although sorting would swap them. The expected texts in these tests rely on that
                // order.
                run(InstallmentAPI().config(uid, 3, Json { { "incount", 1 }, { "feeincount", 0 } }));
            },
            "installment/config",
            { { "uid", uid }, { "did", "3" }, { "v", R"({"incount":1,"feeincount":0})" } } },
        { "prepay",
            [&] {
                // A double keeps its decimal point in the JSON text, so 50.0 does not shrink to
                // 50.
                run(InstallmentAPI().prepayment(uid, Json { { "dataid", 3 }, { "money", 50.0 } }));
            },
            "installment/prepay", { { "uid", uid }, { "v", R"({"dataid":3,"money":50.0})" } } },
        { "instalment delete", [&] { run(InstallmentAPI().deleteInstallment(uid, 3)); }, "installment/delete",
            { { "uid", uid }, { "did", "3" } } },
        { "repeat tasks always page 0", [&] { run(RepeatTaskAPI().list(uid, QStringLiteral("2,1"))); },
            "repeat_task/list", { { "uid", uid }, { "page", "0" }, { "flts", R"({"sort":"2,1"})" } } },
        { "toggle", [&] { run(RepeatTaskAPI().toggle(uid, 9)); }, "repeat_task/toggle",
            { { "uid", uid }, { "did", "9" } } },
        { "new saving plan", [&] { run(SavingPlanAPI().submit(uid, fresh)); }, "saving/submit",
            { { "uid", uid }, { "mode", "fixedAmount12" }, { "name", "旅行基金" },
                { "rule", R"({"amount":100.0})" }, { "remark", "" } } },
        { "edited saving plan", [&] { run(SavingPlanAPI().submit(uid, existing)); }, "saving/submit",
            { { "uid", uid }, { "did", "p1" }, { "mode", "fixedAmount12" }, { "name", "旅行基金" },
                { "rule", R"({"amount":100.0})" }, { "color", "00ff00" } } },
        { "deposit without remark",
            [&] {
                // The amount is passed as the integer 100 but sent as "100.0", so it is formatted
                // as a double. The nullopt remark leaves no field.
                run(SavingPlanAPI().deposit(
                    uid, QStringLiteral("p1"), std::nullopt, 1700000000, Json { { "assetid", 2 } }, 100));
            },
            "saving/deposit",
            { { "uid", uid }, { "did", "p1" }, { "amount", "100.0" }, { "billInfo", R"({"assetid":2})" },
                { "time", "1700000000" } } },
        { "deposit with remark",
            [&] {
                // An amount of 0.1 must appear in its short form, without the digits of its binary
                // value. An empty bill object is still sent, as {}.
                run(SavingPlanAPI().deposit(
                    uid, QStringLiteral("p1"), QStringLiteral("月存"), 1, Json::object(), 0.1));
            },
            "saving/deposit",
            { { "uid", uid }, { "did", "p1" }, { "amount", "0.1" }, { "remark", "月存" },
                { "billInfo", "{}" }, { "time", "1" } } },
        { "cancel deposit", [&] { run(SavingPlanAPI().cancelDeposit(uid, QString())); },
            "saving/canceldeposit", { { "uid", uid }, { "did", "" } } },
        { "delete keeping bills",
            [&] { run(SavingPlanAPI().deleteSavingPlan(uid, QStringLiteral("p1"), false)); }, "saving/delete",
            { { "uid", uid }, { "did", "p1" }, { "deleteBills", "0" } } },
        { "delete with bills",
            [&] { run(SavingPlanAPI().deleteSavingPlan(uid, QStringLiteral("p1"), true)); }, "saving/delete",
            { { "uid", uid }, { "did", "p1" }, { "deleteBills", "1" } } },
        { "reorder",
            [&] {
                run(SavingPlanAPI().reorder(uid, { QStringLiteral("p2"), QStringLiteral("p1") }));
            },
            "saving/reorder", { { "uid", uid }, { "v", R"(["p2","p1"])" } } },
    };
    for (const WireCase &c : cases) {
        // The saving paths for submit, deposit and delete occur twice each, so a request is
        // compared before the next call is made.
        c.call();
        expectWire(server, c);
    }
}

TEST_F(PlanApisTest, SubmitRepliesBecomeBeans)
{
    const QString uid = signIn();
    server.route("/installment/submit", [](const PeerRequest &) {
        return apiOk(Json { { "install", { { "id", 4 }, { "name", "手机" }, { "status", 1 } } } });
    });
    const auto bean = awaitTask(InstallmentAPI().submit(uid, Json { { "name", "手机" } }));
    ASSERT_TRUE(bean.isSuccess());
    // The "id" inside "install" becomes dataId in the record.
    EXPECT_EQ(bean.data->install.dataId, 4);
    EXPECT_EQ(bean.data->install.name, QStringLiteral("手机"));
    // The reply has no "bills" key, which gives an absent value and not an empty list.
    EXPECT_FALSE(bean.data->bills.has_value());

    // A deposit reply without a transaction succeeds with no result.
    const auto deposit
        = awaitTask(SavingPlanAPI().deposit(uid, QStringLiteral("p1"), std::nullopt, 1, Json::object(), 1));
    EXPECT_TRUE(deposit.isSuccess());
    // Callers have to test the data on its own, since success alone does not mean that a
    // transaction came back.
    EXPECT_FALSE(deposit.data.has_value());

    // A submit reply without the plan it must carry is reported, not passed on.
    EXPECT_EQ(awaitTask(RepeatTaskAPI().submit(uid, Json::object())).ec, -1);
    // One toast in total: the repeat-task reply without its plan raised it, and the deposit above
    // raised none.
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(PlanApisTest, SavingRepliesBecomeRecords)
{
    const QString uid = signIn();
    server.route("/saving/list", [](const PeerRequest &) {
        // The rule arrives as JSON text and not as an object, and the amount of the transaction as
        // the text "10". The checks below read both as parsed values.
        const Json plan { { "planid", "p1" }, { "userid", "u1" }, { "name", "旅行" }, { "mode", "weekly52" },
            { "rule", R"({"initialAmount":10,"increment":10,"start":1700000000})" },
            { "createtime", 1700000000 },
            { "transactions",
                Json::array({ Json { { "transid", "t1" }, { "planid", "p1" }, { "userid", "u1" },
                    { "amount", "10" }, { "time", 1700000000 } } }) } };
        // The mode "monthly" is not known to the client, so this plan is dropped and the rest of
        // the list is kept.
        const Json unknownMode { { "planid", "p2" }, { "name", "x" }, { "mode", "monthly" },
            { "rule", Json::object() }, { "createtime", 1 } };
        return apiOk(Json { { "list", Json::array({ plan, unknownMode }) } });
    });
    const auto plans = awaitTask(SavingPlanAPI().list(uid));
    ASSERT_TRUE(plans.isSuccess());
    ASSERT_EQ(plans.data->size(), 1);
    // This refers into plans, which therefore has to stay alive and unchanged while p is in use.
    const SavingPlan &p = plans.data->front();
    EXPECT_EQ(p.mode, SavingsMode::weekly52);
    EXPECT_EQ(p.rule["increment"], 10);
    ASSERT_EQ(p.transactions.size(), 1);
    EXPECT_EQ(p.transactions.front().amount, 10.0);

    server.route("/saving/deposit", [](const PeerRequest &) {
        return apiOk(Json { { "transaction",
            { { "transid", "t2" }, { "planid", "p1" }, { "userid", "u1" }, { "amount", 50.5 },
                { "time", 1700000100 }, { "billid", 1734567890123456789 } } } });
    });
    // From here on the route supplies a transaction, so the same kind of deposit call now returns
    // data.
    const auto deposit = awaitTask(
        SavingPlanAPI().deposit(uid, QStringLiteral("p1"), std::nullopt, 1, Json::object(), 50.5));
    ASSERT_TRUE(deposit.data.has_value());
    EXPECT_TRUE(deposit.data->transaction.hasRecord());
    // A bill id of this size is beyond 2^53 and would lose its last digits as a double, so it is
    // compared as a 64-bit integer.
    EXPECT_EQ(deposit.data->transaction.billid, 1734567890123456789LL);
    // The transaction names a bill id, but without a "bill" object in the reply the bill itself
    // stays absent.
    EXPECT_FALSE(deposit.data->bill.has_value());
}

} // namespace
