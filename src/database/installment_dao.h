#pragma once

#include "common/records/bill.h"
#include "common/records/installment.h"
#include "database/base_dao.h"

// Instalment plans ("user_installment").
class InstallmentDao : public BaseDao<Installment> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<Installment> parseFromDB(const std::optional<Json> &row) const override
    {
        return read(row);
    }

    QCoro::Task<std::vector<Installment>> listByAsset(QString userId, qint64 assetId);
    // Plans starting in that local calendar year.
    QCoro::Task<std::vector<Installment>> listByYear(QString userId, int year);
    // Whether the plan, and its interest, count into the card's debt; only
    // those fields of the current row. None when the row is gone.
    QCoro::Task<std::optional<Installment>> changeDebt(qint64 id, bool inCount, bool feeInCount);

    // The plan (when given) and its bills in one transaction: a kill or a
    // failure between them leaves neither.
    QCoro::Task<> savePlanWithBills(std::optional<Installment> plan, std::vector<Bill> bills);

    static std::optional<Installment> read(const std::optional<Json> &row);
    static std::vector<Installment> listByAssetOn(SqlConnection &c, const QString &userId, qint64 assetId);
};
