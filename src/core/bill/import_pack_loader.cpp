/*
 * Loads the bills of one import pack and returns them as a list by day, or passes the failure on.
 */
#include "core/bill/import_pack_loader.h"

#include "core/bill/bill_filter_lists.h"
#include "core/session/session_context.h"

QCoro::Task<Result<std::shared_ptr<RangeBillListDay>>> ImportPackLoader::load() const
{
    // Copied because _key may change during the await, and query and grouping must use one sort
    // order.
    const Key key = _key;
    auto bills = co_await BillFilterLists::loadImportPack(
        SessionContext::instance().loginUserId(), key.first, key.second);
    if (!bills.ok())
        co_return bills.failure();
    auto list = std::make_shared<RangeBillListDay>(true);
    list->refresh(std::move(bills).value(), key.second);
    co_return list;
}
