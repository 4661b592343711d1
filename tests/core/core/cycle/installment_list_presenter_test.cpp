/*
 * Runs the installment list presenter and the installment writes against a fake server, a local
 * table and a clock the tests move. The fixture puts plans on the peer or straight into the table;
 * a recording view and an event recorder then collect what comes out. Peer calls are counted, so a
 * test can tell a local answer from a remote one. A fault has to be set just before the call it
 * should hit, because the next matching request takes it.
 */
#include "core/cycle/installment/installment_list_presenter_impl.h"

#include "core/cycle/installment/installment_writes.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "cycle_list_test_support.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "peer/installment_peer.h"
#include "support/await.h"
#include "support/presenter_fixture.h"

namespace {

using RecordingPlans = RecordingListView<InstallmentListView, Installment, &Installment::dataId>;

// Adds plan rows, event recording and a list view to the base fixture. Presenters are locals of
// each test and hold a pointer to the view kept here, which outlives them.
class InstallmentListTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // The installment peer is built on the inherited peer, so the base set-up has to run first
        // and tear-down goes the other way round.
        plans = std::make_unique<InstallmentPeer>(*peer);
        recorder.start(&events,
            { "asset.refresh_force", "bill.main_refresh_local", "install_refresh_loc",
                "install_refresh_details" });
    }
    void TearDown() override
    {
        // The recorder was given the address of the event list, so it stops before anything is
        // taken apart.
        recorder.stop();
        plans.reset();
        PresenterFixture::TearDown();
    }

    // Builds a plan row of twelve periods and 1200 in total, with count as the periods already
    // executed. The pack id is ten times the id, so plan 1 has pack 10.
    Json plan(qint64 id, int status, int count, double money, qint64 start) const
    {
        return Json { { "id", id }, { "userid", uid.toStdString() }, { "name", "Plan" }, { "assetid", 2 },
            { "type", 1 }, { "starttime", start }, { "createtime", 1700000000 + id },
            { "updatetime", 1700000000 }, { "totalcount", 12 }, { "count", count }, { "totalmoney", 1200.0 },
            { "totalfee", 0.0 }, { "money", money }, { "fee", 0.0 }, { "status", status },
            { "packid", id * 10 }, { "incount", 1 },
            { "data",
                Json { { "cateid", 70 }, { "lefttype", "first" }, { "feetype", "ave" },
                    { "feeincount", 1 } } } };
    }
    // Fills the table without the server: the peer gets no plan and counts no call.
    void storeLocal(std::vector<Json> rows)
    {
        std::vector<Installment> list;
        for (const Json &r : rows)
            list.push_back(Installment::fromJson(r));
        awaitTask(InstallmentDao().saveAll(std::move(list)));
    }
    std::vector<Json> localRows() { return rowsOf(InstallmentDao::kTable); }
    QString refreshKey() const { return QString::fromLatin1(InstallmentListPresenterImpl::kRefreshKey); }

    std::unique_ptr<InstallmentPeer> plans;
    EventRecorder recorder;
    QStringList events;
    RecordingPlans view;
};

// Two refreshes in flight: the older reply landing last is neither shown
// nor stored.
TEST_F(InstallmentListTest, AnOlderReplyLandingLastIsDropped)
{
    plans->putPlan(uid, plan(1, 1, 0, 1200, 1704067200));
    InstallmentListPresenterImpl presenter(&view);
    awaitTask(presenter.loadList());
    // The first load is already over, so the delay falls on the next list call, the older of the
    // two.
    server.setFault("/installment/list", PeerFault::Delay, 1, 1500);
    auto older = presenter.loadList(true);
    // Wait until the second list call has reached the peer; otherwise the newer load could
    // overtake it and take the delay itself.
    ASSERT_TRUE(pumpUntil([&] { return plans->calls("list") == 2; }));
    plans->putPlan(uid, plan(2, 1, 0, 600, 1704067200));
    awaitTask(presenter.loadList(true));
    // Sorted because this test is about which plans are shown, not their order.
    QList<qint64> newest = view.lastIds();
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(newest, (QList<qint64> { 1, 2 }));
    // Counted before the older reply is awaited, so one more delivery of any kind would show up.
    const size_t shown = view.deliveries.size();
    awaitTask(std::move(older));
    EXPECT_EQ(view.deliveries.size(), shown) << "the older reply shows nothing";
    EXPECT_EQ(localRows().size(), 2u) << "nor replaces the table";
}

