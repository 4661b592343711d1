#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "common/rules/bill_balance.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class SqlConnection;

// The accounts one body (one transaction) changes. Every account is read
// from its row the first time it is asked for, so amounts are added to the
// stored balance, never to a copy a screen held; an id without a row is
// skipped and never written.
class AccountWorkingSet {
public:
    AccountWorkingSet(SqlConnection &c, QString baseCurrency);

    // The account of that id, read on first use; null for an id below 1 or
    // without a row.
    Asset *get(qint64 id);
    // Adds `amount` (2-decimal sum) and marks the account for writing; false
    // when there is no such account.
    bool add(qint64 id, double amount);
    // Marks an account for writing and announcing even when it did not change.
    void touch(qint64 id);
    // Writes the touched accounts in the order they were first touched and
    // gives them, as stored.
    std::vector<Asset> save();

    QString currencyOf(const Asset &asset) const;
    // The account facts the balance rule asks for, read through this set.
    BillBalance::AccountLookup lookup();
    SqlConnection &connection() { return _c; }

private:
    SqlConnection &_c;
    QString _base;
    QHash<qint64, std::optional<Asset>> _read;
    QList<qint64> _order;
};

// One account's share of a bill while the bill stands.
struct AccountAmount {
    qint64 assetId = -1;
    double amount = 0;
};

// How bills reach the balances of the accounts they name: the amount
// operations, the effect of a standing bill, and the reverts of a deletion
// with its cascades. The body-side operations run inside the caller's
// transaction on the database thread.
class AssetDataHelper {
public:
    // What leaves the source of a transfer: a fee is paid on top, a coupon
    // changes nothing there.
    static double getTransferFromAssetMoney(double amount, double fee);
    // What reaches the target of a transfer: the converted amount whenever
    // the bill has currency values, else the amount plus a coupon.
    static double get_transfer_target_asset_money(
        const std::optional<CurrencyExtra> &curr, double amount, double fee);
    // A refund's or reimbursement record's amount in the account's currency.
    static double getAssetMoneyFromSubBill(
        const QString &currency, const std::optional<CurrencyExtra> &curr, double amount);
    static qint64 getSourceBillIdFromSubBill(const Bill &bill);

    // What the bill entry page's types (0, 1, 2, 3, 5) add to each account
    // while the bill stands; other types give nothing here.
    static std::vector<AccountAmount> entryEffect(const Bill &bill);
    // An entry page save: the new effect minus the old bill's, per account,
    // in announcement order (a zero change stays listed).
    static std::vector<AccountAmount> entryEdit(const std::optional<Bill> &before, const Bill &after);

    // Reverts a deleted bill's effect and runs its cascades on `set`: a
    // deleted expense takes its refunds and reimbursement records (their
    // rows go), a deleted refund or record leaves its source's lists. The
    // caller saves `set`.
    static void deleteSingleBillOn(AccountWorkingSet &set, const Bill &bill);
    // The bill's own effect reverted; `withLinked` runs the cascades of
    // deleteSingleBillOn too, else its refunds, reimbursement records and
    // source stay as they are.
    static void revertSingleBillOn(AccountWorkingSet &set, const Bill &bill, bool withLinked);
    // Reverts one sub-bill of a deleted source and removes its row; false
    // when it does not exist.
    static bool handleDeleteSingleSubBillByDeleteSource(AccountWorkingSet &set, qint64 subBillId);

    // A debt act's change of its debt or loan account, in memory.
    static void handleDebtCurrentAssetData(int type, Asset *asset, double newAmount, double oldAmount);
    // The account names a debt act's bill shows.
    static void handleDebtBillDesc(Bill &bill, const Asset *current, const Asset *about);

private:
    static void deleteBillAsset(AccountWorkingSet &set, const Bill &bill);
    static void deleteBillTransfer(AccountWorkingSet &set, const Bill &bill);
    static void deleteDebtPayment(AccountWorkingSet &set, const Bill &bill);
    static void deleteDebtLoan(AccountWorkingSet &set, const Bill &bill);
    static void deleteSubBillsBySource(AccountWorkingSet &set, const Bill &bill);
    static void deleteSourceBySubBill(SqlConnection &c, const Bill &bill);
};
