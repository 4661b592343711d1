/*
 * Runs real pushes from a local bill table to a test server and checks what each one leaves behind
 * on both sides. A test saves bills locally, sets up the server's records or faults, awaits
 * start(), then compares the returned PushResult with the request log, the local rows and the
 * server's bills. Setup has to come before start(), because a fault applies to requests that
 * arrive after it is set. A bill counts as settled when its local status is 1 or, for a deletion,
 * when its row is gone.
 */
#include "core/snyc/push/data_sync_push_impl.h"

#include "sync_fixture.h"

#include "core/async/fire_and_forget.h"

#include <QTimer>

class DataSyncPushTest : public SyncFixture { };

TEST_F(DataSyncPushTest, NothingPendingMakesNoRequest)
{
    // The explicit synced status matters: bill() called without one yields a pending row, which
    // would cause a request.
    saveLocal(bill(1, 1, 1, Bill::StatusSynced));
    DataSyncPushImpl push;
    const PushResult r = awaitTask(push.start());
    EXPECT_EQ(r.count, 0);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(server.requestsTo("/bill/syncall").isEmpty());
}

TEST_F(DataSyncPushTest, ChangedAndDeletedBillsGoInOnePassAndSettle)
{
    for (qint64 id : { 1, 2, 3 })
        saveLocal(bill(id));
    Bill offline = bill(4);
    offline.userid.clear(); // saved while signed out
    saveLocal(offline);
    // The server must hold bill 5 first, so that the deletion has something to remove there.
    sync->putBill(uid, bill(5, 1, 1, Bill::StatusSynced).toJson());
    saveLocal(bill(5, 1, 1, Bill::StatusDeleted));
    Bill pack = bill(6);
    pack.type = Bill::BaoxiaoPack;
    saveLocal(pack);

    DataSyncPushImpl push;
    const PushResult r = awaitTask(push.start());
    // Bills 1 to 4 as changes plus bill 5 as a deletion; bill 6 is left out because of its type.
    EXPECT_EQ(r.count, 5);
    const auto log = server.requestsTo("/bill/syncall");
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(fieldNames(log[0]), (QStringList { "uid", "v", "fr" }));
    const Json v = parseJsonOrDiscarded(log[0].formField("v"));
    ASSERT_TRUE(v["bills"]["changelist"].is_string()) << "JSON inside JSON";
    const Json changed = Json::parse(v["bills"]["changelist"].get<std::string>());
    ASSERT_EQ(changed.size(), 4u);
    for (const Json &b : changed)
        EXPECT_NE(b["type"], 22);
    EXPECT_EQ(v["bills"]["dellist"], Json::parse("[5]"));

    const auto rows = localRows();
    for (qint64 id : { 1, 2, 3, 4 })
        EXPECT_EQ(rows.at(id)["status"], 1) << id;
    EXPECT_EQ(rows.at(4)["userid"], toStd(uid)) << "an offline bill becomes the user's";
    // A confirmed deletion removes the local row instead of marking it synced.
    EXPECT_EQ(rows.count(5), 0u);
    EXPECT_EQ(rows.at(6)["status"], 2) << "type 22 is never pushed";
    EXPECT_EQ(serverBills().size(), 4u);
}

TEST_F(DataSyncPushTest, OnlyDeletionsSendNoChangelist)
{
    saveLocal(bill(1, 1, 1, Bill::StatusDeleted));
    DataSyncPushImpl push;
    EXPECT_EQ(awaitTask(push.start()).count, 1);
    const Json v = parseJsonOrDiscarded(last("bill/syncall").formField("v"));
    EXPECT_FALSE(v["bills"].contains("changelist"));
    EXPECT_TRUE(localRows().empty());
}

TEST_F(DataSyncPushTest, ManyPendingBillsGoInPassesOf200)
{
    // The inner lambda is called on the spot, so the database callback receives 450 finished rows
    // and never touches the fixture. One transaction covers all the inserts.
    awaitTask(DBProvider::db().run<void>([rows = [this] {
        std::vector<Json> r;
        for (qint64 id = 1; id <= 450; ++id)
            r.push_back(bill(id).toDbJson());
        return r;
    }()](SqlConnection &c) {
        c.transaction([&] {
            for (const Json &r : rows)
                c.insert(QStringLiteral("user_bill"), r, true);
        });
    }));
    DataSyncPushImpl push;
    EXPECT_EQ(awaitTask(push.start()).count, 450);
    const auto log = server.requestsTo("/bill/syncall");
    ASSERT_EQ(log.size(), 3);
    QList<size_t> sizes;
    for (const auto &r : log)
        sizes << Json::parse(parseJsonOrDiscarded(r.formField("v"))["bills"]["changelist"].get<std::string>())
                     .size();
    EXPECT_EQ(sizes, (QList<size_t> { 200, 200, 50 }));
    EXPECT_EQ(serverBills().size(), 450u);
}

