/*
 * Turns a bill into a list of signed amounts per account. standing is the one place that knows the
 * bill types; new, deleted and edited bills are all derived from it by copying, negating or
 * combining its moves. Each move is merged by account id, so an account appears once however often
 * a bill names it, and the order of first mention is kept. Nothing is stored here: the caller
 * applies the moves.
 */
#include "common/rules/bill_balance.h"

#include "common/money/decimal.h"

#include <cmath>

namespace BillBalance {

namespace {

bool isTransfer(int type)
{
    return type == Bill::Transfer || type == Bill::CreditRepay;
}

double feeOf(const Bill &bill)
{
    return bill.extra ? bill.extra->transfee : 0;
}

// Adds to the account's move, or appends one; ids below 1 are no account.
void addTo(std::vector<Move> &moves, qint64 id, double amount)
{
    if (id < 1)
        return;
    for (Move &m : moves) {
        if (m.accountId == id) {
            m.amount = Decimal::add(m.amount, amount);
            return;
        }
    }
    moves.push_back({ id, amount });
}

} // namespace

double transferOut(double amount, double fee)
{
    // The sign of the fee tells its kind. With an amount of 100, a fee of 2 takes 102 from the
    // source, while a coupon of -5 still takes 100.
    return fee > 0 ? Decimal::add(amount, fee) : amount;
}

double transferIn(const std::optional<CurrencyExtra> &curr, double amount, double fee)
{
    // A converted value is final, so no coupon is added to it. Without one, 100 with a fee of -5
    // arrives as 105, and a positive fee leaves 100.
    if (curr)
        return curr->targetValue;
    return fee < 0 ? Decimal::add(amount, std::fabs(fee)) : amount;
}

double subBillAmount(const QString &accountCurrency, const std::optional<CurrencyExtra> &curr, double amount)
{
    if (!curr)
        return amount;
    // The converted value is used only when the bill's source currency is not the account's own
    // and a positive target value exists; otherwise the plain amount stands.
    if (curr->srcSymbol != accountCurrency && curr->targetSymbol && curr->targetValue > 0)
        return curr->targetValue;
    return amount;
}

std::vector<Move> standing(const Bill &bill, const AccountLookup &accounts)
{
    std::vector<Move> out;
    // Ids below 1 are answered here, so the caller's lookup is never asked about them.
    auto known = [&](qint64 id) { return id >= 1 ? accounts(id) : std::nullopt; };
    auto put = [&](qint64 id, double amount) {
        if (known(id))
            addTo(out, id, amount);
    };
    const double money = bill.money;
    const double minus = Decimal::sub(0, money);
    switch (bill.type) {
    case Bill::Spend:
    case Bill::InterestExpense:
        put(bill.assetid, minus);
        break;
    case Bill::Income:
    case Bill::InterestIncome:
        put(bill.assetid, money);
        break;
    case Bill::Baoxiao:
        if (bill.hasBaoxiaoedOld()) {
            // Reimbursed the older way: the money came back into `targetid`;
            // into its own account it is no move at all.
            const qint64 into = bill.getBaoxiaoAssetIdOld();
            // Money leaving and returning to the same account cancels out. With different
            // accounts, 80 paid from account 3 and returned to account 4 gives +80 on 4, then -80
            // on 3.
            if (into == bill.assetid)
                break;
            put(into, money);
        }
        put(bill.assetid, minus);
        break;
    case Bill::Transfer:
    case Bill::CreditRepay: {
        const double fee = feeOf(bill);
        put(bill.fromid, Decimal::sub(0, transferOut(money, fee)));
        put(bill.targetid, transferIn(bill.getCurrencyExtra(), money, fee));
        break;
    }
    case Bill::Refund:
    case Bill::BaoxiaoRecord:
        if (const auto a = known(bill.assetid))
            addTo(out, bill.assetid, subBillAmount(a->currency, bill.getCurrencyExtra(), money));
        break;
    case Bill::DebtReceive:
    case Bill::DebtRepay: {
        // A payment lowers what is owed: a debt's (negative) balance rises,
        // a loan's falls; any other kind of account stays.
        if (const auto a = known(bill.getDebtCurrentAssetId())) {
            if (a->stype == kStypeDebt)
                addTo(out, bill.assetid, money);
            else if (a->stype == kStypeLoan)
                addTo(out, bill.assetid, minus);
        }
        // The counter account moves whatever the first account's stype is: repaying 100 takes 100
        // from it, receiving 100 adds 100.
        put(bill.getDebtAboutAssetId(), bill.type == Bill::DebtRepay ? minus : money);
        break;
    }
    case Bill::DebtBorrow:
    case Bill::DebtLend: {
        // The two sides mirror each other: borrowing 500 puts -500 on the debt account and +500 on
        // the account the money went into; lending reverses both signs.
        const double owed = bill.type == Bill::DebtBorrow ? minus : money;
        put(bill.assetid, owed);
        put(bill.getDebtAboutAssetId(), Decimal::sub(0, owed));
        break;
    }
    default:
        break;
    }
    return out;
}

std::vector<Move> forNew(const Bill &bill, const AccountLookup &accounts)
{
    return standing(bill, accounts);
}

std::vector<Move> forDelete(const Bill &bill, const AccountLookup &accounts)
{
    std::vector<Move> out = standing(bill, accounts);
    for (Move &m : out)
        m.amount = Decimal::sub(0, m.amount);
    return out;
}

std::vector<Move> forEdit(const Bill &before, const Bill &after, const AccountLookup &accounts)
{
    // Both passes add into the same list, which nets them per account. Changing a spend of 30 to
    // 50 on account 7 gives +30, then -50, so one move of -20.
    std::vector<Move> out;
    auto applyNew = [&] {
        for (const Move &m : standing(after, accounts))
            addTo(out, m.accountId, m.amount);
    };
    auto revertOld = [&] {
        for (const Move &m : standing(before, accounts))
            addTo(out, m.accountId, Decimal::sub(0, m.amount));
    };
    // The order of the passes does not change the sums, only which accounts come first in the
    // result.
    if (isTransfer(after.type)) {
        applyNew();
        revertOld();
    } else {
        revertOld();
        applyNew();
    }
    return out;
}

} // namespace BillBalance
