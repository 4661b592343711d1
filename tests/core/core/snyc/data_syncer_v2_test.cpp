#include "core/snyc/data_syncer_v2.h"

#include "core/eventbus/event_bus.h"
#include "core/home_page/home_budget_refresh_provider.h"
#include "core/startup/service_wiring.h"
#include "support/scoped_clock.h"
#include "sync_fixture.h"

#include <QTimer>

class DataSyncerV2Test : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        listener = EventBus::instance().addListener(
            QStringLiteral("bill.on_sync_success"), [this](const QVariant &v) { events << v.toList(); });
    }
    void TearDown() override
    {
        EventBus::instance().removeListener(QStringLiteral("bill.on_sync_success"), listener);
        SyncFixture::TearDown();
    }
    EventListener listener;
    QList<QVariantList> events;
};

TEST_F(DataSyncerV2Test, StartGuards)
{
    ScopedManualClock clock(1700000000000);
    DataSyncerV2 syncer;
    EXPECT_EQ(awaitTask(syncer.startSyncWithResult()), SyncStartResult::completed);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0], QVariantList { 0 }) << "a run that changes nothing still says so";

    clock.clock->advanceMs(5000);
    EXPECT_EQ(awaitTask(syncer.startSyncWithResult()), SyncStartResult::throttled);
    EXPECT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::completed);

    // Another user is not throttled by the first one's run.
    signIn(QStringLiteral("bob@example.com"));
    EXPECT_EQ(awaitTask(syncer.startSyncWithResult()), SyncStartResult::completed);

    holdAccount(heldUser(), std::nullopt);
    EXPECT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::notLoggedIn);

    // Signing out and straight back in syncs again.
    signIn(QStringLiteral("bob@example.com"));
    syncer.endSession();
    signIn(QStringLiteral("bob@example.com"));
    EXPECT_EQ(awaitTask(syncer.startSyncWithResult()), SyncStartResult::completed);
}

TEST_F(DataSyncerV2Test, ASecondRunWhileOneRunsIsRefused)
{
    DataSyncerV2 syncer;
    server.setFault("/tag/syncall", PeerFault::Delay, 1, 200);
    auto first = syncer.startSyncWithResult(true);
    EXPECT_TRUE(syncer.isRunning());
    EXPECT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::alreadyRunning);
    EXPECT_EQ(awaitTask(std::move(first)), SyncStartResult::completed);
    EXPECT_FALSE(syncer.isRunning());
}

// A run whose pull did not reach the server's last page pushes its edits,
// which a device with a later version can still send back, but keeps its
// deletions for a run that has seen the server's latest changes: a bill
// deleted over another device's later edit could not be brought back.
TEST_F(DataSyncerV2Test, DeletionsWaitForARunWhosePullWentThrough)
{
    sync->putBill(uid, bill(1, 1, 10, Bill::StatusSynced).toJson());
    DataSyncerV2 syncer;
    ASSERT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::completed);
    Bill gone = bill(1, 1, 10, Bill::StatusDeleted);
    gone.updatetime = 1800000000;
    saveLocal(gone);
    saveLocal(bill(2, 1, 20, Bill::StatusChanged));

    for (const PeerFault fault : { PeerFault::Http500, PeerFault::NotJson }) {
        server.setFault("/syncv2/pull", fault, 1);
        awaitTask(syncer.startSyncWithResult(true));
        server.clearFaults();
        EXPECT_EQ(localRows().at(1)["status"], Bill::StatusDeleted) << "the deletion still waits";
        EXPECT_EQ(localRows().at(2)["status"], Bill::StatusSynced) << "the edit went";
        EXPECT_EQ(sync->bills(uid).size(), 2u);
    }
    ASSERT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::completed);
    EXPECT_EQ(localRows().count(1), 0u);
    ASSERT_EQ(sync->bills(uid).size(), 1u);
    EXPECT_EQ(sync->bills(uid).front()["id"], 2);
}

// Each step fails once in its turn; every case has a bill waiting, so the
// push step always makes a request.
TEST_F(DataSyncerV2Test, ARunWithAFailedStepIsNotCompleted)
{
    DataSyncerV2 syncer;
    qint64 id = 0;
    for (const char *path : { "/syncv2/pull", "/bill/syncall", "/tag/syncall" }) {
        SCOPED_TRACE(path);
        saveLocal(bill(++id));
        server.setFault(path, PeerFault::Http500, 1);
        EXPECT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::failed);
        EXPECT_EQ(server.requestsTo(path).size(), 1) << "the faulty step was reached";
        EXPECT_TRUE(awaitTask(syncer.startSync(true))) << "fault-free again";
        server.clearLog();
    }
    EXPECT_EQ(serverBills().size(), 3u);
    for (const auto &[billId, row] : localRows())
        EXPECT_EQ(row["status"], 1) << billId;
}

