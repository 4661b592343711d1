#include "core/settings/labs/sync_reset.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "utils/logger/logger.h"

#include <QDebug>

namespace SyncReset {

bool allowed()
{
    return isExpired(kTimeKey, kLimitMs);
}

QCoro::Task<Done> run()
{
    const QString userId = SessionContext::instance().loginUserId();
    if (userId.isEmpty())
        co_return Done(Failure { Failure::Kind::Cancelled, std::nullopt, QString() });
    recordExpire(kTimeKey);
    auto deletion = tableResult(BillDao().deleteSyncedDataOf(userId));
    const Result<int> deleted = co_await std::move(deletion);
    if (!deleted) {
        qWarning("重置同步: 删除已同步账单失败");
        co_return Done(deleted.failure());
    }
    qCDebug(lcDovane).noquote() << "重置同步: 删除已同步账单" << deleted.value();
    DataSyncerV2 &syncer = DataSyncerV2::instance();
    syncer.reset();
    fireAndForget(
        [](DataSyncerV2 *s) -> QCoro::Task<> {
            auto t = s->startSync(false);
            co_await std::move(t);
        }(&syncer),
        "sync after reset");
    co_return Done(std::monostate {});
}

} // namespace SyncReset
