#include "core/snyc/push/data_sync_push_impl.h"
#include "core/network/request_origin.h"
#include "utils/logger/logger.h"

#include "core/network/api/bill_api.h"
#include "core/snyc/sync_account.h"
#include "database/bill_dao.h"

#include <QDebug>
#include <QSet>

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
            const Pass answer = co_await _doSync(std::move(set), uid);
            if (answer == Pass::failed) {
                result.failed = true;
                break;
            }
            if (answer == Pass::unanswered)
                break; // nothing changed here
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

DataSyncPushImpl::Pass DataSyncPushImpl::_answered(const SyncDataSet &answer, const SyncSet &sent)
{
    QSet<qint64> ids;
    for (const std::optional<QList<qint64>> *list :
        { &answer.newIds, &answer.updateIds, &answer.delIds, &answer.confIds })
        if (*list)
            ids.unite(QSet<qint64>((*list)->cbegin(), (*list)->cend()));
    for (const QList<Bill> *bills : { &sent.changed, &sent.deleted })
        for (const Bill &b : *bills)
            if (ids.contains(b.id))
                return Pass::answered;
    return Pass::unanswered;
}

QCoro::Task<DataSyncPushImpl::Pass> DataSyncPushImpl::_doSync(SyncSet set, QString userId)
{
    if (set.isEmpty())
        co_return Pass::answered;
    try {
        const APIResult<Json> r = co_await BackgroundRequests::run(
            [&] { return BillAPI().syncAll(userId, set.changed, set.deleted); });
        if (!r.isSuccess() || !r.data)
            co_return Pass::failed;
        const SyncDataAll all = SyncDataAll::fromJson(*r.data);
        if (!all.bill)
            co_return Pass::answered; // no set at all: the bills go again next pass
        const bool hasFailed = all.bill->hasFailed.value_or(false);
        const Pass answered = _answered(*all.bill, set);
        // Compared with what was sent: a bill edited meanwhile stays pending.
        QList<Bill> pushed = std::move(set.changed);
        pushed << std::move(set.deleted);
        co_await BillDao().saveSyncResultV1(all.bill, std::move(pushed));
        co_return hasFailed ? Pass::failed : answered;
    } catch (const std::exception &e) {
        qWarning().noquote() << "push pass:" << e.what();
        co_return Pass::failed;
    }
}
