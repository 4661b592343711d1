#include "core/snyc/pull/data_sync_pull_impl.h"
#include "core/snyc/push/data_sync_push_impl.h"

#include "sync_fixture.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {
Json lastTimesOf()
{
    const auto text = KV::getUserString(DataSyncPullImpl::kTimesKey);
    return text ? parseJsonOrDiscarded(*text) : Json();
}
} // namespace

class DataSyncPullTest : public SyncFixture { };

TEST_F(DataSyncPullTest, FirstPullPagesThroughEveryBookAndStoresTheTimes)
{
    sync->setPageSize(2);
    for (qint64 id = 1; id <= 5; ++id)
        sync->putBill(uid, bill(id, id <= 3 ? 7 : 8, 1, Bill::StatusSynced).toJson());

    DataSyncPullImpl puller;
    const PullResult r = awaitTask(puller.start());
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(localRows().size(), 5u);

    const auto log = server.requestsTo("/syncv2/pull");
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(fieldNames(log[0]), (QStringList { "uid", "bookid", "lasttimes", "pageoffset", "fr" }));
    EXPECT_EQ(log[0].formField("bookid"), "-1");
    EXPECT_EQ(log[0].formField("pageoffset"), "0");
    EXPECT_EQ(log[0].formField("lasttimes"), "{}");
    for (qsizetype i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].formField("lasttimes"), "{}") << "the map as loaded, every page";
        EXPECT_FALSE(log[i].formField("pagesign").isNull());
    }
    const Json times = lastTimesOf();
    ASSERT_TRUE(times.is_object());
    EXPECT_TRUE(times.contains("7") && times.contains("8") && times.contains("-1"));
    EXPECT_EQ(puller.getLastSyncTimeInSec(), times["-1"].get<qint64>());

    // The next run sends the stored times and gets only what changed since.
    sync->putBill(uid, bill(9, 8, 3, Bill::StatusSynced).toJson());
    const PullResult again = awaitTask(puller.start());
    EXPECT_EQ(again.count, 1);
    EXPECT_EQ(parseJsonOrDiscarded(last("syncv2/pull").formField("lasttimes"))["7"], times["7"]);
}

// Bills of the default book -1 of a signed-in user keep coming after the
// first pull: that book's last time and the overall one are stored apart,
// and the overall one keeps its key.
TEST_F(DataSyncPullTest, TheDefaultBooksTimeIsKeptApartFromTheOverallTime)
{
    sync->putBill(uid, bill(1, -1, 1, Bill::StatusSynced).toJson());
    sync->putBill(uid, bill(2, 7, 1, Bill::StatusSynced).toJson());
    DataSyncPullImpl puller;
    awaitTask(puller.start());
    const Json times = lastTimesOf();
    ASSERT_TRUE(times.is_object());
    ASSERT_TRUE(times.contains("-1"));
    EXPECT_EQ(puller.getLastSyncTimeInSec(), times["-1"].get<qint64>());
    EXPECT_GE(times["-1"].get<qint64>(), QDateTime::currentSecsSinceEpoch() - 60) << "Unix seconds";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const qint64 id = 10 + round;
        sync->putBill(uid, bill(id, -1, 2, Bill::StatusSynced).toJson());
        const PullResult r = awaitTask(puller.start());
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(localRows().count(id), 1u) << "a later bill of book -1 arrives";
    }
    puller.deleteBook(-1);
    EXPECT_TRUE(lastTimesOf().contains("-1")) << "no book's forgetting drops the overall time";
    EXPECT_FALSE(lastTimesOf().contains("book-1"));
    // Its bills gone here (the book cleared), the next pull brings them all again.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.remove(QStringLiteral("user_bill"), QStringLiteral("bookid = -1"), {}); }));
    awaitTask(puller.start());
    for (qint64 id : { 1, 10, 11 })
        EXPECT_EQ(localRows().count(id), 1u) << id;
    EXPECT_EQ(localRows().count(2), 1u);
}

