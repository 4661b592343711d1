#include "core/asset/account_refresh.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "core/snyc/push/data_sync_push_impl.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"

#include <algorithm>
#include <vector>

namespace AccountRefresh {

namespace {
// Only the latest refresh writes: an older reply may predate bills the
// server has taken since.
quint64 &latestRefresh()
{
    static quint64 n = 0;
    return n;
}
} // namespace

QCoro::Task<bool> takeServerAccounts()
{
    const QString userId = SessionContext::instance().loginUserId();
    if (userId.isEmpty())
        co_return false;
    const quint64 mine = ++latestRefresh();
    const APIResult<AssetLists> held = co_await AssetAPI().list(userId, -1);
    if (!held.isSuccess() || !held.data)
        co_return false;
    if (mine != latestRefresh())
        co_return false;
    // The device's own unsent bills have moved its balances already and the
    // server's not yet: its figures would undo them. The sync that sends them
    // ends with another refresh. A bill the server passed over as it is now
    // has no move there to wait for.
    auto reading = BillDao().unsentEditTimes(userId);
    const QHash<qint64, qint64> unsent = co_await std::move(reading);
    const QHash<qint64, qint64> passed = PassedOver::bills();
    const bool waiting = std::any_of(unsent.keyValueBegin(), unsent.keyValueEnd(), [&](const auto &bill) {
        const auto it = passed.constFind(bill.first);
        return it == passed.cend() || it.value() != bill.second;
    });
    if (waiting || mine != latestRefresh())
        co_return false;
    std::vector<Asset> accounts(held.data->assets.begin(), held.data->assets.end());
    // Status -1 deletes no row: each listed account replaces its own.
    AssetDao dao;
    auto write = dao.savePreviewList(userId, std::move(accounts), -1);
    const bool saved = co_await std::move(write);
    if (saved)
        EventBus::instance().sendEvent(QStringLiteral("asset.refresh_local"));
    co_return saved;
}

QCoro::Task<> takeServerAccountsQuietly()
{
    co_await takeServerAccounts();
}

} // namespace AccountRefresh
