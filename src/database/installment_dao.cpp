/*
 * Reads instalment plans by card or by starting year, changes their debt flags and saves them
 * together with their bills. Rows go through the shared record readers, so an unreadable plan is
 * skipped in a list and gives none when read alone. Saving hands the transaction to BillDao, which
 * writes the plan row along with the bills.
 */
#include "database/installment_dao.h"

#include "common/time/local_date.h"
#include "database/bill_dao.h"
#include "database/dao_support.h"

const QString InstallmentDao::kTable = QStringLiteral("user_installment");

std::optional<Installment> InstallmentDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<Installment>(row, [](const Json &r) { return Installment::fromJson(r); });
}

std::vector<Installment> InstallmentDao::listByAssetOn(
    SqlConnection &c, const QString &userId, qint64 assetId)
{
    // whereEquals keeps its default of true here, so the items are bare column names, matched in
    // order with the arguments.
    const auto rows = dao_support::listOn(
        c, kTable, { QStringLiteral("userid"), QStringLiteral("assetid") }, { userId, assetId });
    return dao_support::readRecords<Installment>(
        rows, [](const Json &r) { return Installment::fromJson(r); });
}

QCoro::Task<std::vector<Installment>> InstallmentDao::listByAsset(QString userId, qint64 assetId)
{
    return DBProvider::db().run<std::vector<Installment>>(
        [=](SqlConnection &c) { return listByAssetOn(c, userId, assetId); });
}

QCoro::Task<std::vector<Installment>> InstallmentDao::listByYear(QString userId, int year)
{
    // The range is half open: for 2024 it runs from the start of 1 January 2024 up to, but
    // without, the start of 1 January 2025, so no plan falls into two years.
    const qint64 from = localSeconds(year, 1, 1);
    const qint64 to = localSeconds(year + 1, 1, 1);
    return DBProvider::db().run<std::vector<Installment>>([=](SqlConnection &c) {
        // The last argument is false because these items are whole conditions with their own
        // operators.
        const auto rows = dao_support::listOn(c, kTable,
            { QStringLiteral("userid=?"), QStringLiteral("starttime>=?"), QStringLiteral("starttime<?") },
            { userId, from, to }, {}, false);
        return dao_support::readRecords<Installment>(
            rows, [](const Json &r) { return Installment::fromJson(r); });
    });
}

QCoro::Task<std::optional<Installment>> InstallmentDao::changeDebt(qint64 id, bool inCount, bool feeInCount)
{
    return changeRecord(
        id, [](const std::optional<Json> &row) { return read(row); },
        [inCount, feeInCount](Installment &plan) {
            plan.inCount = inCount ? 1 : 0;
            // A plan without data has nowhere to keep the interest flag, so only inCount changes.
            if (plan.data)
                plan.data->setIsFeeInCount(feeInCount);
            return true;
        });
}

QCoro::Task<> InstallmentDao::savePlanWithBills(std::optional<Installment> plan, std::vector<Bill> bills)
{
    std::optional<Json> row;
    // Without a plan the row stays empty and only the bills are passed on.
    if (plan)
        row = toDbJson(*plan);
    return BillDao::saveRowWithBills(kTable, std::move(row), std::move(bills));
}
