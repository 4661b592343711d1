#include "database/saving_transaction_dao.h"

#include "database/dao_support.h"

const QString SavingTransactionDao::kTable = QStringLiteral("saving_transaction");

namespace {
const QString kBillTable = QStringLiteral("user_bill");
}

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

void SavingTransactionDao::deleteByPlanOn(SqlConnection &c, const QString &planId, bool withBills)
{
    c.transaction([&] {
        if (withBills) {
            for (const Json &row : dao_support::listOn(c, kTable, { QStringLiteral("planid") }, { planId })) {
                const qint64 billId = dao_support::rowInt(row, "billid", 0);
                if (billId > 0)
                    c.remove(kBillTable, QStringLiteral("id = ?"), { billId });
            }
        }
        c.remove(kTable, QStringLiteral("planid = ?"), { planId });
    });
}

QCoro::Task<> SavingTransactionDao::deleteByPlan(QString planId, bool withBills)
{
    return DBProvider::db().run<void>([=](SqlConnection &c) { deleteByPlanOn(c, planId, withBills); });
}

QCoro::Task<> SavingTransactionDao::deleteRecord(QString transId, std::optional<qint64> billId)
{
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            c.remove(kTable, QStringLiteral("transid = ?"), { transId });
            if (billId)
                c.remove(kBillTable, QStringLiteral("id = ?"), { *billId });
        });
    });
}

QCoro::Task<std::vector<Asset>> SavingTransactionDao::storeDeposit(
    Json record, std::optional<BillSaveRequest> bill)
{
    if (bill)
        bill->bill.clearCategoryIfNotNeeded();
    return DBProvider::db().run<std::vector<Asset>>(
        [record = std::move(record), bill = std::move(bill)](SqlConnection &c) {
            return c.transaction([&] {
                c.insert(kTable, record, true);
                return bill ? BillEntryDao::saveWithBalancesOn(c, *bill) : std::vector<Asset>();
            });
        });
}
