#pragma once

#include "common/records/bill.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>
#include <vector>

// What the instalment and repeat task writes do alike with a reply.
namespace cycle_writes {
bool hasBills(const std::optional<QList<Bill>> &bills);
// The bills a reply carries, saved, and the balances of the accounts they
// moved taken from the server; none is nothing to do.
QCoro::Task<> storeBills(std::optional<QList<Bill>> bills);
// The account's balance as the server holds it, written over the local
// one: the server moved it for the bills it made, and the device moves no
// balance for bills it is given. Nothing changes when the server cannot say.
QCoro::Task<> takeServerBalance(QString userId, qint64 accountId);
// The same for every account the server's bills moved.
QCoro::Task<> takeServerBalances(std::vector<Bill> bills);
// Tells the asset and bill screens about the bills a write made, if any.
void announceBills(const std::optional<QList<Bill>> &bills);

// A row already gone is no failure: the server's deletion stands.
template<typename Dao> QCoro::Task<> removeRow(qint64 key)
{
    Dao dao;
    auto remove = dao.deleteByKey(key);
    co_await std::move(remove);
}
} // namespace cycle_writes