TEST_F(InstallmentListTest, LocalFirstServerWhenEmptyOrStaleAndAFailureKeepsRowsAndTime)
{
    plans->putPlan(uid, plan(1, 1, 0, 1200, 1704067200));
    InstallmentListPresenterImpl presenter(&view);
    awaitTask(presenter.loadList());
    ASSERT_EQ(view.deliveries.size(), 2u) << "the empty table, then the server's";
    EXPECT_EQ(view.lastIds(), QList<qint64> { 1 });
    EXPECT_EQ(localRows().size(), 1u);

    // A second presenter starts with nothing loaded, so its rows come from the table and the
    // stored refresh time.
    InstallmentListPresenterImpl fresh(&view);
    view.deliveries.clear();
    awaitTask(fresh.loadList());
    EXPECT_EQ(view.deliveries.size(), 1u) << "fresh rows: no server call";
    EXPECT_EQ(plans->calls("list"), 1);

    const auto stamp = KV::getUserInt(refreshKey());
    // Move the clock before the failing call: a refresh time wrongly renewed by the failure would
    // then differ from the stamp.
    advanceMs(10'000);
    peer->failNext("/installment/list", ApiFault::EmptyMessage);
    awaitTask(fresh.loadList(true));
    // The failed refresh still ends in a delivery, but one that holds no list.
    EXPECT_FALSE(view.deliveries.back()) << "no new list after a failure";
    EXPECT_EQ(localRows().size(), 1u);
    EXPECT_EQ(KV::getUserInt(refreshKey()), stamp);

    // Together with the ten seconds above, this puts the last successful refresh past the limit.
    advanceMs(InstallmentListPresenterImpl::kRefreshMs + 1);
    InstallmentListPresenterImpl stale(&view);
    view.deliveries.clear();
    awaitTask(stale.loadList());
    EXPECT_EQ(view.deliveries.size(), 2u) << "stale rows, then the server's";
}

TEST_F(InstallmentListTest, SortByRemainingPeriodsAndStartDate)
{
    // Of 12 periods, plan 1 has 10 left, plan 2 has 3 and plan 3 has 7. Start dates run in the
    // order 2, 1, 3.
    storeLocal(
        { plan(1, 1, 2, 100, 1704067200), plan(2, 1, 9, 100, 1701388800), plan(3, -1, 5, 0, 1706745600) });
    // Marks the stored rows as just refreshed; without it the load would go on to the peer, which
    // has no plans.
    recordExpire(refreshKey());
    KV::saveUserString(QString::fromLatin1(InstallmentListPresenterImpl::kSortKey), QStringLiteral("5,0"));
    InstallmentListPresenterImpl presenter(&view);
    awaitTask(presenter.loadList());
    EXPECT_EQ(view.lastIds(), (QList<qint64> { 1, 3, 2 })) << "most remaining periods first";
    // Choosing the type already in use turns the direction round: 5,0 becomes 5,1 and the fewest
    // remaining periods come first.
    awaitTask(presenter.chooseSortType(5));
    EXPECT_EQ(KV::getUserString(QString::fromLatin1(InstallmentListPresenterImpl::kSortKey)), "5,1");
    EXPECT_EQ(view.lastIds(), (QList<qint64> { 2, 3, 1 }));
    awaitTask(presenter.chooseSortType(4));
    EXPECT_EQ(KV::getUserString(QString::fromLatin1(InstallmentListPresenterImpl::kSortKey)), "4,1");
    EXPECT_EQ(view.lastIds(), (QList<qint64> { 2, 1, 3 })) << "oldest start first";
    // Sorting works on the local rows alone, through the load and both choices.
    EXPECT_EQ(plans->calls("list"), 0);
}

TEST_F(InstallmentListTest, WritesStoreOnlyWhatTheServerAccepted)
{
    Installment fresh = Installment::fromJson(plan(1, 1, 2, 0, 1704067200));
    // A new plan has no ids yet; the tests read both from the plan that comes back after the
    // submit.
    fresh.dataId.reset();
    fresh.packId.reset();

    // Refused: nothing stored, nobody told.
    peer->failNext("/installment/submit", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(InstallmentWrites::submit(fresh)));
    EXPECT_TRUE(localRows().empty());
    EXPECT_TRUE(events.isEmpty());

    // Two periods already due: the plan, its bills, then the events.
    const auto saved = awaitTask(InstallmentWrites::submit(fresh));
    ASSERT_TRUE(saved);
    // Later steps use this returned plan, since it carries the ids that fresh still lacks.
    const Installment created = saved.value().install;
    EXPECT_EQ(
        events, (QStringList { "asset.refresh_force", "bill.main_refresh_local", "install_refresh_loc" }));
    ASSERT_EQ(localRows().size(), 1u);
    // The plan was sent with a count of 2, hence two bills under its pack id.
    EXPECT_EQ(awaitTask(BillDao().listByPackId(uid, *created.packId)).size(), 2);

    // Settings: a refusal changes nothing; an acceptance only the two fields.
    events.clear();
    peer->failNext("/installment/config", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(InstallmentWrites::config(created, false, true)));
    EXPECT_EQ(Installment::fromJson(localRows()[0]).inCount, 1);
    const auto configured = awaitTask(InstallmentWrites::config(created, false, false));
    ASSERT_TRUE(configured);
    const Installment row = Installment::fromJson(localRows()[0]);
    EXPECT_EQ(row.inCount, 0);
    EXPECT_FALSE(row.isFeeInCount());
    // The executed count is compared to show that the settings write left the rest of the row
    // alone.
    EXPECT_EQ(row.count, created.count);
    EXPECT_EQ(events, QStringList { "install_refresh_loc" });

    // Prepayment: the ended plan and both bills; the details event last.
    events.clear();
    Json request { { "dataid", *created.dataId }, { "bookid", 7 }, { "time", 1710000000 }, { "fee", 0.0 },
        { "money", 900.0 }, { "fromid", 3 } };
    const auto prepaid = awaitTask(InstallmentWrites::prepay(request));
    ASSERT_TRUE(prepaid);
    EXPECT_EQ(events,
        (QStringList { "asset.refresh_force", "bill.main_refresh_local", "install_refresh_loc",
            "install_refresh_details" }));
    EXPECT_EQ(Installment::fromJson(localRows()[0]).status, Installment::statusCompleted);
    // The two bills of the executed periods plus the two made by the prepayment.
    EXPECT_EQ(awaitTask(BillDao().listByPackId(uid, *created.packId)).size(), 4);
    // A plan that no longer runs is refused and stays as it is.
    events.clear();
    // No fault is set this time: the same request is refused because the plan is already
    // completed.
    EXPECT_FALSE(awaitTask(InstallmentWrites::prepay(request)));
    EXPECT_TRUE(events.isEmpty());

    // Delete: refused keeps the row; accepted removes it, the bills stay.
    peer->failNext("/installment/delete", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(InstallmentWrites::remove(*created.dataId)));
    EXPECT_EQ(localRows().size(), 1u);
    EXPECT_TRUE(awaitTask(InstallmentWrites::remove(*created.dataId)));
    EXPECT_TRUE(localRows().empty());
    EXPECT_EQ(awaitTask(BillDao().listByPackId(uid, *created.packId)).size(), 4);
}

// A plan and its due bills are one write: when the bills cannot be stored
// (or the process stops between them) no plan is left without its bills.
TEST_F(InstallmentListTest, APlanIsStoredWithItsBillsOrNotAtAll)
{
    Installment fresh = Installment::fromJson(plan(1, 1, 2, 0, 1704067200));
    fresh.dataId.reset();
    fresh.packId.reset();
    // The count of 2 above matters here, as it gives the submit bills to store and so a write that
    // can fail.
    failWritesOn(QStringLiteral("user_bill"));
    EXPECT_FALSE(awaitTask(InstallmentWrites::submit(fresh)));
    EXPECT_TRUE(localRows().empty()) << "the plan went back with its bills";
    EXPECT_TRUE(rowsOf(QStringLiteral("user_bill")).empty());
}
} // namespace