TEST_F(DataSyncPushTest, ConflictingIdsGetAFreshIdAndGoAgain)
{
    saveLocal(bill(77));
    sync->addForeignBillId(77);
    // Read before the push, so it is a lower bound for the millisecond time that forms the first
    // 13 digits of the new id. The 19 digits are those 13, a "1" and five more.
    const qint64 before = nowMs();
    DataSyncPushImpl push;
    awaitTask(push.start());
    const auto rows = localRows();
    // A single row shows that 77 was replaced, not copied, and makes begin() valid below.
    ASSERT_EQ(rows.size(), 1u);
    const qint64 fresh = rows.begin()->first;
    const QString text = QString::number(fresh);
    EXPECT_EQ(text.size(), 19);
    EXPECT_GE(text.left(13).toLongLong(), before);
    EXPECT_EQ(text.mid(13, 1), "1");
    EXPECT_EQ(rows.begin()->second["status"], 1) << "pushed again under its new id";
    EXPECT_EQ(serverBills().count(fresh), 1u);
    EXPECT_EQ(server.requestsTo("/bill/syncall").size(), 2);
}

// What the server did not accept stays pending; what it did is settled,
// and a re-push after a lost reply leaves one copy on the server.
TEST_F(DataSyncPushTest, PartialAnswersAndLostRepliesNeverLoseOrDuplicate)
{
    struct Case {
        const char *name;
        // Called only when its case begins, so a one-shot fault cannot be used up by an earlier
        // case.
        std::function<void()> arm;
        bool failed;
        // Out of the four bills saved for the case.
        int pendingAfterFirstRun;
        // A connection closed before any byte of the answer may be sent again
        // by the HTTP transport itself; then the pass goes through.
        bool transportMayResend = false;
    };
    // "partial" and "nullSet" expect nothing pending after one start(), so an incomplete answer
    // must be followed up within the same run. "hasFailed" settles two bills although the run
    // reports failure.
    const Case cases[] = {
        { "partial", [this] { sync->failNext(SyncFault::PartialAck); }, false, 0 },
        { "hasFailed", [this] { sync->failNext(SyncFault::HasFailed); }, true, 2 },
        { "nullSet", [this] { sync->failNext(SyncFault::NullBillSet); }, false, 0 },
        { "refused", [this] { peer->failNext("/bill/syncall", ApiFault::EmptyMessage); }, true, 4 },
        { "lost500", [this] { server.setFault("/bill/syncall", PeerFault::Http500, 1); }, true, 4 },
        { "timedOut", [this] { server.setFault("/bill/syncall", PeerFault::Delay, 1, 1300); }, true, 4 },
        { "dropped", [this] { server.setFault("/bill/syncall", PeerFault::DropRequest, 1); }, true, 4, true },
        { "reset", [this] { server.setFault("/bill/syncall", PeerFault::ResetMidReply, 1); }, true, 4 },
    };
    qint64 base = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own ids, 1100 to 1103, then 1200 to 1203, because rows from earlier
        // cases stay in both stores.
        base += 100;
        for (qint64 id = base; id < base + 4; ++id)
            saveLocal(bill(id));
        c.arm();
        DataSyncPushImpl push;
        const PushResult first = awaitTask(push.start());
        int pending = 0;
        for (const auto &[id, row] : localRows())
            pending += id >= base && row["status"] != 1;
        if (c.transportMayResend && !first.failed) {
            EXPECT_EQ(pending, 0);
        } else {
            EXPECT_EQ(first.failed, c.failed);
            EXPECT_EQ(pending, c.pendingAfterFirstRun);
        }

        // The fault was spent on the first run, so this one must settle whatever is left.
        const PushResult second = awaitTask(push.start());
        EXPECT_FALSE(second.failed);
        // From here to the end of the loop body this name hides the fixture's server.
        const auto server = serverBills();
        for (qint64 id = base; id < base + 4; ++id) {
            EXPECT_EQ(localRows().at(id)["status"], 1) << id;
            EXPECT_EQ(server.count(id), 1u) << id;
        }
    }
    // Eight cases of four bills each.
    EXPECT_EQ(serverBills().size(), 32u);
}

// A bill edited while its push is on the way stays pending: the answer
// confirms what was sent, not the newer edit.
TEST_F(DataSyncPushTest, AnEditDuringTheRoundTripIsPushedAgain)
{
    saveLocal(bill(1, 1, 10));
    server.setFault("/bill/syncall", PeerFault::Delay, 1, 300);
    // The edit lands at 100 ms, while the answer to the first request is held for 300 ms: 10 has
    // been sent, and 20 is now stored locally.
    QTimer::singleShot(100, [this] {
        fireAndForget(DBProvider::db().run<void>([row = bill(1, 1, 20).toDbJson()](SqlConnection &c) {
            c.insert(QStringLiteral("user_bill"), row, true);
        }),
            "edit during the push");
    });
    DataSyncPushImpl push;
    awaitTask(push.start());
    EXPECT_EQ(serverBills().at(1)["money"].get<double>(), 20);
    EXPECT_EQ(localRows().at(1)["status"], 1);
    // Both requests come from one start(): the first carries 10, the second 20.
    EXPECT_EQ(server.requestsTo("/bill/syncall").size(), 2);
}
