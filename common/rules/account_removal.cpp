/*
 * Sorts out what happens to a bill when an account goes, judging by the bill's type and by which
 * of its three id members holds the account. detach does not consult removesBill, so the caller
 * has to ask that first.
 */
#include "common/rules/account_removal.h"

#include "common/records/bill.h"

bool AccountRemoval::removesBill(const Bill &b, qint64 id)
{
    if (b.assetid == id
        && (b.type == Bill::DebtReceive || b.type == Bill::DebtBorrow || b.type == Bill::DebtLend
            || b.type == Bill::DebtRepay))
        return true;
    if (b.fromid == id && (b.type == Bill::InterestExpense || b.type == Bill::InterestIncome))
        return true;
    return (b.type == Bill::Transfer || b.type == Bill::CreditRepay) && (b.fromid == id || b.targetid == id);
}

bool AccountRemoval::detach(Bill &b, qint64 id)
{
    // Taken before the ids are overwritten with -1 below, after which the match could no longer be
    // seen.
    const bool named = b.assetid == id || b.fromid == id || b.targetid == id;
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
    // A lent or repaid debt keeps the name of the account it went through.
    if ((b.type == Bill::DebtLend || b.type == Bill::DebtRepay) && b.fromid < 1 && b.assetid > 0
        && (!b.fromact || b.fromact->isEmpty()) && b.targetact && !b.targetact->isEmpty()) {
        // Moved rather than copied, so the name stands in one member only.
        b.fromact = b.targetact;
        b.targetact.reset();
    }
    return named;
}
