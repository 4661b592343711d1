#include "core/snyc/data_syncer_v2.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/snyc/sync_account.h"
#include "core/snyc/sync_state.h"
#include "utils/logger/logger.h"

#include <QCoroSignal>
#include <QDebug>
#include <QVariantList>

namespace {
QCoro::Task<> pushIgnoringResult(DataSyncerV2 *syncer);
std::function<void()> &changedHook()
{
    static std::function<void()> hook;
    return hook;
}
std::function<void()> &alwaysHook()
{
    static std::function<void()> hook;
    return hook;
}
QCoro::Task<> pushIgnoringResult(DataSyncerV2 *syncer)
{
    co_await syncer->startPush();
}
QString syncSuccessEvent()
{
    return QStringLiteral("bill.on_sync_success");
}
} // namespace

DataSyncerV2 &DataSyncerV2::instance()
{
    static DataSyncerV2 syncer;
    return syncer;
}

DataSyncerV2 &dataSyncerV2()
{
    return DataSyncerV2::instance();
}

DataSyncerV2::DataSyncerV2() = default;

DataSyncerV2::~DataSyncerV2()
{
    *_alive = false;
}

void DataSyncerV2::setRefreshHooks(std::function<void()> changed, std::function<void()> always)
{
    changedHook() = std::move(changed);
    alwaysHook() = std::move(always);
}

void DataSyncerV2::_recordSyncInterval()
{
    _throttle.insert(SyncAccount::loginUserId(), nowSeconds());
}

qint64 DataSyncerV2::_getSyncInterval() const
{
    return _throttle.value(SyncAccount::loginUserId(), 0);
}

void DataSyncerV2::_onSyncStarted()
{
    _running = true;
    syncStateProvider().set(SyncState { true, 0 });
}

void DataSyncerV2::_onSyncFinished(int count, quint64 generation)
{
    const bool current = generation == _generation && _running;
    if (current) {
        _running = false;
        syncStateProvider().set(SyncState { false, 0 });
    }
    EventBus::instance().sendEvent(syncSuccessEvent(), QVariantList { count });
    if (count > 0 && changedHook())
        changedHook()();
    if (alwaysHook())
        alwaysHook()();
    if (current && _pushAfterRun) {
        _pushAfterRun = false;
        fireAndForget(pushIgnoringResult(this), "push asked for during a run");
    }
}

bool DataSyncerV2::checkStatus()
{
    if (!SyncAccount::signedIn()) {
        qCDebug(lcDovane, "同步: 未登录");
        return false;
    }
    if (_running) {
        qCDebug(lcDovane, "同步: 正在同步");
        return false;
    }
    return true;
}

QCoro::Task<SyncStartResult> DataSyncerV2::startSyncWithResult(bool force)
{
    if (!SyncAccount::signedIn()) {
        qCDebug(lcDovane, "同步: 未登录");
        co_return SyncStartResult::notLoggedIn;
    }
    if (_running) {
        qCDebug(lcDovane, "同步: 正在同步");
        co_return SyncStartResult::alreadyRunning;
    }
    const qint64 now = nowSeconds();
    if (!force && now - _getSyncInterval() < kThrottleSec)
        co_return SyncStartResult::throttled;
    _recordSyncInterval();
    _onSyncStarted();
    const quint64 generation = ++_generation;
    std::shared_ptr<bool> alive = _alive;

    const PullResult tags = co_await _tagsPull.start();
    if (!*alive)
        co_return SyncStartResult::failed;
    const PullResult data = co_await _dataPull.start();
    if (!*alive)
        co_return SyncStartResult::failed;
    // Without the server's latest changes, deletions wait for a run that has them.
    const PushResult pushed = co_await _push.start(!data.complete);
    if (!*alive)
        co_return SyncStartResult::failed;

    _onSyncFinished(data.count + pushed.count, generation);
    _recordSyncInterval();
    const bool ok = !tags.failed && !data.failed && !pushed.failed;
    co_return ok ? SyncStartResult::completed : SyncStartResult::failed;
}

QCoro::Task<bool> DataSyncerV2::startSync(bool force)
{
    const SyncStartResult r = co_await startSyncWithResult(force);
    co_return r == SyncStartResult::completed;
}

