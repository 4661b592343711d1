#pragma once

#include "bean/asset.h"
#include "bean/user_log.h"
#include "common/records/bill.h"
#include "core/asset/asset_data_helper.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// A bill as the entry page saves it, with what it does to the accounts.
struct BillSaveRequest {
    Bill bill;
    // Differences to add to stored balances, in the order of announcement.
    std::vector<AccountAmount> changes;
    // Accounts stored and announced even when their balance did not change.
    QList<qint64> touched;
    // A repayment's card and the bill's time: the card's last repayment time
    // moves forward to it, never back.
    struct PayTime {
        qint64 assetId = -1;
        qint64 time = 0;
    };
    std::optional<PayTime> lastPayTime;
    std::optional<UserLog> log;
    QString baseCurrency;
};

// A bill being deleted: its row (status 0, stamped now) and what goes with it.
struct BillDeleteRequest {
    Bill bill;
    // False while nobody is signed in: the balances stay as they are.
    bool revertBalances = true;
    std::optional<UserLog> log;
    QString baseCurrency;
};

// The writes of the bill entry page and the bill deletion. Each operation
// is one transaction on the database thread: the bill row, every balance
// (read from its row inside the transaction), the links and the change log
// are written together or not at all, and a failure reaches the caller.
// Gives the accounts written, as stored, in the order they are announced.
class BillEntryDao {
public:
    QCoro::Task<std::vector<Asset>> saveWithBalances(BillSaveRequest request);
    QCoro::Task<std::vector<Asset>> deleteWithBalances(BillDeleteRequest request);

    // Bodies (database thread), for the benchmark.
    static std::vector<Asset> saveWithBalancesOn(SqlConnection &c, const BillSaveRequest &request);
    static std::vector<Asset> deleteWithBalancesOn(SqlConnection &c, const BillDeleteRequest &request);
};
