/*
 * Deletes an account's row and settles the bills that name it, in one transaction. AccountRemoval
 * decides whether a bill is removed or detached; deleteAsset runs this on the database, while
 * deleteAssetOn serves code that already has a connection.
 */
#include "core/asset/asset_delete_store.h"

#include "common/records/bill.h"
#include "common/rules/account_removal.h"
#include "core/database/database.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"

#include <vector>

namespace {
const QString kDeletedAssetBills = QStringLiteral("user_bill");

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
            // A row that cannot be parsed is left as it is and not counted.
            if (!bill)
                continue;
            if (AccountRemoval::removesBill(*bill, assetId)) {
                c.remove(kDeletedAssetBills, QStringLiteral("id = ?"), { bill->id });
                ++removed;
            } else {
                // This changes the parsed copy alone; the loop below stores it.
                AccountRemoval::detach(*bill, assetId);
                kept.push_back(*bill);
            }
        }
        for (const Bill &b : kept)
            c.insert(kDeletedAssetBills, b.toDbJson(), true);
        // Detached bills are not counted: of three matching bills with one removed, the answer is
        // 1.
        return removed;
    });
}

QCoro::Task<int> AssetDeleteStore::deleteAsset(QString userId, qint64 assetId)
{
    return DBProvider::db().run<int>(
        [userId, assetId](SqlConnection &c) { return deleteAssetOn(c, userId, assetId); });
}
