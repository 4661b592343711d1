/*
 * Stores a bill, or its deletion, together with the account balances and log entry that go with
 * it. The public methods hand a request to the database thread, where the static bodies do the
 * work in one transaction: bill row first, then balances through an AccountWorkingSet, whose
 * save() gives the accounts returned to the caller.
 */
#include "database/bill_entry_dao.h"

#include "core/database/database.h"
#include "database/bill_row_guard.h"
#include "database/user_log_dao.h"

namespace {
const QString kBillTable = QStringLiteral("user_bill");

void writeLog(SqlConnection &c, const std::optional<UserLog> &log)
{
    if (log)
        UserLogDao::insertOn(c, log->toDbJson());
}
} // namespace

std::vector<Asset> BillEntryDao::saveWithBalancesOn(SqlConnection &c, const BillSaveRequest &request)
{
    return c.transaction([&] {
        const Json row = request.bill.toDbJson();
        requireStorableBillRow(row);
        c.insert(kBillTable, row, true);
        AccountWorkingSet set(c, request.baseCurrency);
        for (const AccountAmount &change : request.changes) {
            // An account with only zero changes gets into the set through `touched` alone.
            if (change.amount != 0)
                set.add(change.assetId, change.amount);
        }
        for (qint64 id : request.touched)
            set.touch(id);
        if (request.lastPayTime) {
            // Without an account here the time is dropped, and the bill is still saved.
            if (Asset *card = set.get(request.lastPayTime->assetId)) {
                const qint64 time = request.lastPayTime->time;
                // A missing time counts as 0. With 500 stored, 400 changes nothing and 600
                // replaces it.
                if (time > card->lastPayTime.value_or(0)) {
                    card->lastPayTime = time;
                    set.touch(card->assetId);
                }
            }
        }
        writeLog(c, request.log);
        return set.save();
    });
}

std::vector<Asset> BillEntryDao::deleteWithBalancesOn(SqlConnection &c, const BillDeleteRequest &request)
{
    return c.transaction([&] {
        const Json row = request.bill.toDbJson();
        requireStorableBillRow(row);
        // Deletion writes the row with the status 0 the caller set; the figures' queries skip such
        // rows.
        c.insert(kBillTable, row, true);
        // Stays empty when balances are not reverted.
        std::vector<Asset> saved;
        if (request.revertBalances) {
            AccountWorkingSet set(c, request.baseCurrency);
            AssetDataHelper::deleteSingleBillOn(set, request.bill);
            saved = set.save();
        }
        writeLog(c, request.log);
        return saved;
    });
}

QCoro::Task<std::vector<Asset>> BillEntryDao::saveWithBalances(BillSaveRequest request)
{
    // Done before the move, as the body takes the request as const; direct callers of
    // saveWithBalancesOn do without it.
    request.bill.clearCategoryIfNotNeeded();
    return DBProvider::db().run<std::vector<Asset>>(
        [request = std::move(request)](SqlConnection &c) { return saveWithBalancesOn(c, request); });
}

QCoro::Task<std::vector<Asset>> BillEntryDao::deleteWithBalances(BillDeleteRequest request)
{
    return DBProvider::db().run<std::vector<Asset>>(
        [request = std::move(request)](SqlConnection &c) { return deleteWithBalancesOn(c, request); });
}
