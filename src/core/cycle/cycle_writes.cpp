/*
 * Saves the bills of a server reply and then copies the balances of the accounts they name from
 * the server into the local table. The bills are written first, and the accounts are asked for one
 * after another. Announcing is a separate step that only sends events and stores nothing.
 */
#include "core/cycle/cycle_writes.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"

#include <vector>

namespace cycle_writes {
bool hasBills(const std::optional<QList<Bill>> &bills)
{
    return bills && !bills->isEmpty();
}

QCoro::Task<> storeBills(std::optional<QList<Bill>> bills)
{
    if (!hasBills(bills))
        co_return;
    std::vector<Bill> made(bills->begin(), bills->end());
    BillDao dao;
    auto write = dao.saveAll(made);
    co_await std::move(write);
    co_await takeServerBalances(std::move(made));
}

QCoro::Task<> takeServerBalance(QString userId, qint64 accountId)
{
    if (accountId <= 0)
        co_return;
    const APIResult<Asset> held = co_await AssetAPI().info(userId, accountId);
    if (!held.isSuccess() || !held.data)
        co_return;
    const double money = held.data->money;
    AssetDao dao;
    // Only the money is overwritten; the callback leaves the other fields of the local row alone.
    auto write = dao.change(accountId, [money](Asset &a) {
        a.money = money;
        return true;
    });
    co_await std::move(write);
}

QCoro::Task<> takeServerBalances(std::vector<Bill> bills)
{
    // Each account is asked for once, however many bills name it: bills with the ids 5, 7 and 5, 0
    // lead to requests for 5 and 7. Ids of 0 or below stand for no account here.
    QList<qint64> moved;
    for (const Bill &b : bills)
        for (const qint64 id : { b.assetid, b.fromid, b.targetid })
            if (id > 0 && !moved.contains(id))
                moved << id;
    const QString userId = SessionContext::instance().loginUserId();
    for (const qint64 id : moved)
        co_await takeServerBalance(userId, id);
}

void announceBills(const std::optional<QList<Bill>> &bills)
{
    if (!hasBills(bills))
        return;
    EventBus::instance().sendEvent(QStringLiteral("asset.refresh_force"));
    EventBus::instance().sendEvent(QStringLiteral("bill.main_refresh_local"));
}
} // namespace cycle_writes