// A bill deleted here comes back from another device that had not seen the
// deletion: a copy older than the deletion is deleted again and the deletion
// pushed anew; a newer one stays.
TEST_F(DataSyncPullTest, ACopyOlderThanADeletionMadeHereIsDeletedAgain)
{
    for (qint64 id : { 1, 2 }) {
        Bill b = bill(id, 1, 10, Bill::StatusSynced);
        b.updatetime = 100;
        sync->putBill(uid, b.toJson());
    }
    DataSyncPullImpl puller;
    awaitTask(puller.start());
    for (qint64 id : { 1, 2 }) {
        Bill gone = bill(id, 1, 10, Bill::StatusDeleted);
        gone.updatetime = 200;
        saveLocal(gone);
    }
    DataSyncPushImpl push;
    awaitTask(push.start());
    ASSERT_TRUE(localRows().empty());
    ASSERT_TRUE(sync->bills(uid).empty());

    const struct {
        qint64 id;
        qint64 editTime;
        bool comesBack;
    } cases[] = { { 1, 150, false }, { 2, 250, true } };
    for (const auto &c : cases) {
        Bill again = bill(c.id, 1, 30, Bill::StatusSynced);
        again.updatetime = c.editTime;
        sync->putBill(uid, again.toJson());
    }
    awaitTask(puller.start());
    awaitTask(push.start());
    awaitTask(puller.start());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(localRows().count(c.id), c.comesBack ? 1u : 0u);
        const auto there = sync->bills(uid);
        EXPECT_EQ(std::count_if(there.begin(), there.end(), [&](const Json &b) { return b["id"] == c.id; }),
            c.comesBack ? 1 : 0);
    }
}

TEST_F(DataSyncPullTest, ServerDeletionsRemoveSyncedRows)
{
    sync->putBill(uid, bill(1).toJson());
    sync->putBill(uid, bill(2).toJson());
    DataSyncPullImpl puller;
    awaitTask(puller.start());
    sync->deleteBill(uid, 1);
    awaitTask(puller.start());
    const auto rows = localRows();
    EXPECT_EQ(rows.count(1), 0u);
    EXPECT_EQ(rows.count(2), 1u);
}

// A local row survives a pull only when it is newer than the server's copy;
// a deletion counts as an edit at its time. An older one was pushed already
// (its answer lost) or is outdated by another device, and pushing it again
// would undo that device's later write. A newer synced row goes back to the
// server, which took an older write after it. A pulled deletion carries no
// time: a change not yet pushed stays and is pushed.
TEST_F(DataSyncPullTest, PendingLocalChangeStaysOnlyWhenNewerThanTheServerCopy)
{
    struct Case {
        const char *name;
        int localStatus; // 0 deleted here, 2 edited here, 1 synced
        qint64 localTime; // its "updatetime"
        bool serverDeletes; // else the server holds a copy changed at time 100
        bool keepsLocal;
    } cases[] = {
        { "edit newer than the server copy", Bill::StatusChanged, 101, false, true },
        { "edit older than the server copy", Bill::StatusChanged, 99, false, false },
        { "edit the server already has (its answer lost)", Bill::StatusChanged, 100, false, false },
        { "deletion newer than the server copy", Bill::StatusDeleted, 101, false, true },
        { "deletion older than the server copy", Bill::StatusDeleted, 99, false, false },
        { "synced row older than the server copy", Bill::StatusSynced, 99, false, false },
        { "synced row newer than the server copy", Bill::StatusSynced, 101, false, true },
        { "edit of a bill deleted elsewhere", Bill::StatusChanged, 101, true, true },
        { "older edit of a bill deleted elsewhere", Bill::StatusChanged, 1, true, true },
        { "synced row of a bill deleted elsewhere", Bill::StatusSynced, 101, true, false },
        { "deletion of a bill deleted elsewhere", Bill::StatusDeleted, 101, true, false },
    };
    for (qint64 id = 1; id <= qint64(std::size(cases)); ++id)
        sync->putBill(uid, bill(id, 1, 100, Bill::StatusSynced).toJson());
    DataSyncPullImpl puller;
    awaitTask(puller.start());
    qint64 id = 1;
    for (const Case &c : cases) {
        Bill local = bill(id, 1, 5, c.localStatus);
        local.updatetime = c.localTime;
        saveLocal(local);
        if (c.serverDeletes) {
            sync->deleteBill(uid, id);
        } else {
            Bill there = bill(id, 1, 999, Bill::StatusSynced);
            there.updatetime = 100;
            sync->putBill(uid, there.toJson());
        }
        ++id;
    }

    awaitTask(puller.start());
    const auto rows = localRows();
    id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 at = id++;
        if (c.serverDeletes && !c.keepsLocal) {
            EXPECT_EQ(rows.count(at), 0u);
            continue;
        }
        ASSERT_EQ(rows.count(at), 1u);
        const Json &row = rows.at(at);
        EXPECT_EQ(row["money"].get<double>(), c.keepsLocal ? 5 : 999);
        // What stays goes to the server: a kept synced row is pending again.
        const int status = c.localStatus == Bill::StatusSynced ? Bill::StatusChanged : c.localStatus;
        EXPECT_EQ(row["status"], c.keepsLocal ? status : Bill::StatusSynced);
    }
}

