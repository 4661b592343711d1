#pragma once

#include "database/base_dao.h"
#include "database/bill_entry_dao.h"

// Deposits and withdrawals of saving plans ("saving_transaction"), keyed by
// "transid", in their JSON form.
class SavingTransactionDao : public BaseDao<Json> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    QString getPKName() const override { return QStringLiteral("transid"); }
    std::optional<Json> parseFromDB(const std::optional<Json> &row) const override;

    // Oldest first.
    QCoro::Task<std::vector<Json>> listByPlan(QString planId);
    // Deletes the plan's deposits and, `withBills`, the bills they made
    // (removed outright, not marked for sync) with the balances those bills
    // moved taken back, in one transaction. Gives the accounts written.
    QCoro::Task<std::vector<Asset>> deleteByPlan(QString planId, bool withBills, QString baseCurrency);
    // One deposit and the bill it made (removed outright, its balances taken
    // back), in one transaction. Gives the accounts written.
    QCoro::Task<std::vector<Asset>> deleteRecord(
        QString transId, std::optional<qint64> billId, QString baseCurrency);

    // A deposit the server made and, with `bill`, its transfer bill with the
    // balances it moves, in one transaction. Gives the accounts written.
    QCoro::Task<std::vector<Asset>> storeDeposit(Json record, std::optional<BillSaveRequest> bill);

    static std::vector<Asset> deleteByPlanOn(
        SqlConnection &c, const QString &planId, bool withBills, const QString &baseCurrency);
};
