/*
 * Computes the balance changes of debt acts and writes them with their bills. debtAboutChanges
 * turns an act into signed amounts for the ordinary accounts, which callers put into a
 * DebtActRequest. The functions ending in On do the work inside one transaction: they gather
 * balance changes in an AccountWorkingSet, write the bills and save the set last. The asynchronous
 * methods only move their request into a job for the database and return its result. A correction
 * relies on the earlier request being exactly what was stored, because it reverses those amounts.
 */
#include "core/debt/debt_act_store.h"

#include "common/money/decimal.h"
#include "core/database/database.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"

#include <cmath>

namespace {
const QString kDebtBillTable = QStringLiteral("user_bill");

// Stores the touched accounts and picks the act's own account among them.
DebtActWritten writtenFrom(AccountWorkingSet &set, qint64 currentId)
{
    DebtActWritten out;
    out.accounts = set.save();
    // current stays empty when the act's account is not among the saved ones.
    for (const Asset &a : out.accounts)
        if (a.assetId == currentId)
            out.current = a;
    return out;
}

// Takes back what handleDebtCurrentAssetData did for the same amounts.
void undoDebtCurrentAssetData(int type, Asset *asset, double newAmount, double oldAmount)
{
    if (!asset)
        return;
    // A missing loan record is created, so the total paid counts from 0.
    LoanInfo &loan = asset->loanInfo ? *asset->loanInfo : asset->loanInfo.emplace();
    const double totalpay = loan.totalpay.value_or(0);
    switch (type) {
    case Bill::DebtRepay:
        // Undoing a repayment of 100 takes a balance of -400 back to -500 and a total paid of 100
        // back to 0.
        asset->money = Decimal::sub(asset->money, newAmount);
        loan.totalpay = Decimal::sub(totalpay, newAmount);
        break;
    case Bill::DebtReceive:
        asset->money = Decimal::add(asset->money, newAmount);
        loan.totalpay = Decimal::sub(totalpay, std::fabs(newAmount));
        break;
    case Bill::DebtBorrow:
    case Bill::DebtLend:
        // The amounts are swapped on purpose: an act that went from 100 to 150 is applied again as
        // a change from 150 to 100.
        AssetDataHelper::handleDebtCurrentAssetData(type, asset, oldAmount, newAmount);
        break;
    default:
        break;
    }
}
} // namespace

// Signs are dropped, so a debt held as a negative balance works too. Paying 120 on -100 gives
// principal 100 and overpay 20; paying exactly 100 gives no overpay.
PayDebtOverpaySplit splitPayDebtOverpay(double paid, double remaining)
{
    const double p = std::fabs(paid);
    const double r = std::fabs(remaining);
    const double d = Decimal::sub(r, p);
    if (d >= 0)
        return { p, std::nullopt };
    return { r, std::fabs(d) };
}

std::vector<AccountAmount> debtAboutChanges(
    int type, qint64 chosenId, qint64 oldId, double amount, double interest, double oldAmount)
{
    std::vector<AccountAmount> out;
    switch (type) {
    case Bill::DebtRepay:
    case Bill::DebtReceive: {
        // Without a chosen account no balance changes. The old account and old amount play no part
        // for these two types.
        if (chosenId <= 0)
            return out;
        const double t = Decimal::add(amount, interest);
        out.push_back({ chosenId, type == Bill::DebtRepay ? Decimal::sub(0, t) : t });
        return out;
    }
    case Bill::DebtBorrow:
    case Bill::DebtLend: {
        // Lending takes money out, so both amounts turn negative and the steps below serve both
        // types.
        const double a = type == Bill::DebtLend ? -amount : amount;
        const double o = type == Bill::DebtLend ? -oldAmount : oldAmount;
        // One entry with the difference: a lending raised from 100 to 150 gives -150 - (-100) =
        // -50.
        if (chosenId > 0 && chosenId == oldId) {
            out.push_back({ chosenId, Decimal::sub(a, o) });
            return out;
        }
        if (chosenId > 0)
            out.push_back({ chosenId, a });
        // Also reached when no account is chosen any more, so the old one still gets its amount
        // reversed.
        if (oldId > 0)
            out.push_back({ oldId, Decimal::sub(0, o) });
        return out;
    }
    default:
        return out;
    }
}

DebtActWritten DebtActStore::saveActOn(SqlConnection &c, const DebtActRequest &request)
{
    return c.transaction([&] {
        AccountWorkingSet set(c, request.baseCurrency);
        for (const AccountAmount &change : request.aboutChanges)
            if (change.amount != 0)
                set.add(change.assetId, change.amount);
        // When the account is not found, the bills and the other balances are still written.
        if (Asset *current = set.get(request.currentId)) {
            AssetDataHelper::handleDebtCurrentAssetData(
                request.type, current, request.newAmount, request.oldAmount);
            // The account was edited through the pointer and not through add, so it has to be
            // marked as changed before the set is saved.
            set.touch(current->assetId);
        }
        for (Bill bill : request.bills) {
            bill.clearCategoryIfNotNeeded();
            c.insert(kDebtBillTable, bill.toDbJson(), true);
        }
        return writtenFrom(set, request.currentId);
    });
}

