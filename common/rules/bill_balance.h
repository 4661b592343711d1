#pragma once

#include "common/records/bill.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The balance moves of one bill: which accounts a bill changes and by how
// much, while it stands, when it is made, edited or deleted. The app's local
// writes and the server's balances both come from here, so a bill moves the
// same accounts by the same amounts on every side.
namespace BillBalance {

// What the rule needs to know of an account.
struct AccountFacts {
    QString currency; // the account's own, or the base currency when it has none
    int stype = 0;
};

// The facts of an account by id, or none when there is no such account (a
// move to it is then left out).
using AccountLookup = std::function<std::optional<AccountFacts>(qint64 accountId)>;

inline constexpr int kStypeDebt = 51;
inline constexpr int kStypeLoan = 52;

struct Move {
    qint64 accountId = -1;
    double amount = 0; // in the account's currency
    bool operator==(const Move &) const = default;
};

// What leaves the source of a transfer: a fee is paid on top, a coupon
// changes nothing there.
double transferOut(double amount, double fee);
// What reaches the target of a transfer: the converted amount whenever the
// bill has currency values, else the amount plus a coupon.
double transferIn(const std::optional<CurrencyExtra> &curr, double amount, double fee);
// A refund's or reimbursement record's amount in its account's currency.
double subBillAmount(const QString &accountCurrency, const std::optional<CurrencyExtra> &curr, double amount);

// The bill's effect while it stands, one move per account it names, in the
// order the accounts are announced. Types without an effect give nothing.
std::vector<Move> standing(const Bill &bill, const AccountLookup &accounts);

// A new bill: its standing effect.
std::vector<Move> forNew(const Bill &bill, const AccountLookup &accounts);
// A deleted bill: its standing effect taken back, in the same order.
std::vector<Move> forDelete(const Bill &bill, const AccountLookup &accounts);
// An edit: the new effect minus the old, one move per account (a zero move
// stays, so the caller can still store and announce that account). A
// transfer names its new accounts first, any other bill its old ones.
std::vector<Move> forEdit(const Bill &before, const Bill &after, const AccountLookup &accounts);

} // namespace BillBalance
