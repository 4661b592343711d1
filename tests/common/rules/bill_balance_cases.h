/*
 * Expands short specs into full bills and pairs each with the signed account moves expected when
 * it is first saved, edited and deleted. The made and the edited bill share one id, so the second
 * reads as a change to the first. Expected lists are ordered, and amounts are in the moved
 * account's own currency. `balancesAfter` replays such lists over the starting accounts, for a
 * check on end balances. Both tables are built on first use and handed out by const reference.
 */
#pragma once

// One table of bills with the balance moves each must make, shared by the
// rule's own test and the app's and the server's write paths.

#include "common/records/bill.h"

#include <QString>

#include <map>
#include <vector>

namespace BalanceCases {

// The money is signed and in the account's own currency: the debt and the credit card start below
// zero, the loan above it.
struct Account {
    qint64 id;
    const char *name;
    const char *currency; // null: the base currency
    int stype;
    double money;
};

inline constexpr const char *kBase = "CNY";

// 1 cash, 2 bank card, 3 a USD account, 4 a debt, 5 a loan, 6 a credit card.
inline const std::vector<Account> &accounts()
{
    // Account 2 spells the base currency out while others leave it null, so both ways of writing
    // it meet the rule.
    static const std::vector<Account> all {
        { 1, "现金", nullptr, 1, 1000 },
        { 2, "招商银行卡", "CNY", 2, 8000 },
        { 3, "美元账户", "USD", 2, 500 },
        { 4, "欠小王", nullptr, 51, -2000 },
        { 5, "借给小李", nullptr, 52, 3000 },
        { 6, "信用卡", nullptr, 30, -1500 },
    };
    return all;
}

// Inherits the vector's constructors so a case can list braced pairs of account id and signed
// amount. Equality is the vector's: the same pairs in the same order, amounts matched exactly.
struct Moves : std::vector<std::pair<qint64, double>> {
    using vector::vector;
};

struct Case {
    const char *name;
    Bill made; // as first saved
    Bill edited; // the same bill, edited to another account and amount
    Moves onNew;
    // Undoes the old bill and applies the new one, with one net move per account. For the transfer
    // with a fee, account 1 gives back 100 and pays 50 + 1, so -151; account 2 gets back 102 and
    // receives 50, so 152.
    Moves onEdit; // in the order the accounts are announced
    Moves onDelete;
};

inline CurrencyExtra currency(const char *src, double sv, const char *target, double tv)
{
    CurrencyExtra c;
    c.srcSymbol = QString::fromLatin1(src);
    c.srcValue = sv;
    // A null target leaves the symbol unset while the target value below is still stored, which
    // lets a test build a value without a code.
    if (target)
        c.targetSymbol = QString::fromLatin1(target);
    c.targetValue = tv;
    return c;
}

// Filled by position, so the field order is part of each table row: { Transfer, 100, -1, 2, 1, 2 }
// is 100 from account 2 to account 1 with a fee of 2. An id of -1 means no account in that role.
struct BillSpec {
    int type;
    double money;
    qint64 assetid = -1;
    qint64 fromid = -1;
    qint64 targetid = -1;
    double fee = 0;
    std::optional<CurrencyExtra> curr = std::nullopt;
    bool reimbursedOld = false;
};

inline Bill bill(qint64 id, const BillSpec &s)
{
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u-balance");
    b.type = s.type;
    b.money = s.money;
    // Derived from the id, so bills with different ids get different times and a run gives the
    // same bill each time.
    b.time = 1765000000000 + id;
    b.createtime = b.time;
    b.updatetime = b.time;
    b.assetid = s.assetid;
    b.fromid = s.fromid;
    b.targetid = s.targetid;
    b.status = Bill::StatusChanged;
    // Positive is a fee and negative a coupon; zero makes no call.
    if (s.fee != 0)
        b.setFeeOrCoupon(s.fee);
    if (s.curr)
        b.setCurrencyExtra(s.curr);
    // Works on a copy of an extra that is already there, so setting the flag keeps its other
    // fields.
    if (s.reimbursedOld) {
        BillExtra x = b.extra ? *b.extra : BillExtra();
        x.baoxiaoed = 1;
        b.extra = x;
    }
    return b;
}

inline Case make(const char *name, qint64 id, const BillSpec &made, const BillSpec &edited, Moves onNew,
    Moves onEdit, Moves onDelete)
{
    return { name, bill(id, made), bill(id, edited), std::move(onNew), std::move(onEdit),
        std::move(onDelete) };
}

inline const std::vector<Case> &cases()
{
    using B = Bill;
    // In each row the delete list is the new list with its signs turned, in the same order. A fee
    // is paid on the way out and a coupon is added on the way in: 100 with a coupon of 3 takes 100
    // and brings 103.
    static const std::vector<Case> all {
        make("expense", 101, { B::Spend, 30, 1 }, { B::Spend, 45, 2 }, { { 1, -30 } },
            { { 1, 30 }, { 2, -45 } }, { { 1, 30 } }),
        make("income", 102, { B::Income, 200, 2 }, { B::Income, 150, 1 }, { { 2, 200 } },
            { { 2, -200 }, { 1, 150 } }, { { 2, -200 } }),
        make("reimbursable", 103, { B::Baoxiao, 80, 1 }, { B::Baoxiao, 60, 2 }, { { 1, -80 } },
            { { 1, 80 }, { 2, -60 } }, { { 1, 80 } }),
        make("reimbursed the older way", 104, { B::Baoxiao, 50, 1, -1, 2, 0, std::nullopt, true },
            { B::Baoxiao, 50, 1, -1, 1, 0, std::nullopt, true }, { { 2, 50 }, { 1, -50 } },
            { { 2, -50 }, { 1, 50 } }, { { 2, -50 }, { 1, 50 } }),
        // A transfer names the edit's new accounts first.
        make("transfer with a fee", 105, { B::Transfer, 100, -1, 2, 1, 2 }, { B::Transfer, 50, -1, 1, 2, 1 },
            { { 2, -102 }, { 1, 100 } }, { { 1, -151 }, { 2, 152 } }, { { 2, 102 }, { 1, -100 } }),
        make("transfer with a coupon", 106, { B::Transfer, 100, -1, 1, 2, -3 },
            { B::Transfer, 20, -1, 2, 1, -1 }, { { 1, -100 }, { 2, 103 } }, { { 2, -123 }, { 1, 121 } },
            { { 1, 100 }, { 2, -103 } }),
        make("transfer into another currency", 107,
            { B::Transfer, 700, -1, 2, 3, 0, currency("CNY", 700, "USD", 100) },
            { B::Transfer, 350, -1, 2, 3, 0, currency("CNY", 350, "USD", 50) }, { { 2, -700 }, { 3, 100 } },
            { { 2, 350 }, { 3, -50 } }, { { 2, 700 }, { 3, -100 } }),
        make("credit card repayment", 108, { B::CreditRepay, 500, -1, 2, 6 },
            { B::CreditRepay, 300, -1, 1, 6 }, { { 2, -500 }, { 6, 500 } },
            { { 1, -300 }, { 6, -200 }, { 2, 500 } }, { { 2, 500 }, { 6, -500 } }),
        // Debt acts: the debt or loan account is `assetid`.
        make("collection on a loan", 109, { B::DebtReceive, 100, 5, -1, 2 }, { B::DebtReceive, 60, 5, -1, 1 },
            { { 5, -100 }, { 2, 100 } }, { { 5, 40 }, { 2, -100 }, { 1, 60 } }, { { 5, 100 }, { 2, -100 } }),
        make("repayment of a debt", 110, { B::DebtRepay, 200, 4, 2 }, { B::DebtRepay, 150, 4, 1 },
            { { 4, 200 }, { 2, -200 } }, { { 4, -50 }, { 2, 200 }, { 1, -150 } },
            { { 4, -200 }, { 2, 200 } }),
        make("borrowing", 111, { B::DebtBorrow, 1000, 4, -1, 2 }, { B::DebtBorrow, 800, 4, -1, 1 },
            { { 4, -1000 }, { 2, 1000 } }, { { 4, 200 }, { 2, -1000 }, { 1, 800 } },
            { { 4, 1000 }, { 2, -1000 } }),
        make("lending", 112, { B::DebtLend, 500, 5, 2 }, { B::DebtLend, 400, 5, 1 },
            { { 5, 500 }, { 2, -500 } }, { { 5, -100 }, { 2, 500 }, { 1, -400 } },
            { { 5, -500 }, { 2, 500 } }),
        // Interest: the ordinary account is `assetid`, the debt's own stays.
        make("interest paid", 113, { B::InterestExpense, 20, 2, 4 }, { B::InterestExpense, 25, 1, 4 },
            { { 2, -20 } }, { { 2, 20 }, { 1, -25 } }, { { 2, 20 } }),
        make("interest received", 114, { B::InterestIncome, 15, 1, 5 }, { B::InterestIncome, 10, 2, 5 },
            { { 1, 15 } }, { { 1, -15 }, { 2, 10 } }, { { 1, -15 } }),
        // Sub-bills move their account in its own currency.
        make("refund", 115, { B::Refund, 70, 3, -1, -1, 0, currency("CNY", 70, "USD", 10) },
            { B::Refund, 35, 1, -1, -1, 0, currency("CNY", 35, "USD", 5) }, { { 3, 10 } },
            { { 3, -10 }, { 1, 35 } }, { { 3, -10 } }),
        make("reimbursement record", 116, { B::BaoxiaoRecord, 80, 2 },
            { B::BaoxiaoRecord, 60, 3, -1, -1, 0, currency("CNY", 60, "USD", 9) }, { { 2, 80 } },
            { { 2, -80 }, { 3, 9 } }, { { 2, -80 } }),
    };
    return all;
}

// The balances after `moves` on the starting accounts.
inline std::map<qint64, double> balancesAfter(const std::vector<const Moves *> &moves)
{
    std::map<qint64, double> out;
    for (const Account &a : accounts())
        out[a.id] = a.money;
    // The pointers must not be null. An id outside the starting accounts is added with a balance
    // of 0 before its move, so it shows up as an extra entry.
    for (const Moves *m : moves)
        for (const auto &[id, amount] : *m)
            out[id] += amount;
    return out;
}

} // namespace BalanceCases
