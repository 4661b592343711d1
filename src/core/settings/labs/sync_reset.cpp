/*
 * Runs the reset as one sequence: note the time, read the ids of the synced bills, pull from the
 * beginning with those ids as candidates for dropping, then take over the server's account
 * balances. The ids must be read before the pull, which works on that set.
 */
#include "core/settings/labs/sync_reset.h"

#include "core/asset/account_refresh.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/sync_account.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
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
    // Noted before any work, so a reset that fails also counts towards the waiting time.
    recordExpire(kTimeKey);
    auto listing = tableResult(BillDao().syncedBillIdsOf(userId));
    const Result<QList<qint64>> synced = co_await std::move(listing);
    if (!synced) {
        qWarning("重置同步: 读取已同步账单失败");
        SyncAccount::toast(S::sync_reset_failed());
        co_return Done(synced.failure());
    }
    auto fromStart = std::make_shared<PullFromStart>();
    // This object is shared with the pull: the candidates go in, and `dropped` is read from it
    // afterwards. Unset means the pull did not complete.
    fromStart->candidates = QSet<qint64>(synced.value().cbegin(), synced.value().cend());
    auto pull = DataSyncerV2::instance().pullFromStart(fromStart);
    co_await std::move(pull);
    if (!fromStart->dropped) {
        // Every row is still there; the next sync pulls from the beginning.
        qWarning("重置同步: 拉取未完成, 未删除任何账单");
        SyncAccount::toast(S::sync_reset_failed());
        co_return Done(Failure { Failure::Kind::Network, -1, QString() });
    }
    qCDebug(lcDovane).noquote() << "重置同步: 删除服务器已没有的账单" << *fromStart->dropped;
    // The bills came without moving balances: the accounts take the server's.
    if (!co_await AccountRefresh::takeServerAccounts())
        qWarning("重置同步: 账户余额未能更新");
    // Balances that could not be updated are logged but do not make the reset a failure.
    co_return Done(std::monostate {});
}

} // namespace SyncReset
