#pragma once

#include "core/snyc/pull/data_sync_pull_impl.h"
#include "core/snyc/pull/tags_sync_pull_impl.h"
#include "core/snyc/push/data_sync_push_impl.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// How a start request ended. `failed`: the run went through its three
// steps but one of them failed, so what is local and what is on the server
// may still differ.
enum class SyncStartResult { completed, failed, notLoggedIn, alreadyRunning, throttled };

// The one coordinator of synchronisation: tags pull, data pull, then push,
// one run at a time, full runs at most once per 10 seconds per user unless
// forced, and a debounced push-only run for the bill editor.
class DataSyncerV2 {
public:
    static constexpr qint64 kThrottleSec = 10;
    static constexpr int kPushDebounceMs = 300;
    static constexpr qint64 kAutoRefreshSec = 3600;

    // The process-wide instance.
    static DataSyncerV2 &instance();
    // Tests: a syncer of another device of the same account.
    DataSyncerV2();
    ~DataSyncerV2();
    DataSyncerV2(const DataSyncerV2 &) = delete;
    DataSyncerV2 &operator=(const DataSyncerV2 &) = delete;

    QCoro::Task<SyncStartResult> startSyncWithResult(bool force = false);
    QCoro::Task<bool> startSync(bool force = false);
    // A run that starts after the caller's change: when one is going (it may
    // have read the server before that change), its end is awaited and a
    // run of the caller's own follows.
    QCoro::Task<SyncStartResult> startSyncAfterCurrent(bool force = false);
    // False when the push did not start now or a pass failed. Asked for
    // during a run, it is done right after that run.
    QCoro::Task<bool> startPush();
    void startPushDebounced();
    bool needAutoRefreshByTime();
    qint64 getLastSyncTimeInSec();
    bool checkStatus();
    void interrupt();
    // Sign-out: the run stops and the next sign-in syncs at once, even back
    // into the same account within the throttle.
    void endSession();
    void reset();
    // Tests: every user's throttle and cached pull time forgotten, as in a
    // new process (servers started by tests number their users alike).
    void resetForTest();
    // Forgets the signed-in user's pull positions (durably), then runs a
    // forced sync whose data pull works for `fromStart`.
    QCoro::Task<SyncStartResult> pullFromStart(std::shared_ptr<PullFromStart> fromStart);
    void deleteBook(qint64 bookId);

    bool isRunning() const { return _running; }

    // Run after every run with its count: what the home screens refresh.
    // `changed` only when the count is above 0.
    static void setRefreshHooks(std::function<void()> changed, std::function<void()> always);

private:
    void _onSyncStarted();
    void _onSyncFinished(int count, quint64 generation);
    void _recordSyncInterval();
    qint64 _getSyncInterval() const;
    void _pullerStop();
    void _pullerReset();
    QCoro::Task<bool> _runPush();

    bool _running = false;
    // Each run takes the next number; the end of a run that is no longer
    // the current one (it was interrupted) leaves the flag alone.
    quint64 _generation = 0;
    bool _pushAfterRun = false;
    DataSyncPushImpl _push;
    DataSyncPullImpl _dataPull;
    TagsSyncPullImpl _tagsPull;
    QHash<QString, qint64> _throttle;
    std::unique_ptr<QTimer> _debounce;
    // Whether this object still exists, for tasks that resume after it.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

DataSyncerV2 &dataSyncerV2();
