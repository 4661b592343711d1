/*
 * Keeps saving plans as JSON rows and pairs them with their deposits, which live in the table of
 * SavingTransactionDao. The saved amount is not taken from the plan row but summed from the
 * deposits at each read. Replacing, deleting and reordering each run in one transaction, and a
 * deletion clears the deposits before the plan's own row.
 */
#include "database/saving_plan_dao.h"

#include "database/dao_support.h"
#include "database/saving_transaction_dao.h"

const QString SavingPlanDao::kTable = QStringLiteral("saving_plan");

std::optional<Json> SavingPlanDao::parseFromDB(const std::optional<Json> &row) const
{
    // The row passes through unchanged; anything but a JSON object counts as no row.
    if (!row || !row->is_object())
        return std::nullopt;
    return row;
}

double SavingPlanDao::savedAmountOn(SqlConnection &c, const QString &userId, const QString &planId)
{
    const auto rows = c.rawQuery(
        QStringLiteral(
            "SELECT SUM(amount) AS amount FROM saving_transaction WHERE userid = ? AND planid = ?"),
        { userId, planId });
    // SUM over no rows still gives one row, holding NULL. The number check is therefore what turns
    // a plan without deposits into 0.
    if (rows.empty() || !rows.front()["amount"].is_number())
        return 0.0;
    return rows.front()["amount"].get<double>();
}

QCoro::Task<std::vector<StoredSavingPlan>> SavingPlanDao::listAllPlans(QString userId)
{
    return DBProvider::db().run<std::vector<StoredSavingPlan>>([=](SqlConnection &c) {
        std::vector<StoredSavingPlan> out;
        for (const Json &row : dao_support::listOn(c, kTable, { QStringLiteral("userid") }, { userId },
                 { { QStringLiteral("sort"), true }, { QStringLiteral("createtime"), false } })) {
            StoredSavingPlan plan;
            plan.row = row;
            // Runs one sum query per plan. `deposits` stays empty in the result; the listing gives
            // the total alone.
            plan.savedAmount = savedAmountOn(c, userId, dao_support::rowText(row, "planid"));
            out.push_back(std::move(plan));
        }
        return out;
    });
}

QCoro::Task<double> SavingPlanDao::getSavedAmount(QString userId, QString planId)
{
    return DBProvider::db().run<double>([=](SqlConnection &c) { return savedAmountOn(c, userId, planId); });
}

QCoro::Task<bool> SavingPlanDao::savePlans(std::vector<StoredSavingPlan> plans)
{
    // `savedAmount` is not carried into the rows, since reading works it out again from the
    // deposits.
    std::vector<Json> planRows;
    std::vector<Json> depositRows;
    for (const StoredSavingPlan &p : plans) {
        planRows.push_back(p.row);
        for (const Json &d : p.deposits)
            depositRows.push_back(d);
    }
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        c.transaction([&] {
            // The old rows go before the new ones are saved, so a plan or deposit missing from
            // `plans` does not survive.
            c.remove(kTable, QString(), {});
            dao_support::saveOn(c, kTable, planRows);
            c.remove(SavingTransactionDao::kTable, QString(), {});
            dao_support::saveOn(c, SavingTransactionDao::kTable, depositRows);
        });
        return true;
    });
}

QCoro::Task<bool> SavingPlanDao::deletePlan(QString planId, bool withBills, QString baseCurrency)
{
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        c.transaction([&] {
            // Opens its own transaction inside this one, on the same connection. The accounts it
            // returns are dropped here.
            SavingTransactionDao::deleteByPlanOn(c, planId, withBills, baseCurrency);
            c.remove(kTable, QStringLiteral("planid = ?"), { planId });
        });
        return true;
    });
}

QCoro::Task<> SavingPlanDao::setOrder(QStringList planIds)
{
    return DBProvider::db().run<void>([planIds = std::move(planIds)](SqlConnection &c) {
        c.transaction([&] {
            // [b, a] gives b sort 0 and a sort 1; plans not listed keep their value.
            for (int i = 0; i < planIds.size(); ++i)
                c.update(kTable, Json { { "sort", i } }, QStringLiteral("planid = ?"), { planIds[i] });
        });
    });
}
