/*
 * Turns bills into balance changes of the accounts they name, and undoes those changes when a bill
 * is deleted. Deletions work on an AccountWorkingSet, which reads accounts on demand, gathers
 * changes in memory and writes the touched ones in save(); BillBalance supplies the amounts.
 * Changes to bill rows go to the connection at once, so both halves belong in one transaction, and
 * a caller that leaves out save() loses the balance half. The entry and debt-act functions use no
 * database: they return amounts or change the objects passed in.
 */
#include "core/asset/asset_data_helper.h"

#include "common/money/decimal.h"
#include "common/rules/bill_balance.h"
#include "core/database/sql_connection.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "utils/logger/logger.h"

#include <cmath>

namespace {
const QString kBillTable = QStringLiteral("user_bill");

std::optional<Bill> readBill(SqlConnection &c, qint64 id)
{
    // Ids below 1 stand for "no bill"; getSourceBillIdFromSubBill answers -1 in that case.
    if (id < 1)
        return std::nullopt;
    const auto rows = c.query(kBillTable, QStringLiteral("id = ?"), { id }, QString(), 1);
    if (rows.empty())
        return std::nullopt;
    return BillDao().parseFromDB(rows.front());
}

// Every id names an account: the entry page's bills need no account facts,
// and the working set skips the ids without a row.
std::optional<BillBalance::AccountFacts> anyAccount(qint64)
{
    return BillBalance::AccountFacts {};
}

std::vector<AccountAmount> asAmounts(const std::vector<BillBalance::Move> &moves)
{
    std::vector<AccountAmount> out;
    out.reserve(moves.size());
    for (const BillBalance::Move &m : moves)
        out.push_back({ m.accountId, m.amount });
    return out;
}

// Applies the shared rule's moves of a deleted bill.
void revertOn(AccountWorkingSet &set, const Bill &bill)
{
    for (const BillBalance::Move &m : BillBalance::forDelete(bill, set.lookup()))
        set.add(m.accountId, m.amount);
}
} // namespace

// ---- working set -----------------------------------------------------------

AccountWorkingSet::AccountWorkingSet(SqlConnection &c, QString baseCurrency)
    : _c(c)
    , _base(std::move(baseCurrency))
{
}