OpenedDebtWritten DebtActStore::saveOpenedOn(SqlConnection &c, const OpenedDebtRequest &request)
{
    return c.transaction([&] {
        OpenedDebtWritten out;
        const qint64 id = request.asset.assetId;
        const bool edit = request.isEdit && id > 0;
        std::optional<QString> stored;
        // The old name must be read before the insert below replaces the row.
        if (edit) {
            const auto rows = c.query(AssetDao::kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
            if (const auto row
                = AssetDao::read(rows.empty() ? std::nullopt : std::optional<Json>(rows.front())))
                stored = row->name;
        }
        c.insert(AssetDao::kTable, AssetDao().toDbJson(request.asset), true);
        // Bills are renamed only when a stored row was found and the new name is neither empty nor
        // the same.
        if (edit && !request.asset.name.isEmpty() && stored && *stored != request.asset.name) {
            BillDao::updateAssetActsOn(c, id, request.asset.name);
            out.namesChanged = true;
        }
        AccountWorkingSet set(c, request.baseCurrency);
        if (request.bill) {
            Bill bill = *request.bill;
            bill.clearCategoryIfNotNeeded();
            // A sync forced after an earlier failed write may have brought
            // the bill and the balances the server made with it already.
            const bool known
                = !c.query(kDebtBillTable, QStringLiteral("id = ?"), { bill.id }, QString(), 1).empty();
            // Must come after the lookup above, which would otherwise find this very bill and take
            // it for an old one.
            c.insert(kDebtBillTable, bill.toDbJson(), true);
            out.bill = bill;
            // The balance already contains this act, so adding the amount again would count it
            // twice.
            if (known) {
                out.accounts = set.save();
                return out;
            }
            // The ordinary account takes the act's amount on its stored
            // balance: a borrowing brings money in, a lending takes it out.
            const double m = std::fabs(bill.money);
            // The sign comes from the type alone, as m is never negative. Other bill types leave
            // the ordinary account unchanged.
            if (bill.type == Bill::DebtBorrow)
                set.add(request.aboutId, m);
            else if (bill.type == Bill::DebtLend)
                set.add(request.aboutId, Decimal::sub(0, m));
        }
        out.accounts = set.save();
        return out;
    });
}

DebtActWritten DebtActStore::correctActOn(
    SqlConnection &c, const DebtActRequest &before, DebtActRequest &after)
{
    return c.transaction([&] {
        AccountWorkingSet set(c, after.baseCurrency);
        // Old changes are reversed and new ones added in the same set. An account that had -105
        // and now gets -80 ends 25 higher than its stored balance.
        for (const AccountAmount &change : before.aboutChanges)
            if (change.amount != 0)
                set.add(change.assetId, Decimal::sub(0, change.amount));
        for (const AccountAmount &change : after.aboutChanges)
            if (change.amount != 0)
                set.add(change.assetId, change.amount);
        // Both the undo and the new change go to after's account; before.currentId is not read, so
        // the two acts must concern the same debt or loan.
        if (Asset *current = set.get(after.currentId)) {
            undoDebtCurrentAssetData(before.type, current, before.newAmount, before.oldAmount);
            AssetDataHelper::handleDebtCurrentAssetData(
                after.type, current, after.newAmount, after.oldAmount);
            set.touch(current->assetId);
        }
        for (size_t i = 0; i < after.bills.size(); ++i) {
            Bill &bill = after.bills[i];
            // Bills are paired by position, and a bill beyond the stored ones keeps its own id.
            // The id is written into the caller's after, which is how correctAct can return it.
            if (i < before.bills.size())
                bill.id = before.bills[i].id;
            bill.clearCategoryIfNotNeeded();
            c.insert(kDebtBillTable, bill.toDbJson(), true);
        }
        // If principal and interest are corrected to interest alone, that bill takes the first
        // stored id and the second stored bill is marked deleted here.
        for (size_t i = after.bills.size(); i < before.bills.size(); ++i) {
            Bill gone = before.bills[i];
            gone.status = Bill::StatusDeleted;
            c.insert(kDebtBillTable, gone.toDbJson(), true);
        }
        return writtenFrom(set, after.currentId);
    });
}

QCoro::Task<std::pair<DebtActWritten, DebtActRequest>> DebtActStore::correctAct(
    DebtActRequest before, DebtActRequest after)
{
    return DBProvider::db().run<std::pair<DebtActWritten, DebtActRequest>>(
        [before = std::move(before), after = std::move(after)](SqlConnection &c) mutable {
            DebtActWritten written = correctActOn(c, before, after);
            // after is copied only now, once correctActOn has filled in the ids.
            return std::make_pair(std::move(written), after);
        });
}

QCoro::Task<DebtActWritten> DebtActStore::saveAct(DebtActRequest request)
{
    // The job owns the request, so it does not depend on the caller's copy while it waits to run.
    return DBProvider::db().run<DebtActWritten>(
        [request = std::move(request)](SqlConnection &c) { return saveActOn(c, request); });
}

QCoro::Task<OpenedDebtWritten> DebtActStore::saveOpened(OpenedDebtRequest request)
{
    return DBProvider::db().run<OpenedDebtWritten>(
        [request = std::move(request)](SqlConnection &c) { return saveOpenedOn(c, request); });
}