struct PageFaultCase {
    const char *name;
    SyncFault fault;
    const char *toast; // start of the toast shown
    int requests; // requests made
};

class DataSyncPullFaultTest : public DataSyncPullTest,
                              public ::testing::WithParamInterface<PageFaultCase> { };

// A page that does not read, and a server that never stops paging: the run
// fails and the stored times do not move.
TEST_P(DataSyncPullFaultTest, FailsWithoutMovingTheTimes)
{
    const PageFaultCase &c = GetParam();
    sync->putBill(uid, bill(1).toJson());
    KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral("{\"-1\":5,\"3\":4}"));
    sync->failNext(c.fault, -1);
    DataSyncPullImpl puller;
    const PullResult r = awaitTask(puller.start(), 60000);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(server.requestsTo("/syncv2/pull").size(), c.requests);
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.last().startsWith(QString::fromUtf8(c.toast))) << toasts.last().toStdString();
    EXPECT_EQ(KV::getUserString(DataSyncPullImpl::kTimesKey), QStringLiteral("{\"-1\":5,\"3\":4}"));
}

INSTANTIATE_TEST_SUITE_P(Faults, DataSyncPullFaultTest,
    ::testing::Values(PageFaultCase { "missingDeletes", SyncFault::MissingDeletes, "同步错误:", 1 },
        PageFaultCase {
            "endless", SyncFault::EndlessHasMore, "同步错误，请求异常 101", DataSyncPullImpl::kMaxRequests }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataSyncPullTest, AFailedPageWriteLeavesTheTimesWhereTheyWere)
{
    sync->putBill(uid, bill(1).toJson());
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TABLE user_bill")); }));
    DataSyncPullImpl puller;
    const PullResult r = awaitTask(puller.start());
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kTimesKey).has_value());
    EXPECT_EQ(puller.getLastSyncTimeInSec(), 0);
}

TEST_F(DataSyncPullTest, ARequestFailureKeepsEarlierPagesAndReportsTheRunAsFailed)
{
    sync->setPageSize(1);
    for (qint64 id : { 1, 2, 3 })
        sync->putBill(uid, bill(id, id).toJson());
    server.setFault("/syncv2/pull", PeerFault::Http500, 1);
    DataSyncPullImpl puller;
    EXPECT_TRUE(awaitTask(puller.start()).failed);
    EXPECT_TRUE(localRows().empty());
    EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kTimesKey).has_value());
    // Next time it goes through from where it stood.
    const PullResult r = awaitTask(puller.start());
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(localRows().size(), 3u);
}

// New times are merged over the stored map; without any the map stays as it was.
TEST_F(DataSyncPullTest, LastTimesMergeOverTheStoredMap)
{
    struct Case {
        const char *reply;
        const char *after;
        qint64 overall;
    };
    const Case cases[] = {
        { R"({"12":130})", R"({"-1":100,"12":130})", 100 },
        { R"(null)", R"({"12":90,"-1":100})", 100 },
    };
    for (const Case &c : cases) {
        KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral(R"({"12":90,"-1":100})"));
        const Json times = parseJsonOrDiscarded(QString::fromUtf8(c.reply));
        server.route("/syncv2/pull", [times](const PeerRequest &) {
            Json page { { "deletes", Json::array() }, { "bookid", 12 }, { "pageoffset", 0 }, { "hasmore", 0 },
                { "count", 0 } };
            if (!times.is_null())
                page["lasttimes"] = times;
            return apiOk(page);
        });
        DataSyncPullImpl puller;
        awaitTask(puller.start());
        EXPECT_EQ(nlohmann::json::parse(KV::getUserString(DataSyncPullImpl::kTimesKey)->toStdString()),
            nlohmann::json::parse(c.after))
            << c.reply;
        EXPECT_EQ(puller.getLastSyncTimeInSec(), c.overall);
    }
}

TEST_F(DataSyncPullTest, DeleteBookForgetsOnlyThatBook)
{
    DataSyncPullImpl puller;
    puller.deleteBook(3);
    EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kTimesKey).has_value())
        << "nothing stored, nothing saved";
    KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral(R"({"-1":100,"book-1":9,"3":7,"4":8})"));
    puller.deleteBook(3);
    EXPECT_EQ(parseJsonOrDiscarded(*KV::getUserString(DataSyncPullImpl::kTimesKey)),
        Json::parse(R"({"-1":100,"book-1":9,"4":8})"));
    puller.deleteBook(-1);
    EXPECT_EQ(parseJsonOrDiscarded(*KV::getUserString(DataSyncPullImpl::kTimesKey)),
        Json::parse(R"({"-1":100,"4":8})"));
    puller.reset();
    EXPECT_EQ(puller.getLastSyncTimeInSec(), 0);
}

