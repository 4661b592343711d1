#include "core/snyc/push/data_sync_push_impl.h"
#include "core/network/request_origin.h"
#include "utils/logger/logger.h"

#include "core/kv/kv.h"
#include "core/network/api/bill_api.h"
#include "core/snyc/sync_account.h"
#include "database/bill_dao.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>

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
            const PassAnswer answer = co_await _doSync(std::move(set), uid);
            result.deletionKept = answer.deletionKept;
            if (answer.pass == Pass::failed) {
                result.failed = true;
                break;
            }
            if (answer.pass == Pass::unanswered)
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

namespace PassedOver {
namespace {
// Kept with the user's settings, so a restart does not forget them, and as
// text: an object of bill ids and the edit time that went.
const QString kKey = QStringLiteral("sync_passed_over");

Json held()
{
    const Json stored = parseJsonOrDiscarded(KV::getUserString(kKey).value_or(QString()));
    return stored.is_object() ? stored : Json::object();
}
} // namespace

void note(const SyncSet &sent, const QSet<qint64> &answered)
{
    Json ids = held();
    const Json before = ids;
    // A deletion passed over waits for the next run's pull (the server's copy
    // changed since): until then it still waits for the server.
    for (const Bill &b : sent.deleted)
        ids.erase(std::to_string(b.id));
    for (const Bill &b : sent.changed) {
        if (answered.contains(b.id))
            ids.erase(std::to_string(b.id));
        else
            ids[std::to_string(b.id)] = b.updatetime;
    }
    if (ids != before)
        KV::saveUserString(kKey, ids.empty() ? std::nullopt : std::optional<QString>(dumpJsonText(ids)));
}

QHash<qint64, qint64> bills()
{
    QHash<qint64, qint64> out;
    const Json ids = held();
    for (const auto &[id, editTime] : ids.items())
        if (editTime.is_number_integer())
            out.insert(QString::fromStdString(id).toLongLong(), editTime.get<qint64>());
    return out;
}
} // namespace PassedOver

QSet<qint64> DataSyncPushImpl::_answeredIds(const SyncDataSet &answer)
{
    QSet<qint64> ids;
    for (const std::optional<QList<qint64>> *list :
        { &answer.newIds, &answer.updateIds, &answer.delIds, &answer.confIds })
        if (*list)
            ids.unite(QSet<qint64>((*list)->cbegin(), (*list)->cend()));
    return ids;
}

QCoro::Task<DataSyncPushImpl::PassAnswer> DataSyncPushImpl::_doSync(SyncSet set, QString userId)
{
    if (set.isEmpty())
        co_return PassAnswer { Pass::answered };
    try {
        const APIResult<Json> r = co_await BackgroundRequests::run(
            [&] { return BillAPI().syncAll(userId, set.changed, set.deleted); });
        if (!r.isSuccess() || !r.data)
            co_return PassAnswer { Pass::failed };
        const SyncDataAll all = SyncDataAll::fromJson(*r.data);
        if (!all.bill)
            co_return PassAnswer { Pass::answered }; // no set at all: the bills go again next pass
        const bool hasFailed = all.bill->hasFailed.value_or(false);
        const QSet<qint64> answeredIds = _answeredIds(*all.bill);
        if (!hasFailed)
            PassedOver::note(set, answeredIds);
        const bool anyAnswered = std::any_of(set.changed.cbegin(), set.changed.cend(),
                                     [&](const Bill &b) { return answeredIds.contains(b.id); })
            || std::any_of(set.deleted.cbegin(), set.deleted.cend(),
                [&](const Bill &b) { return answeredIds.contains(b.id); });
        const Pass answered = anyAnswered ? Pass::answered : Pass::unanswered;
        const bool deletionKept = !hasFailed
            && std::any_of(set.deleted.cbegin(), set.deleted.cend(),
                [&](const Bill &b) { return !answeredIds.contains(b.id); });
        // Compared with what was sent: a bill edited meanwhile stays pending.
        QList<Bill> pushed = std::move(set.changed);
        pushed << std::move(set.deleted);
        co_await BillDao().saveSyncResultV1(all.bill, std::move(pushed));
        co_return PassAnswer { hasFailed ? Pass::failed : answered, deletionKept };
    } catch (const std::exception &e) {
        qWarning().noquote() << "push pass:" << e.what();
        co_return PassAnswer { Pass::failed };
    }
}
