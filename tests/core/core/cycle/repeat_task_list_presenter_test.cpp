/*
 * Runs the repeat task list and its write functions against a test server and the local tables. A
 * presenter's first refresh shows the local rows and asks the server only if they are missing or
 * stale; later refreshes go to the server, and a good reply replaces the table and renews the
 * stored refresh time. Saving, toggling and deleting go to the server first, then change the table
 * and announce it through events. Presenters made in one test share the view, the tables and the
 * key-value store, so a new one behaves like a page opened again.
 */
#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"

#include "core/cycle/repeattask/repeat_task_writes.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "cycle_list_test_support.h"
#include "database/bill_dao.h"
#include "database/repeat_task_dao.h"
#include "peer/repeat_peer.h"
#include "support/await.h"
#include "support/presenter_fixture.h"

namespace {

using RecordingView = RecordingListView<RepeatTaskListView, RepeatTask, &RepeatTask::taskId>;

// Adds a repeat task server, an event recorder and a recording view to the common presenter
// fixture. The members are shared by the steps of a test, so deliveries and events pile up until
// the test clears them.
class RepeatTaskListTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        // The base must come first, because it provides the peer that RepeatPeer is built on.
        PresenterFixture::SetUp();
        repeat = std::make_unique<RepeatPeer>(*peer);
        // Names of these three events are appended to the list in the order they arrive, which
        // lets a test check the sequence as well as the set.
        recorder.start(
            &events, { "asset.refresh_force", "bill.main_refresh_local", "repeattask_refresh_loc" });
    }
    void TearDown() override
    {
        // Recording ends and the repeat peer goes away before the base fixture takes down what
        // they were set up on.
        recorder.stop();
        repeat.reset();
        PresenterFixture::TearDown();
    }

    // Without a creation time the id is added to a fixed second, so a higher id is a newer task
    // and the default order is predictable. packid is ten times the id, the same relation the bill
    // lookups rely on.
    Json task(qint64 id, int status, int count, int type = 0, qint64 created = 0) const
    {
        return Json { { "id", id }, { "userid", uid.toStdString() },
            { "createtime", created ? created : 1700000000 + id }, { "updatetime", 1700000000 },
            { "type", type }, { "count", count }, { "status", status }, { "packid", id * 10 },
            { "data",
                Json { { "start", "2026-01-01" },
                    { "repeat", Json { { "type", "month" }, { "value", { "1" } } } }, { "bookid", 7 },
                    { "money", 10.0 }, { "fee", 0.0 }, { "time", "9:00" } } } };
    }
    // Fills the table directly, without a server call. It does not set the refresh time, so a test
    // that wants these rows to count as fresh must also call recordExpire.
    void storeLocal(std::vector<Json> tasks)
    {
        std::vector<RepeatTask> list;
        for (const Json &t : tasks)
            list.push_back(RepeatTask::fromJson(t));
        awaitTask(RepeatTaskDao().saveAll(std::move(list)));
    }
    // Rows come back as raw columns: data is a text column here, not a nested object, so its
    // content has to be searched as a string.
    std::vector<Json> localRows() { return rowsOf(RepeatTaskDao::kTable); }
    // A task as the form hands it over before its first save.
    RepeatTask newTask()
    {
        // Clears the four fields that the server fills in, so that finding them set after a save
        // shows they came from the reply.
        RepeatTask t = RepeatTask::fromJson(task(1, 1, 0));
        t.taskId.reset();
        t.status.reset();
        t.packId.reset();
        t.count.reset();
        return t;
    }
    int listCalls() const { return repeat->calls("list"); }

    std::unique_ptr<RepeatPeer> repeat;
    EventRecorder recorder;
    QStringList events;
    RecordingView view;
};