// The pointer leads into the set's own hash, so a change made through it is what save() writes.
// Don't hold it across a get() of another id: that may insert and move the stored accounts.
Asset *AccountWorkingSet::get(qint64 id)
{
    if (id < 1)
        return nullptr;
    auto it = _read.find(id);
    if (it == _read.end()) {
        const auto rows = _c.query(AssetDao::kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
        // A missing row is remembered as an empty entry, so a repeated request for that id runs no
        // second query.
        it = _read.insert(id, rows.empty() ? std::nullopt : AssetDao::read(rows.front()));
    }
    return it->has_value() ? &**it : nullptr;
}

bool AccountWorkingSet::add(qint64 id, double amount)
{
    Asset *a = get(id);
    if (!a)
        return false;
    a->addMoney(amount);
    touch(id);
    return true;
}

void AccountWorkingSet::touch(qint64 id)
{
    // Ids without a row stay out of the order, which lets save() dereference its entries
    // unchecked. The contains() test keeps an account from being written twice and preserves the
    // place of its first touch.
    if (get(id) && !_order.contains(id))
        _order << id;
}

std::vector<Asset> AccountWorkingSet::save()
{
    std::vector<Asset> out;
    out.reserve(size_t(_order.size()));
    for (qint64 id : _order) {
        const Asset &a = **_read.find(id);
        _c.update(AssetDao::kTable, a.toDbJson(), QStringLiteral("id = ?"), { id });
        out.push_back(a);
    }
    // A second save() writes just what is touched after this one. The accounts stay cached in
    // _read, so later amounts build on the figures just written.
    _order.clear();
    return out;
}

QString AccountWorkingSet::currencyOf(const Asset &asset) const
{
    // An account without a currency of its own counts in the base currency.
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : _base;
}

BillBalance::AccountLookup AccountWorkingSet::lookup()
{
    // The function captures this set, so it must not outlive it. Looking an account up may read
    // its row but does not mark it for writing.
    return [this](qint64 id) -> std::optional<BillBalance::AccountFacts> {
        const Asset *a = get(id);
        if (!a)
            return std::nullopt;
        return BillBalance::AccountFacts { currencyOf(*a), a->stype };
    };
}

// ---- amount operations -----------------------------------------------------

double AssetDataHelper::getTransferFromAssetMoney(double amount, double fee)
{
    return BillBalance::transferOut(amount, fee);
}

double AssetDataHelper::get_transfer_target_asset_money(
    const std::optional<CurrencyExtra> &curr, double amount, double fee)
{
    return BillBalance::transferIn(curr, amount, fee);
}

double AssetDataHelper::getAssetMoneyFromSubBill(
    const QString &currency, const std::optional<CurrencyExtra> &curr, double amount)
{
    return BillBalance::subBillAmount(currency, curr, amount);
}

qint64 AssetDataHelper::getSourceBillIdFromSubBill(const Bill &bill)
{
    if (!bill.extra)
        return -1;
    if (bill.type == Bill::BaoxiaoRecord)
        return bill.extra->bxsid;
    if (bill.type == Bill::Refund)
        return bill.extra->refundsid;
    return -1;
}

// The type filter applies to a bill seen by itself. entryEdit uses it for a new bill, while an
// edit with an old bill goes to the shared rule whatever the types are.
std::vector<AccountAmount> AssetDataHelper::entryEffect(const Bill &bill)
{
    switch (bill.type) {
    case Bill::Spend:
    case Bill::Baoxiao:
    case Bill::Income:
    case Bill::Transfer:
    case Bill::CreditRepay:
        return asAmounts(BillBalance::standing(bill, anyAccount));
    default:
        return {};
    }
}

std::vector<AccountAmount> AssetDataHelper::entryEdit(const std::optional<Bill> &before, const Bill &after)
{
    if (!before)
        return entryEffect(after);
    return asAmounts(BillBalance::forEdit(*before, after, anyAccount));
}

// ---- deletion --------------------------------------------------------------

void AssetDataHelper::deleteSingleBillOn(AccountWorkingSet &set, const Bill &bill)
{
    revertSingleBillOn(set, bill, true);
}

void AssetDataHelper::revertSingleBillOn(AccountWorkingSet &set, const Bill &bill, bool withLinked)
{
    logd(QStringLiteral("deleting bill ") + QString::number(bill.id) + QStringLiteral(" of type ")
        + QString::number(bill.type));
    // The type picks the way back; a type named in none of the branches changes no account.
    // `withLinked` matters in the first branch alone, as the others have no cascades.
    const int t = bill.type;
    if (bill.isAllSpend() || bill.isAllIncome() || t == Bill::Baoxiao || t == Bill::Refund
        || t == Bill::BaoxiaoRecord) {
        deleteBillAsset(set, bill);
        if (!withLinked)
            return;
        // A refund or reimbursement record is itself a sub-bill, so its source is updated;
        // otherwise a refundable bill takes its own sub-bills with it.
        if (t == Bill::Refund || t == Bill::BaoxiaoRecord)
            deleteSourceBySubBill(set.connection(), bill);
        else if (bill.canRefund())
            deleteSubBillsBySource(set, bill);
    } else if (t == Bill::Transfer || t == Bill::CreditRepay) {
        deleteBillTransfer(set, bill);
    } else if (t == Bill::DebtReceive || t == Bill::DebtRepay) {
        deleteDebtPayment(set, bill);
    } else if (t == Bill::DebtBorrow || t == Bill::DebtLend) {
        deleteDebtLoan(set, bill);
    }
}

void AssetDataHelper::deleteBillAsset(AccountWorkingSet &set, const Bill &bill)
{
    // Without a row for the bill's own account nothing of its effect is reverted, yet the caller's
    // cascades still run.
    if (set.get(bill.assetid))
        revertOn(set, bill);
}

void AssetDataHelper::deleteBillTransfer(AccountWorkingSet &set, const Bill &bill)
{
    // A transfer out of an account that is gone leaves its target as it is.
    if (bill.fromid > 0 && !set.get(bill.fromid))
        return;
    // A missing target does not stop the revert: add() skips it and the source still gets its
    // share back.
    revertOn(set, bill);
}

void AssetDataHelper::deleteDebtPayment(AccountWorkingSet &set, const Bill &bill)
{
    // Takes the payment out of the paid total as well as the balance: with 300 paid, deleting a
    // payment of 100 leaves 200. An unset or zero total is left alone.
    if (Asset *cur = set.get(bill.getDebtCurrentAssetId())) {
        if (cur->loanInfo && cur->loanInfo->totalpay.value_or(0) > 0)
            cur->loanInfo->totalpay = Decimal::sub(*cur->loanInfo->totalpay, bill.money);
        // Marks the account even if the rule yields no move for it, so the changed loan details
        // are written.
        set.touch(cur->assetId);
    }
    revertOn(set, bill);
}

void AssetDataHelper::deleteDebtLoan(AccountWorkingSet &set, const Bill &bill)
{
    if (Asset *cur = set.get(bill.assetid)) {
        // Borrowed principal is held as a negative figure, lent principal as a positive one.
        // Deleting a loan of 500 therefore adds 500 to -500 when borrowed, or -500 to 500 when
        // lent, and both end at 0.
        const double d = bill.type == Bill::DebtBorrow ? bill.money : Decimal::sub(0, bill.money);
        if (cur->loanInfo)
            cur->loanInfo->money = Decimal::add(cur->loanInfo->money.value_or(0), d);
        set.touch(cur->assetId);
    }
    revertOn(set, bill);
}

void AssetDataHelper::deleteSubBillsBySource(AccountWorkingSet &set, const Bill &bill)
{
    if (!bill.extra)
        return;
    const BillExtra &x = *bill.extra;
    // Refunds are recorded either in the `rfds` map or as a single refundid/refundv pair. The pair
    // is read only when the map is absent or empty, so a refund present in both is not handled
    // through both. The `bxs` records are handled in either case.
    if (!x.rfds || x.rfds->isEmpty()) {
        if (x.refundid > 0 && x.refundv.value_or(0) > 0)
            handleDeleteSingleSubBillByDeleteSource(set, x.refundid);
    } else {
        for (qint64 id : x.rfds->keys())
            handleDeleteSingleSubBillByDeleteSource(set, id);
    }
    if (x.bxs && !x.bxs->isEmpty())
        for (qint64 id : x.bxs->keys())
            handleDeleteSingleSubBillByDeleteSource(set, id);
}

bool AssetDataHelper::handleDeleteSingleSubBillByDeleteSource(AccountWorkingSet &set, qint64 subBillId)
{
    // A listed sub-bill may have no row any more; the cascade ignores the false and goes on with
    // the next id. The bill has to be read before its row is removed, since the revert needs its
    // amounts.
    const auto sub = readBill(set.connection(), subBillId);
    if (!sub)
        return false;
    revertOn(set, *sub);
    set.connection().remove(kBillTable, QStringLiteral("id = ?"), { subBillId });
    return true;
}

void AssetDataHelper::deleteSourceBySubBill(SqlConnection &c, const Bill &bill)
{
    auto source = readBill(c, getSourceBillIdFromSubBill(bill));
    // The bill may name no source, or the source may be gone; then there is no list to tidy.
    if (!source || !source->extra)
        return;
    BillExtra &x = *source->extra;
    if (x.rfds && !x.rfds->isEmpty()) {
        x.rfds->remove(bill.id);
        // An emptied map is dropped altogether, so the source is stored as having no refunds.
        if (x.rfds->isEmpty())
            x.rfds.reset();
    } else if (x.refundid > 0 && x.refundv.value_or(0) > 0 && x.refundid == bill.id) {
        // These values fail the "> 0" tests that guard the single pair, here and in
        // deleteSubBillsBySource.
        x.refundid = -1;
        x.refundv = 0;
    }
    if (x.bxs && !x.bxs->isEmpty()) {
        x.bxs->remove(bill.id);
        if (x.bxs->isEmpty())
            x.bxs.reset();
    }
    c.insert(kBillTable, source->toDbJson(), true);
}

// ---- debt acts -------------------------------------------------------------

void AssetDataHelper::handleDebtCurrentAssetData(int type, Asset *asset, double newAmount, double oldAmount)
{
    if (!asset
        || (type != Bill::DebtRepay && type != Bill::DebtReceive && type != Bill::DebtBorrow
            && type != Bill::DebtLend))
        return;
    // Loan details are created on demand, after the type check, so an account passed with another
    // type does not gain empty ones.
    LoanInfo &loan = asset->loanInfo ? *asset->loanInfo : asset->loanInfo.emplace();
    const double totalpay = loan.totalpay.value_or(0);
    const double principal = loan.money.value_or(0);
    switch (type) {
    // Repaying and receiving use newAmount in full and ignore oldAmount. Repaying 200 on a debt of
    // -1000 gives a balance of -800 with 200 paid; receiving 200 on a loan of 1000 gives 800 with
    // 200 paid.
    case Bill::DebtRepay:
        asset->addMoney(newAmount);
        loan.totalpay = Decimal::add(totalpay, newAmount);
        break;
    case Bill::DebtReceive:
        asset->money = Decimal::sub(asset->money, newAmount);
        loan.totalpay = Decimal::add(totalpay, std::fabs(newAmount));
        break;
    case Bill::DebtBorrow: {
        // Applies the difference to the principal and rebuilds the balance from it. Raising a
        // borrowed 1000 to 1200 with 200 paid moves the principal from -1000 to -1200 and sets the
        // balance to -1000. Pass 0 as oldAmount for a new loan.
        const double m = Decimal::sub(principal, Decimal::sub(newAmount, oldAmount));
        asset->money = Decimal::add(m, totalpay);
        loan.money = m;
        break;
    }
    case Bill::DebtLend: {
        // The mirror case: raising a lent 1000 to 1200 with 200 paid back gives a principal of
        // 1200 and a balance of 1000.
        const double m = Decimal::add(principal, Decimal::sub(newAmount, oldAmount));
        asset->money = Decimal::sub(m, totalpay);
        loan.money = m;
        break;
    }
    default:
        break;
    }
}

void AssetDataHelper::handleDebtBillDesc(Bill &bill, const Asset *current, const Asset *about)
{
    if (!current)
        return;
    // With no second account the type is not consulted, and an old target name is cleared.
    if (!about) {
        bill.fromact = current->name;
        bill.targetact.reset();
        return;
    }
    switch (bill.type) {
    // The names follow the money: it comes out of the debt account here, and goes into it for
    // lending and repaying.
    case Bill::DebtReceive:
    case Bill::DebtBorrow:
        bill.fromact = current->name;
        bill.targetact = about->name;
        break;
    case Bill::DebtLend:
    case Bill::DebtRepay:
        bill.fromact = about->name;
        bill.targetact = current->name;
        break;
    case Bill::InterestExpense:
    case Bill::InterestIncome:
        bill.fromact = about->name;
        bill.targetact.reset();
        break;
    default:
        break;
    }
}
