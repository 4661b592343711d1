#include "core/cycle/cycle_writes.h"

#include "core/eventbus/event_bus.h"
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
    BillDao dao;
    auto write = dao.saveAll(std::vector<Bill>(bills->begin(), bills->end()));
    co_await std::move(write);
}

void announceBills(const std::optional<QList<Bill>> &bills)
{
    if (!hasBills(bills))
        return;
    EventBus::instance().sendEvent(QStringLiteral("asset.refresh_force"));
    EventBus::instance().sendEvent(QStringLiteral("bill.main_refresh_local"));
}
} // namespace cycle_writes