TEST_F(RepeatTaskListTest, LocalRowsFirstServerWhenEmptyStaleOrAskedAgain)
{
    repeat->putTask(uid, task(1, 1, 0));
    RepeatTaskListPresenterImpl presenter(&view);
    // An empty table: the empty list shows, then the server's.
    awaitTask(presenter.startRefresh());
    // The first delivery is a present but empty list, which differs from the missing list that
    // stands for a failure.
    ASSERT_EQ(view.deliveries.size(), 2u);
    EXPECT_TRUE(view.deliveries[0] && view.deliveries[0]->empty());
    EXPECT_EQ(view.lastIds(), QList<qint64> { 1 });
    EXPECT_EQ(localRows().size(), 1u);

    // Rows and a refresh time an hour old: the local rows alone.
    advanceMs(3'600'000);
    // A new presenter is needed because the first one has already had its first refresh and would
    // go straight to the server.
    RepeatTaskListPresenterImpl fresh(&view);
    view.deliveries.clear();
    awaitTask(fresh.startRefresh());
    EXPECT_EQ(view.deliveries.size(), 1u);
    // The one call counted here was made by the earlier presenter; this refresh added none.
    EXPECT_EQ(listCalls(), 1);
    // Every later refresh asks the server.
    awaitTask(fresh.startRefresh(true));
    EXPECT_EQ(listCalls(), 2);

    // Three hours old: the local rows, then the server's.
    advanceMs(3 * 3'600'000);
    // Another new presenter, so that the age of the refresh time decides and not the number of
    // refreshes already made.
    RepeatTaskListPresenterImpl stale(&view);
    view.deliveries.clear();
    awaitTask(stale.startRefresh());
    EXPECT_EQ(view.deliveries.size(), 2u);
    EXPECT_EQ(listCalls(), 3);
    EXPECT_TRUE(last("repeat_task/list").formField("flts").contains(QStringLiteral("0,0")));
}

