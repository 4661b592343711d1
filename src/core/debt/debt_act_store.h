#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/asset/asset_data_helper.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class SqlConnection;

// The part of a repayment that reduces what is owed, and what it pays
// above that.
struct PayDebtOverpaySplit {
    double principal = 0;
    std::optional<double> overpay;
};
PayDebtOverpaySplit splitPayDebtOverpay(double paid, double remaining);

// What a debt act adds to the ordinary accounts it names: a repayment
// (9) takes principal and interest from the chosen account, a collection (4)
// gives them; a borrowing (6) gives the new amount to the chosen account and
// takes the old amount back from the old one, a lending (7) the reverse; the
// same account on both sides gets only the difference.
std::vector<AccountAmount> debtAboutChanges(
    int type, qint64 chosenId, qint64 oldId, double amount, double interest, double oldAmount);

// One debt act as it is written: its bills, the change of the debt or loan
// account (applied to the stored row) and the differences of the ordinary
// accounts (added to their stored balances).
struct DebtActRequest {
    std::vector<Bill> bills;
    qint64 currentId = -1;
    int type = 0;
    double newAmount = 0;
    double oldAmount = 0;
    std::vector<AccountAmount> aboutChanges;
    QString baseCurrency;
};

struct DebtActWritten {
    std::optional<Asset> current;
    std::vector<Asset> accounts; // every account written, as stored
};

// A new debt or loan as the server stored it: the account row, the act's
// bill and the chosen ordinary account's share of it.
struct OpenedDebtRequest {
    Asset asset;
    bool isEdit = false;
    std::optional<Bill> bill;
    qint64 aboutId = -1;
    QString baseCurrency;
};

struct OpenedDebtWritten {
    bool namesChanged = false;
    std::optional<Bill> bill;
    std::vector<Asset> accounts;
};

// The local writes of the debt acts. Each is one transaction: bills,
// balances and the debt record are written together or not at all, and
// every balance is changed on the row as stored at that moment, never
// overwritten with a copy a page held.
class DebtActStore {
public:
    QCoro::Task<DebtActWritten> saveAct(DebtActRequest request);
    // Replaces an act already stored (`before`, as it was written) with
    // `after`: the stored act's balance changes are taken back and the new
    // ones applied, the new bills take the stored bills' ids, and a stored
    // bill the new act no longer has is marked deleted, all in one
    // transaction. Gives what was written and `after` as it now stands.
    QCoro::Task<std::pair<DebtActWritten, DebtActRequest>> correctAct(
        DebtActRequest before, DebtActRequest after);
    QCoro::Task<OpenedDebtWritten> saveOpened(OpenedDebtRequest request);

    static DebtActWritten saveActOn(SqlConnection &c, const DebtActRequest &request);
    static DebtActWritten correctActOn(SqlConnection &c, const DebtActRequest &before, DebtActRequest &after);
    static OpenedDebtWritten saveOpenedOn(SqlConnection &c, const OpenedDebtRequest &request);
};