// A pull whose last page is the 200th request has simply ended; only a
// server that still says "more" at the cap is cut off.
TEST_F(DataSyncPullTest, ALastPageAtTheRequestCapEndsThePullNormally)
{
    server.route("/syncv2/pull", [](const PeerRequest &r) {
        const qint64 offset = r.formField(QStringLiteral("pageoffset")).toLongLong();
        const bool more = offset + 1 < DataSyncPullImpl::kMaxRequests;
        Json page { { "deletes", Json::array() }, { "bookid", 1 }, { "pageoffset", offset + 1 },
            { "hasmore", more ? 1 : 0 }, { "count", 1 } };
        if (!more)
            page["lasttimes"] = Json { { "-1", 500 } };
        return apiOk(page);
    });
    DataSyncPullImpl puller;
    const PullResult r = awaitTask(puller.start(), 60000);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.count, DataSyncPullImpl::kMaxRequests);
    EXPECT_EQ(server.requestsTo("/syncv2/pull").size(), DataSyncPullImpl::kMaxRequests);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(puller.getLastSyncTimeInSec(), 500);
}

// A first pull of one book far longer than a run's cap of stalled pages,
// through a server error, a stopped run whose unflushed settings are lost
// (as a kill loses them) and another error: every run goes on where the one
// before stood, and the book arrives whole.
TEST_F(DataSyncPullTest, AHundredThousandBillsInOneBookArriveThroughFaultsAndAKill)
{
    constexpr qint64 kBills = 100000;
    std::vector<Json> seeded;
    seeded.reserve(size_t(kBills));
    for (qint64 id = 1; id <= kBills; ++id)
        seeded.push_back(bill(id, 7, 1, Bill::StatusSynced).toJson());
    sync->seedBills(uid, seeded);
    seeded.clear();
    std::atomic<int> served { 0 };
    sync->setAfterPullPage([&](int pages) {
        served = pages;
        if (pages == 150 || pages == 1300)
            server.setFault("/syncv2/pull", PeerFault::Http500, 1);
    });
    auto puller = std::make_unique<DataSyncPullImpl>();
    bool killed = false;
    QTimer killer;
    killer.setInterval(1);
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (!killed && served >= 700) {
            killed = true;
            puller->stop();
        }
    });
    killer.start();
    bool restarted = false;
    qsizetype requestsBeforeRestart = 0;
    PullResult r;
    int runs = 0;
    while (runs < 10 && !r.complete) {
        ++runs;
        r = awaitTask(puller->start(), 120000);
        if (killed && !restarted) {
            restarted = true;
            KV::resetForTest(KV::filePath());
            KV::init();
            puller = std::make_unique<DataSyncPullImpl>();
            requestsBeforeRestart = server.requestsTo("/syncv2/pull").size();
        }
    }
    killer.stop();
    sync->setAfterPullPage(nullptr);
    ASSERT_TRUE(r.complete) << "after " << runs << " runs";
    EXPECT_GE(runs, 3) << "two failed runs and a stopped one came before";
    const auto pulls = server.requestsTo("/syncv2/pull");
    ASSERT_GT(pulls.size(), requestsBeforeRestart);
    EXPECT_GT(pulls[requestsBeforeRestart].formField(QStringLiteral("pageoffset")).toLongLong(), 0)
        << "the restarted process goes on from what the settings file kept";
    EXPECT_LT(pulls.size(), qsizetype(kBills / 50 + 200)) << "only the lost pages are asked for again";
    const auto counts = awaitTask(DBProvider::db().run<std::vector<Json>>([](SqlConnection &c) {
        return c.rawQuery(QStringLiteral(
            "SELECT COUNT(*) AS n, COUNT(DISTINCT id) AS d, MIN(id) AS lo, MAX(id) AS hi FROM user_bill"));
    }));
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0]["n"].get<qint64>(), kBills);
    EXPECT_EQ(counts[0]["d"].get<qint64>(), kBills);
    EXPECT_EQ(counts[0]["lo"].get<qint64>(), 1);
    EXPECT_EQ(counts[0]["hi"].get<qint64>(), kBills);
    EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kCursorKey)) << "a completed pull leaves no cursor";
    EXPECT_GT(puller->getLastSyncTimeInSec(), 0);
}

