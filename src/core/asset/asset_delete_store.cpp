#include "core/asset/asset_delete_store.h"

#include "common/records/bill.h"
#include "core/database/database.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"

#include <vector>

namespace {
const QString kDeletedAssetBills = QStringLiteral("user_bill");

bool removedWithAccount(const Bill &b, qint64 id)
{
    if (b.assetid == id
        && (b.type == Bill::DebtReceive || b.type == Bill::DebtBorrow || b.type == Bill::DebtLend
            || b.type == Bill::DebtRepay))
        return true;
    if (b.fromid == id && (b.type == Bill::InterestExpense || b.type == Bill::InterestIncome))
        return true;
    return (b.type == Bill::Transfer || b.type == Bill::CreditRepay) && (b.fromid == id || b.targetid == id);
}

void detach(Bill &b, qint64 id)
{
    if (b.assetid == id) {
        b.assetid = -1;
        b.fromact.reset();
    }
    if (b.fromid == id) {
        b.fromid = -1;
        b.fromact.reset();
    }
    if (b.targetid == id) {
        b.targetid = -1;
        b.targetact.reset();
    }
    if ((b.type == Bill::DebtLend || b.type == Bill::DebtRepay) && b.fromid < 1 && b.assetid > 0
        && (!b.fromact || b.fromact->isEmpty()) && b.targetact && !b.targetact->isEmpty()) {
        b.fromact = b.targetact;
        b.targetact.reset();
    }
}
} // namespace

int AssetDeleteStore::deleteAssetOn(SqlConnection &c, const QString &userId, qint64 assetId)
{
    return c.transaction([&] {
        c.remove(AssetDao::kTable, QStringLiteral("id = ?"), { assetId });
        const auto rows = c.query(kDeletedAssetBills,
            QStringLiteral(
                "userid = ? AND (assetid = ? OR fromid = ? OR targetid = ?) AND status != 0 AND time >= 0"),
            { userId, assetId, assetId, assetId }, QStringLiteral("rowid"));
        std::vector<Bill> kept;
        int removed = 0;
        for (const Json &row : rows) {
            std::optional<Bill> bill = BillDao().parseFromDB(row);
            if (!bill)
                continue;
            if (removedWithAccount(*bill, assetId)) {
                c.remove(kDeletedAssetBills, QStringLiteral("id = ?"), { bill->id });
                ++removed;
            } else {
                detach(*bill, assetId);
                kept.push_back(*bill);
            }
        }
        for (const Bill &b : kept)
            c.insert(kDeletedAssetBills, b.toDbJson(), true);
        return removed;
    });
}

QCoro::Task<int> AssetDeleteStore::deleteAsset(QString userId, qint64 assetId)
{
    return DBProvider::db().run<int>(
        [userId, assetId](SqlConnection &c) { return deleteAssetOn(c, userId, assetId); });
}
