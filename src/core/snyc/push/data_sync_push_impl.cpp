#include "core/snyc/push/data_sync_push_impl.h"
#include "core/network/request_origin.h"
#include "utils/logger/logger.h"

#include "core/network/api/bill_api.h"
#include "core/snyc/sync_account.h"
#include "database/bill_dao.h"

#include <QDebug>

QCoro::Task<SyncSet> DataSyncPushImpl::loadUnSyncData(QString userId)
{
    QList<Bill> bills = co_await BillDao().listUnSync(userId, kPassLimit);
    SyncSet set;
    for (Bill &b : bills)
        (b.status == BillDao::kStatusChanged ? set.changed : set.deleted) << std::move(b);
    co_return set;
}

QCoro::Task<PushResult> DataSyncPushImpl::start(bool holdDeletions)
{
    if (_running || !SyncAccount::signedIn())
        co_return PushResult {};
    _running = true;
    const quint64 run = ++_run;
    const QString uid = SyncAccount::loginUserId();
    PushResult result;
    try {
        for (int pass = 0; pass < kMaxPasses && _running && run == _run; ++pass) {
            SyncSet set = co_await loadUnSyncData(uid);
            if (holdDeletions)
                set.deleted.clear();
            qCDebug(lcDovane).noquote()
                << "同步中，未同步数据 change=" << set.changed.size() << " delete=" << set.deleted.size();
            if (set.isEmpty())
                break; // nothing pending: the run is done
            const int n = int(set.changed.size() + set.deleted.size());
            if (!co_await _doSync(std::move(set), uid)) {
                result.failed = true;
                break;
            }
            result.count += n;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "push:" << e.what();
        result.failed = true;
    }
    if (run == _run)
        _running = false;
    co_return result;
}

QCoro::Task<bool> DataSyncPushImpl::_doSync(SyncSet set, QString userId)
{
    if (set.isEmpty())
        co_return true;
    try {
        const APIResult<Json> r = co_await BackgroundRequests::run(
            [&] { return BillAPI().syncAll(userId, set.changed, set.deleted); });
        if (!r.isSuccess() || !r.data)
            co_return false;
        const SyncDataAll all = SyncDataAll::fromJson(*r.data);
        if (!all.bill)
            co_return true; // nothing marked: the bills go again next pass
        const bool hasFailed = all.bill->hasFailed.value_or(false);
        // Compared with what was sent: a bill edited meanwhile stays pending.
        QList<Bill> pushed = std::move(set.changed);
        pushed << std::move(set.deleted);
        co_await BillDao().saveSyncResultV1(all.bill, std::move(pushed));
        co_return !hasFailed;
    } catch (const std::exception &e) {
        qWarning().noquote() << "push pass:" << e.what();
        co_return false;
    }
}
