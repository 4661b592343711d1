#pragma once

#include "database/base_dao.h"

// A saving plan as this table keeps it. The plan record itself belongs to
// the saving-plan screens: here it travels in its database form, with its
// deposits in their JSON form.
struct StoredSavingPlan {
    Json row = Json::object(); // "planid", "userid", "name", "mode", "rule", ...
    std::vector<Json> deposits {}; // "transid", "planid", "userid", "amount", "time", ...
    double savedAmount = 0; // in memory: the sum of the stored deposits
};

// Saving plans ("saving_plan"), keyed by "planid".
class SavingPlanDao : public BaseDao<Json> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    QString getPKName() const override { return QStringLiteral("planid"); }
    std::optional<Json> parseFromDB(const std::optional<Json> &row) const override;

    // The user's plans by "sort", newest first within one sort value, each
    // with its saved amount.
    QCoro::Task<std::vector<StoredSavingPlan>> listAllPlans(QString userId);
    QCoro::Task<double> getSavedAmount(QString userId, QString planId);
    // Replaces every plan and every deposit, in one transaction.
    QCoro::Task<bool> savePlans(std::vector<StoredSavingPlan> plans);

    // The plan's deposits, with `withBills` the bills they made (removed
    // outright, not marked for sync, their balances taken back), and the
    // plan's row, in one transaction: all of them go or none.
    QCoro::Task<bool> deletePlan(QString planId, bool withBills, QString baseCurrency);

    // "sort" becomes each plan's place in `planIds`, in one transaction.
    QCoro::Task<> setOrder(QStringList planIds);

    static double savedAmountOn(SqlConnection &c, const QString &userId, const QString &planId);
};
