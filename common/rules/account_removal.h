#pragma once

#include <QtGlobal>

class Bill;

// What deleting an account of money does to a bill that names it. The device
// and the server apply the same rule, so neither brings back what the other
// removed. No other account's balance moves.
namespace AccountRemoval {
// Transfers and card repayments through it, its debt acts and their interest
// go with the account.
bool removesBill(const Bill &bill, qint64 accountId);
// Every other bill stays without the account. True when it named it.
bool detach(Bill &bill, qint64 accountId);
} // namespace AccountRemoval