QCoro::Task<SyncStartResult> DataSyncerV2::startSyncAfterCurrent(bool force)
{
    std::shared_ptr<bool> alive = _alive;
    SyncStartResult r = co_await startSyncWithResult(force);
    while (r == SyncStartResult::alreadyRunning && *alive) {
        // Every end of a run (or its interruption) publishes a new state.
        while (*alive && _running)
            co_await qCoro(&syncStateProvider(), &SyncStateHolder::changed);
        if (!*alive)
            co_return SyncStartResult::failed;
        r = co_await startSyncWithResult(force);
    }
    co_return r;
}

QCoro::Task<bool> DataSyncerV2::startPush()
{
    if (_running && SyncAccount::signedIn()) {
        // The running run's push may be past already: push after the run.
        _pushAfterRun = true;
        co_return false;
    }
    if (!checkStatus())
        co_return false;
    co_return co_await _runPush();
}

QCoro::Task<bool> DataSyncerV2::_runPush()
{
    if (!checkStatus())
        co_return false;
    _onSyncStarted();
    const quint64 generation = ++_generation;
    qCDebug(lcDovane, "同步: 仅推送");
    std::shared_ptr<bool> alive = _alive;
    PushResult pushed = co_await _push.start();
    if (!*alive)
        co_return false;
    int count = pushed.count;
    if (pushed.deletionKept && !pushed.failed) {
        // The server kept a deletion back until this device's pull of the
        // bill's last change is known to it: pull, then push again, in this
        // run. Left for a later run, the server and the other devices would
        // keep the bill and its move of the balances until then.
        const PullResult data = co_await _dataPull.start();
        if (!*alive)
            co_return false;
        const PushResult again = co_await _push.start(!data.complete);
        if (!*alive)
            co_return false;
        count += data.count + again.count;
        pushed.failed = data.failed || again.failed;
    }
    _onSyncFinished(count, generation);
    co_return !pushed.failed;
}

void DataSyncerV2::startPushDebounced()
{
    if (!SyncAccount::signedIn())
        return;
    _debounce.reset();
    _debounce = std::make_unique<QTimer>();
    _debounce->setSingleShot(true);
    QObject::connect(_debounce.get(), &QTimer::timeout, [this] {
        // Deleted later: this runs inside the timer's own signal.
        _debounce.release()->deleteLater();
        fireAndForget(pushIgnoringResult(this), "debounced push");
    });
    _debounce->start(kPushDebounceMs);
}

qint64 DataSyncerV2::getLastSyncTimeInSec()
{
    return _dataPull.getLastSyncTimeInSec();
}

bool DataSyncerV2::needAutoRefreshByTime()
{
    return nowSeconds() - getLastSyncTimeInSec() > kAutoRefreshSec;
}

void DataSyncerV2::_pullerStop()
{
    _tagsPull.stop();
    _dataPull.stop();
}

void DataSyncerV2::_pullerReset()
{
    KV::removeUser(TagsSyncPullImpl::kTimeKey);
    _dataPull.reset();
}

void DataSyncerV2::interrupt()
{
    // A push armed before sign-out or a damaged file must not go out after it.
    _debounce.reset();
    _pullerStop();
    if (_running) {
        _push.stop();
        _running = false;
        _pushAfterRun = false;
        ++_generation; // the interrupted run's end no longer touches the flag
        syncStateProvider().set(SyncState { false, 0 });
    }
}

void DataSyncerV2::endSession()
{
    interrupt();
    _throttle.clear();
}

void DataSyncerV2::reset()
{
    interrupt();
    _throttle.remove(SyncAccount::loginUserId());
    _pullerReset();
}

void DataSyncerV2::resetForTest()
{
    interrupt();
    _throttle.clear();
    _dataPull.reset();
}

QCoro::Task<SyncStartResult> DataSyncerV2::pullFromStart(std::shared_ptr<PullFromStart> fromStart)
{
    reset();
    // Forgotten positions only make the next pull longer; kept ones after
    // the drop would hide the dropped bills for good.
    KV::flush();
    _dataPull.setPullFromStart(fromStart);
    std::shared_ptr<bool> alive = _alive;
    const SyncStartResult result = co_await startSyncWithResult(true);
    if (*alive)
        _dataPull.setPullFromStart(nullptr);
    co_return result;
}

void DataSyncerV2::deleteBook(qint64 bookId)
{
    _dataPull.deleteBook(bookId);
}
