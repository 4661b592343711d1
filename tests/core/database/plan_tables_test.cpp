/*
 * Checks the tables for instalments, repeating tasks, saving plans and deposits: how rows are
 * filtered, ordered and joined with tags, amounts and bills. Most rows go in raw through putRows,
 * but plans are saved through their DAO together with their deposits. The DAOs work on one
 * database, so deposits saved by the plan DAO are listed by the deposit DAO, and deleting deposits
 * can also remove rows of user_bill.
 */
#include "common/time/local_date.h"
#include "dao_test_support.h"
#include "database/installment_dao.h"
#include "database/repeat_task_dao.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"

namespace {

class PlanTablesTest : public DbTestEnv { };

Json plan(qint64 id, const char *user, qint64 assetId, qint64 start)
{
    return Json { { "id", id }, { "userid", user }, { "assetid", assetId }, { "starttime", start },
        { "status", 1 }, { "totalmoney", 10.0 }, { "totalfee", 0.0 }, { "money", 1.0 }, { "fee", 0.0 },
        { "data", "{}" } };
}

TEST_F(PlanTablesTest, InstalmentsByAccountAndStartYear)
{
    // Rows 1 and 3 start on the first day and in the last second of 2024, and row 2 on the first
    // day of 2025, so an error at either end of the year shows. Row 4 fits the year and the
    // account but belongs to u2.
    putRows(InstallmentDao::kTable,
        { plan(1, "u1", 7, localSeconds(2024, 1, 1)), plan(2, "u1", 7, localSeconds(2025, 1, 1)),
            plan(3, "u1", 8, localSeconds(2024, 12, 31, 23, 59, 59)),
            plan(4, "u2", 7, localSeconds(2024, 6, 1)) });
    InstallmentDao dao;
    auto ids = [](const std::vector<Installment> &list) {
        std::vector<qint64> out;
        for (const auto &i : list)
            out.push_back(*i.dataId);
        // Sorted so that the tests do not depend on the order of the DAO's list.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ids(awaitTask(dao.listByYear(QStringLiteral("u1"), 2024))), (std::vector<qint64> { 1, 3 }));
    EXPECT_EQ(ids(awaitTask(dao.listByAsset(QStringLiteral("u1"), 7))), (std::vector<qint64> { 1, 2 }));
}

TEST_F(PlanTablesTest, RepeatTasksCarryTheTagsFound)
{
    SignedIn user("u1");
    putRows(QStringLiteral("bill_tags8"), { Json { { "id", "t1" }, { "name", "one" }, { "userid", "u1" } } });
    // The tags are ids inside the data column, which holds JSON as text; hence the dumpJson.
    auto task = [](qint64 id, Json tags) {
        Json data { { "repeat", Json { { "type", "day" }, { "value", Json::array() } } }, { "tags", tags } };
        return Json { { "id", id }, { "userid", "u1" }, { "type", 0 }, { "status", 1 },
            { "data", dumpJson(data) } };
    };
    putRows(RepeatTaskDao::kTable,
        { task(1, Json { "t1", "missing" }), task(2, Json { "t1" }), task(3, Json::array()) });

    const auto tasks = awaitTask(
        RepeatTaskDao().listAll(QStringList { QStringLiteral("userid") }, { QStringLiteral("u1") },
            { .limit = 1, .orderCols = std::vector<OrderByCol> { { QStringLiteral("id"), true } } }));
    ASSERT_EQ(tasks.size(), 3u); // the limit is not applied
    for (int i : { 0, 1 }) {
        ASSERT_TRUE(tasks[i].data->tagList) << i;
        // Task 1 names two tags, but only t1 has a row, so the unknown id is dropped without
        // failing the task.
        ASSERT_EQ(tasks[i].data->tagList->size(), 1) << i;
        EXPECT_EQ(tasks[i].data->tagList->front().name, QStringLiteral("one"));
    }
    // An empty tag array leaves the list unset, not empty.
    EXPECT_FALSE(tasks[2].data->tagList);
}

// The default billId of 0 matches no bill row in these tests.
Json deposit(const char *id, const char *planId, double amount, qint64 time, qint64 billId = 0)
{
    return Json { { "transid", id }, { "planid", planId }, { "userid", "u1" }, { "amount", amount },
        { "time", time }, { "billid", billId } };
}

TEST_F(PlanTablesTest, SavingPlansAndDeposits)
{
    auto planRow = [](const char *id, int sort, qint64 created) {
        return Json { { "planid", id }, { "userid", "u1" }, { "name", "p" }, { "mode", "custom" },
            { "rule", "{}" }, { "sort", sort }, { "createtime", created } };
    };
    // Each stored plan pairs its row with its deposits, and savePlans writes both.
    StoredSavingPlan a { planRow("a", 1, 5), { deposit("d1", "a", 10.5, 2), deposit("d2", "a", 4.5, 1) } };
    StoredSavingPlan b { planRow("b", 0, 1), {} };
    StoredSavingPlan c { planRow("c", 1, 9), {} };
    SavingPlanDao plans;
    EXPECT_TRUE(awaitTask(plans.savePlans({ a, b, c })));

    const auto listed = awaitTask(plans.listAllPlans(QStringLiteral("u1")));
    QStringList order;
    for (const auto &p : listed)
        order << fromStd(p.row["planid"].get<std::string>());
    // Lower sort comes first, so b leads with 0. a and c tie on 1, and c goes ahead because it was
    // created later, at 9 against 5.
    EXPECT_EQ(order, (QStringList { "b", "c", "a" }));
    // Plan a is last in that order; its deposits add up to 10.5 + 4.5 = 15.
    EXPECT_DOUBLE_EQ(listed[2].savedAmount, 15.0);
    EXPECT_DOUBLE_EQ(awaitTask(plans.getSavedAmount(QStringLiteral("u1"), QStringLiteral("b"))), 0.0);

    SavingTransactionDao deposits;
    const auto ofA = awaitTask(deposits.listByPlan(QStringLiteral("a")));
    ASSERT_EQ(ofA.size(), 2u);
    // d2 has time 1 and d1 time 2: deposits are listed oldest first, not in the order saved.
    EXPECT_EQ(ofA[0]["transid"], "d2");

    // Saving again replaces every plan and deposit.
    EXPECT_TRUE(awaitTask(plans.savePlans({ b })));
    EXPECT_EQ(awaitTask(plans.listAllPlans(QStringLiteral("u1"))).size(), 1u);
    EXPECT_TRUE(awaitTask(deposits.listByPlan(QStringLiteral("a"))).empty());
    // Keyed by "planid".
    EXPECT_TRUE(awaitTask(plans.findById(QStringLiteral("b"))));
}

TEST_F(PlanTablesTest, DeletingAPlansDepositsWithTheirBills)
{
    auto bill = [](qint64 id) {
        return Json { { "id", id }, { "userid", "u1" }, { "money", 1.0 }, { "status", 1 }, { "time", 1 } };
    };
    putRows(QStringLiteral("user_bill"), { bill(101), bill(102), bill(103) });
    putRows(SavingTransactionDao::kTable,
        { deposit("d1", "a", 1, 1, 101), deposit("d2", "a", 1, 2), deposit("d3", "b", 1, 3, 103),
            deposit("d4", "c", 1, 4, 102) });
    SavingTransactionDao dao;
    // With true the bills of the plan's deposits go too, here 101; d2 has none. With false only
    // deposit d3 goes and its bill 103 stays.
    awaitTask(dao.deleteByPlan(QStringLiteral("a"), true, QStringLiteral("CNY")));
    awaitTask(dao.deleteByPlan(QStringLiteral("b"), false, QStringLiteral("CNY")));
    const auto bills = onDb<std::vector<Json>>(
        [](SqlConnection &c) { return c.rawQuery(QStringLiteral("SELECT id FROM user_bill ORDER BY id")); });
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0]["id"], 102);
    EXPECT_EQ(bills[1]["id"], 103);
    // Only d4 of plan c is left, and its bill 102 was not touched either.
    EXPECT_EQ(awaitTask(dao.listAll()).size(), 1u);
}

} // namespace