// A push asked for during a full run, after that run's push step, is done
// once the run has ended.
TEST_F(DataSyncerV2Test, APushAskedForDuringARunIsDoneAfterIt)
{
    DataSyncerV2 syncer;
    server.setFault("/syncv2/pull", PeerFault::Delay, 1, 200);
    auto run = syncer.startSyncWithResult(true);
    EXPECT_FALSE(awaitTask(syncer.startPush())) << "not now";
    saveLocal(bill(5));
    awaitTask(std::move(run));
    pumpEvents(300);
    EXPECT_EQ(events.size(), 2) << "the run, then the push asked for during it";
    EXPECT_EQ(serverBills().count(5), 1u);
    EXPECT_EQ(localRows().at(5)["status"], 1);
}

// An interrupted run finishing late does not clear the flag of the run
// started after it.
TEST_F(DataSyncerV2Test, AnInterruptedRunLeavesANewerRunAlone)
{
    DataSyncerV2 syncer;
    server.setFault("/tag/syncall", PeerFault::Delay, 1, 300);
    auto old = syncer.startSyncWithResult(true);
    // The request goes out from the event loop: let it reach the server
    // before the next one's delay is armed.
    pumpUntil([&] { return !server.requestsTo("/tag/syncall").isEmpty(); }, 1000);
    ASSERT_EQ(server.requestsTo("/tag/syncall").size(), 1);
    syncer.interrupt();
    EXPECT_FALSE(syncer.isRunning());
    server.setFault("/tag/syncall", PeerFault::Delay, 1, 800);
    auto newer = syncer.startSyncWithResult(true);
    awaitTask(std::move(old));
    EXPECT_TRUE(syncer.isRunning()) << "the newer run is still going";
    EXPECT_EQ(awaitTask(std::move(newer)), SyncStartResult::completed);
    EXPECT_FALSE(syncer.isRunning());
}

TEST_F(DataSyncerV2Test, BurstsOfDebouncedPushesCostOnePush)
{
    DataSyncerV2 syncer;
    saveLocal(bill(1));
    // Calls closer together than the debounce; a loaded machine may stretch
    // the gaps, so they stay well inside it.
    for (int i = 0; i < 5; ++i) {
        syncer.startPushDebounced();
        pumpEvents(40);
    }
    EXPECT_TRUE(server.requestsTo("/bill/syncall").isEmpty());
    ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo("/bill/syncall").isEmpty(); }));
    pumpEvents(DataSyncerV2::kPushDebounceMs + 200);
    EXPECT_EQ(server.requestsTo("/bill/syncall").size(), 1);
    EXPECT_EQ(events.size(), 1);
}

TEST_F(DataSyncerV2Test, AnInterruptDropsAWaitingDebouncedPush)
{
    // Sign-out and a damaged file interrupt the sync: a push armed just
    // before must not go out afterwards.
    DataSyncerV2 syncer;
    saveLocal(bill(1));
    syncer.startPushDebounced();
    syncer.interrupt();
    pumpEvents(DataSyncerV2::kPushDebounceMs + 200);
    EXPECT_TRUE(server.requestsTo("/bill/syncall").isEmpty());
    EXPECT_FALSE(syncer.isRunning());
}

TEST_F(DataSyncerV2Test, ResetForgetsTimesAndThrottle)
{
    ScopedManualClock clock(1700000000000);
    DataSyncerV2 syncer;
    EXPECT_TRUE(syncer.needAutoRefreshByTime());
    awaitTask(syncer.startSyncWithResult());
    clock.clock->setMs(QDateTime::currentMSecsSinceEpoch());
    EXPECT_FALSE(syncer.needAutoRefreshByTime()) << "the server's time was stored";
    EXPECT_TRUE(KV::containsUserKey(TagsSyncPullImpl::kTimeKey));
    syncer.reset();
    EXPECT_TRUE(syncer.needAutoRefreshByTime());
    EXPECT_FALSE(KV::containsUserKey(TagsSyncPullImpl::kTimeKey));
    EXPECT_EQ(awaitTask(syncer.startSyncWithResult()), SyncStartResult::completed);
}

// As the app wires it, a run that changed records makes the home budget
// cards reload; a run that changed nothing leaves them alone.
TEST_F(DataSyncerV2Test, ARunThatChangedRecordsReloadsTheHomeBudgetCards)
{
    ServiceWiring::install();
    DataSyncerV2 syncer;
    ASSERT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::completed);
    const qint64 quiet = homeBudgetRefreshProvider().value();
    ASSERT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::completed);
    EXPECT_EQ(homeBudgetRefreshProvider().value(), quiet) << "nothing changed";
    // A bill made on another device comes down.
    sync->putBill(uid, bill(6, 1, 10, Bill::StatusSynced).toJson());
    ASSERT_EQ(awaitTask(syncer.startSyncWithResult(true)), SyncStartResult::completed);
    EXPECT_EQ(localRows().count(6), 1u);
    EXPECT_NE(homeBudgetRefreshProvider().value(), quiet);
}
