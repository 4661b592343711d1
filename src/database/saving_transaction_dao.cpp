/*
 * Stores the deposits of saving plans and keeps account balances in step with the bills linked to
 * them. A deletion opens an AccountWorkingSet on the connection, lets removeBillOn revert bills
 * into it, and ends with save(), whose accounts go back to the caller. Deposit, bill and balances
 * change inside one transaction, so a failure midway leaves none of them half done.
 */
#include "database/saving_transaction_dao.h"

#include "core/asset/asset_data_helper.h"
#include "database/bill_dao.h"
#include "database/dao_support.h"

const QString SavingTransactionDao::kTable = QStringLiteral("saving_transaction");

namespace {
const QString kBillTable = QStringLiteral("user_bill");

// A deposit's bill moved balances when it was stored, so it takes them back
// as it goes; a row already marked deleted has reverted them already.
void removeBillOn(AccountWorkingSet &set, qint64 billId)
{
    // Deposits without a "billid" arrive here as 0, which means there is no bill to remove.
    if (billId < 1)
        return;
    // The set's own connection keeps the lookup and the removal inside the caller's transaction.
    SqlConnection &c = set.connection();
    const auto rows = c.query(kBillTable, QStringLiteral("id = ?"), { billId }, QString(), 1);
    if (rows.empty())
        return;
    // The bill is read before its row goes, because the revert works from its content.
    if (const std::optional<Bill> bill = BillDao().parseFromDB(rows.front());
        bill && bill->status != Bill::StatusDeleted)
        AssetDataHelper::deleteSingleBillOn(set, *bill);
    c.remove(kBillTable, QStringLiteral("id = ?"), { billId });
}
} // namespace

std::optional<Json> SavingTransactionDao::parseFromDB(const std::optional<Json> &row) const
{
    if (!row || !row->is_object())
        return std::nullopt;
    return row;
}

QCoro::Task<std::vector<Json>> SavingTransactionDao::listByPlan(QString planId)
{
    return listAll(QStringList { QStringLiteral("planid") }, { planId },
        { .orderCols = std::vector<OrderByCol> { { QStringLiteral("time"), true } } });
}

std::vector<Asset> SavingTransactionDao::deleteByPlanOn(
    SqlConnection &c, const QString &planId, bool withBills, const QString &baseCurrency)
{
    return c.transaction([&] {
        // One set serves all the plan's bills and is saved once, after the last of them.
        AccountWorkingSet set(c, baseCurrency);
        if (withBills) {
            // The bills have to be found before the deposits are removed: "billid" in those rows
            // is the link to them.
            for (const Json &row : dao_support::listOn(c, kTable, { QStringLiteral("planid") }, { planId }))
                removeBillOn(set, dao_support::rowInt(row, "billid", 0));
        }
        c.remove(kTable, QStringLiteral("planid = ?"), { planId });
        return set.save();
    });
}

QCoro::Task<std::vector<Asset>> SavingTransactionDao::deleteByPlan(
    QString planId, bool withBills, QString baseCurrency)
{
    return DBProvider::db().run<std::vector<Asset>>(
        [=](SqlConnection &c) { return deleteByPlanOn(c, planId, withBills, baseCurrency); });
}

QCoro::Task<std::vector<Asset>> SavingTransactionDao::deleteRecord(
    QString transId, std::optional<qint64> billId, QString baseCurrency)
{
    return DBProvider::db().run<std::vector<Asset>>([=](SqlConnection &c) {
        return c.transaction([&] {
            c.remove(kTable, QStringLiteral("transid = ?"), { transId });
            AccountWorkingSet set(c, baseCurrency);
            // The bill id comes from the caller, not from the deposit row, so removing that row
            // first loses nothing.
            if (billId)
                removeBillOn(set, *billId);
            return set.save();
        });
    });
}

QCoro::Task<std::vector<Asset>> SavingTransactionDao::storeDeposit(
    Json record, std::optional<BillSaveRequest> bill)
{
    // Has to happen before the move: the callback holds its captures as const and could not change
    // the bill.
    if (bill)
        bill->bill.clearCategoryIfNotNeeded();
    return DBProvider::db().run<std::vector<Asset>>(
        [record = std::move(record), bill = std::move(bill)](SqlConnection &c) {
            return c.transaction([&] {
                c.insert(kTable, record, true);
                // Without a bill no balance moves, so the list of accounts is empty.
                return bill ? BillEntryDao::saveWithBalancesOn(c, *bill) : std::vector<Asset>();
            });
        });
}