// The stored cursor is only a place to go on from: a reset forgets it, and
// so does dropping a book.
TEST_F(DataSyncPullTest, ACursorIsForgottenByAResetAndByDroppingABook)
{
    sync->setPageSize(1);
    for (qint64 id : { 1, 2, 3 })
        sync->putBill(uid, bill(id, 7).toJson());
    sync->setAfterPullPage([this](int pages) {
        if (pages == 1)
            server.setFault("/syncv2/pull", PeerFault::Http500, 1);
    });
    DataSyncPullImpl puller;
    EXPECT_TRUE(awaitTask(puller.start()).failed);
    ASSERT_TRUE(KV::getUserString(DataSyncPullImpl::kCursorKey)) << "the first page's cursor is kept";
    puller.deleteBook(7);
    EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kCursorKey));
    sync->setAfterPullPage(nullptr);
    KV::saveUserString(
        DataSyncPullImpl::kCursorKey, QStringLiteral(R"({"times":{},"bookid":7,"pageoffset":2})"));
    puller.reset();
    EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kCursorKey));
    const PullResult r = awaitTask(puller.start());
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(localRows().size(), 3u);
}

// A book forgotten (or every book, by a reset) while a run is going stays
// forgotten: the run read the times before and must not write them back.
TEST_F(DataSyncPullTest, ABookForgottenDuringARunStaysForgotten)
{
    for (const bool whole : { false, true }) {
        KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral(R"({"-1":100,"7":90,"8":80})"));
        KV::removeUser(DataSyncPullImpl::kCursorKey);
        sync->setPageSize(1);
        for (qint64 id : { 1, 2, 3 })
            sync->putBill(uid, bill(id, 7).toJson());
        DataSyncPullImpl puller;
        sync->setAfterPullPage([&](int pages) {
            if (pages == 1)
                whole ? puller.reset() : puller.deleteBook(7);
        });
        awaitTask(puller.start());
        sync->setAfterPullPage(nullptr);
        const Json times = lastTimesOf();
        if (whole) {
            EXPECT_TRUE(times.is_null()) << times.dump();
        } else {
            ASSERT_TRUE(times.is_object());
            EXPECT_FALSE(times.contains("7")) << times.dump();
            EXPECT_TRUE(times.contains("8"));
        }
        EXPECT_FALSE(KV::getUserString(DataSyncPullImpl::kCursorKey)) << "no cursor with the old times";
    }
}

// A run that goes on from a stopped run's cursor ends that run's pages at the
// change the server stood at back then; an edit made since must still come
// in the same run, or the deletion it outdates is pushed over it.
TEST_F(DataSyncPullTest, ARunGoingOnFromACursorAlsoBringsTheChangesSince)
{
    sync->setPageSize(1);
    for (qint64 id : { 1, 2 }) {
        Bill b = bill(id, 7, 10, Bill::StatusSynced);
        b.updatetime = 100;
        sync->putBill(uid, b.toJson());
    }
    DataSyncPullImpl puller;
    ASSERT_TRUE(awaitTask(puller.start()).complete);
    for (qint64 id : { 3, 4 })
        sync->putBill(uid, bill(id, 7, 10, Bill::StatusSynced).toJson());
    sync->setAfterPullPage([this](int pages) {
        if (pages == 1)
            server.setFault("/syncv2/pull", PeerFault::Http500, 1);
    });
    ASSERT_TRUE(awaitTask(puller.start()).failed);
    sync->setAfterPullPage(nullptr);
    ASSERT_TRUE(KV::getUserString(DataSyncPullImpl::kCursorKey));

    Bill deleted = bill(1, 7, 10, Bill::StatusDeleted);
    deleted.updatetime = 200;
    saveLocal(deleted);
    Bill edited = bill(1, 7, 55, Bill::StatusSynced);
    edited.updatetime = 300;
    sync->putBill(uid, edited.toJson());

    const PullResult r = awaitTask(puller.start());
    EXPECT_TRUE(r.complete);
    DataSyncPushImpl push;
    awaitTask(push.start(!r.complete));

    const auto local = localRows();
    ASSERT_EQ(local.count(1), 1u) << "the later edit replaces the deletion";
    EXPECT_EQ(local.at(1)["money"].get<double>(), 55);
    EXPECT_EQ(local.size(), 4u);
    const auto there = sync->bills(uid);
    EXPECT_EQ(std::count_if(there.begin(), there.end(), [](const Json &b) { return b["id"] == 1; }), 1);
}