TEST_F(RepeatTaskListTest, FailedRefreshKeepsRowsAndRefreshTime)
{
    storeLocal({ task(1, 1, 0), task(2, 0, 1) });
    // Marks the stored rows as just refreshed, so the first refresh below delivers them once and
    // leaves the server alone.
    recordExpire(QString::fromLatin1(RepeatTaskListPresenterImpl::kRefreshKey));
    const auto stamp = KV::getUserInt(QString::fromLatin1(RepeatTaskListPresenterImpl::kRefreshKey));
    // The server's list shares no id with the two local rows, so a table that was replaced by
    // mistake would be noticed at once.
    repeat->putTask(uid, task(3, 1, 0));
    RepeatTaskListPresenterImpl presenter(&view);
    awaitTask(presenter.startRefresh());
    ASSERT_EQ(view.deliveries.size(), 1u);
    // The clock has to move, otherwise a refresh time written again would equal the old one and
    // the comparisons with stamp would prove nothing.
    advanceMs(10'000);
    // Covers two shapes of a bad reply. Each fault is set again inside the loop because it hits
    // the next request, and it must not reach the successful refresh afterwards.
    for (const ApiFault fault : { ApiFault::EmptyMessage, ApiFault::NoCode }) {
        peer->failNext("/repeat_task/list", fault);
        awaitTask(presenter.startRefresh(true));
        ASSERT_FALSE(view.deliveries.back()) << "a failure delivers no list";
        EXPECT_EQ(localRows().size(), 2u);
        EXPECT_EQ(KV::getUserInt(QString::fromLatin1(RepeatTaskListPresenterImpl::kRefreshKey)), stamp);
    }
    // The next success replaces the table whole.
    awaitTask(presenter.startRefresh(true));
    EXPECT_EQ(view.lastIds(), QList<qint64> { 3 });
    EXPECT_EQ(localRows().size(), 1u);
    EXPECT_NE(KV::getUserInt(QString::fromLatin1(RepeatTaskListPresenterImpl::kRefreshKey)), stamp);
}

// Two refreshes in flight: the older reply landing last is neither shown
// nor stored.
TEST_F(RepeatTaskListTest, AnOlderReplyLandingLastIsDropped)
{
    repeat->putTask(uid, task(1, 1, 0));
    RepeatTaskListPresenterImpl presenter(&view);
    // Uses up the first refresh, so the two that follow both go to the server.
    awaitTask(presenter.startRefresh());
    // Set just before the older request, so that this one takes the delay and the newer one
    // overtakes it.
    server.setFault("/repeat_task/list", PeerFault::Delay, 1, 1500);
    auto older = presenter.startRefresh(true);
    // Waits until the older request is counted at the peer. If task 2 were added or the newer
    // refresh started earlier, the newer request might take the delay instead.
    ASSERT_TRUE(pumpUntil([&] { return listCalls() == 2; }));
    repeat->putTask(uid, task(2, 1, 0));
    awaitTask(presenter.startRefresh(true));
    QList<qint64> newest = view.lastIds();
    // The order of the list is not the point here, so the ids are sorted before comparing.
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(newest, (QList<qint64> { 1, 2 }));
    const size_t shown = view.deliveries.size();
    // The late reply must have landed before the checks, or they would pass without having tested
    // anything.
    awaitTask(std::move(older));
    EXPECT_EQ(view.deliveries.size(), shown) << "the older reply shows nothing";
    EXPECT_EQ(localRows().size(), 2u) << "nor replaces the table";
}

TEST_F(RepeatTaskListTest, SortMenuFlipsTheCurrentFieldAndKeepsTheDirectionForAnother)
{
    // Status and count are chosen so that the fields give different orders: by count the tasks run
    // 2, 1, 3 (1, 5, 9), by status 3, 2, 1 (-1, 0, 1).
    storeLocal({ task(1, 1, 5), task(2, 0, 1), task(3, -1, 9) });
    recordExpire(QString::fromLatin1(RepeatTaskListPresenterImpl::kRefreshKey));
    RepeatTaskListPresenterImpl presenter(&view);
    awaitTask(presenter.startRefresh());
    EXPECT_EQ(view.lastIds(), (QList<qint64> { 3, 2, 1 })) << "newest first";
    struct Step {
        int field;
        const char *stored;
        QList<qint64> ids;
    };
    // Each step starts from the sort the previous one left. From the default, field 1 keeps
    // direction 0 and stores "1,0"; choosing it again flips to "1,1"; fields 2 and 0 then keep the
    // 1. Direction 0 is descending and 1 ascending, so "2,1" puts the lowest count first.
    for (const Step &s : std::vector<Step> { { 1, "1,0", { 1, 2, 3 } }, { 1, "1,1", { 3, 2, 1 } },
             { 2, "2,1", { 2, 1, 3 } }, { 0, "0,1", { 1, 2, 3 } } }) {
        awaitTask(presenter.chooseSortField(s.field));
        EXPECT_EQ(KV::getUserString(QString::fromLatin1(RepeatTaskListPresenterImpl::kSortKey)), s.stored);
        EXPECT_EQ(view.lastIds(), s.ids) << s.stored;
    }
    // A page opened later must take up the stored choice, not the default.
    RepeatTaskListPresenterImpl reopened(&view);
    EXPECT_EQ(reopened.sortFilter().getValue(), "0,1");
}

TEST_F(RepeatTaskListTest, SaveToggleAndDeleteWriteOnlyWhatTheServerAccepted)
{
    const RepeatTask fresh = newTask();

    // Refused: nothing is stored and nobody is told.
    peer->failNext("/repeat_task/submit", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(RepeatTaskWrites::save(fresh)));
    EXPECT_TRUE(localRows().empty());
    EXPECT_TRUE(events.isEmpty());

    // Accepted with two bills: the task, the bills, then the events in order.
    repeat->makeBillsOnNext(uid,
        Json::array({ Json { { "id", 501 }, { "userid", uid.toStdString() }, { "type", 0 }, { "money", 10.0 },
                          { "time", 1767225600 }, { "status", 1 }, { "bookid", 7 } },
            Json { { "id", 502 }, { "userid", uid.toStdString() }, { "type", 0 }, { "money", 10.0 },
                { "time", 1767312000 }, { "status", 1 }, { "bookid", 7 } } }));
    const auto saved = awaitTask(RepeatTaskWrites::save(fresh));
    ASSERT_TRUE(saved);
    // The task was sent without an id; the one used from here on was given by the server.
    const qint64 id = saved.value().task.taskId.value();
    EXPECT_EQ(
        events, (QStringList { "asset.refresh_force", "bill.main_refresh_local", "repeattask_refresh_loc" }));
    ASSERT_EQ(localRows().size(), 1u);
    // The sent task had no status, so the 1 in the row comes from the reply.
    EXPECT_EQ(localRows()[0]["status"], 1);
    EXPECT_EQ(awaitTask(BillDao().listByPackId(uid, id * 10)).size(), 2);
    EXPECT_TRUE(repeat->submitted().front()["id"].is_null());

    // A save without bills tells the list only.
    events.clear();
    // The edit works on a copy, so the remark is missing from saved.value().task, which the
    // toggles below still pass in.
    RepeatTask edited = saved.value().task;
    edited.data->remark = QStringLiteral("rent");
    ASSERT_TRUE(awaitTask(RepeatTaskWrites::save(edited)));
    EXPECT_EQ(events, QStringList { "repeattask_refresh_loc" });

    // A refused toggle leaves the status; an accepted one stores the server's.
    events.clear();
    peer->failNext("/repeat_task/toggle", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(RepeatTaskWrites::toggle(saved.value().task)));
    EXPECT_EQ(localRows()[0]["status"], 1);
    ASSERT_TRUE(awaitTask(RepeatTaskWrites::toggle(saved.value().task)));
    EXPECT_EQ(localRows()[0]["status"], 0);
    // The task passed to toggle lacks the remark, so finding it in the row shows that the server's
    // reply was stored and not the argument with its status changed.
    EXPECT_TRUE(localRows()[0]["data"].get<std::string>().find("rent") != std::string::npos)
        << "the row holds the server's task, the saved remark included";

    // Delete: the row goes, the bills it made stay.
    events.clear();
    peer->failNext("/repeat_task/delete", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(RepeatTaskWrites::remove(id)));
    EXPECT_EQ(localRows().size(), 1u);
    EXPECT_TRUE(awaitTask(RepeatTaskWrites::remove(id)));
    EXPECT_TRUE(localRows().empty());
    // One event for two attempts: the refused delete announced nothing.
    EXPECT_EQ(events, QStringList { "repeattask_refresh_loc" });
    EXPECT_EQ(awaitTask(BillDao().listByPackId(uid, id * 10)).size(), 2);
    // The server no longer knows it.
    EXPECT_FALSE(awaitTask(RepeatTaskWrites::remove(id)));
}

// A task and the bills its save made are one write: when the bills cannot be
// stored (or the process stops between them) no task is left without them.
TEST_F(RepeatTaskListTest, ATaskIsStoredWithItsBillsOrNotAtAll)
{
    const RepeatTask fresh = newTask();
    repeat->makeBillsOnNext(uid,
        Json::array({ Json { { "id", 501 }, { "userid", uid.toStdString() }, { "type", 0 }, { "money", 10.0 },
            { "time", 1767225600 }, { "status", 1 }, { "bookid", 7 } } }));
    // The server accepts the save and returns a bill, but the local bill table refuses it. The
    // failure thus comes after the reply, when the task row may already have been written.
    failWritesOn(QStringLiteral("user_bill"));
    // The save must report failure although the server said yes, since nothing of it reached the
    // local tables.
    EXPECT_FALSE(awaitTask(RepeatTaskWrites::save(fresh)));
    EXPECT_TRUE(localRows().empty()) << "the task went back with its bills";
    EXPECT_TRUE(rowsOf(QStringLiteral("user_bill")).empty());
}
} // namespace
