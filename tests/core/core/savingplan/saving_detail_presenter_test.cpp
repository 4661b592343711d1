/*
 * Runs the saving detail presenter against a test database and a simulated server, with a view
 * that records what it is told. A load reads the plan's deposits, merges them with its schedule,
 * hands plan and entries to the view and may then raise a level alert. Cancelling and deleting ask
 * the server first and change the tables after it agrees; success moves the saving home counter
 * and, if bills went too, sends two events. store() puts the same data on both sides. Several
 * tests start a task, close the page while it runs and then await it.
 */
#include "core/savingplan/saving_detail_presenter_impl.h"

#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/savingplan/saving_plan_level.h"
#include "core/savingplan/saving_plan_providers.h"
#include "core/statistics/stat_db_fixture.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "peer/saving_peer.h"
#include "support/json_text.h"
#include "utils/date_utils.h"

namespace {

// Keeps what the presenter reports, so that tests can check how often it spoke as well as what it
// said. plans and entries grow together: the same index in both belongs to one load.
class RecordingView : public SavingDetailView {
public:
    void onGetData(SavingPlan plan, QList<SavingTransaction> entries) override
    {
        plans.push_back(plan);
        this->entries.push_back(entries);
    }
    void onLoadFailed(Failure) override { ++failures; }
    void refreshDetailPage() override { ++refreshes; }
    void showDepositLevelAlert(QString message) override { alerts << message; }

    std::vector<SavingPlan> plans;
    std::vector<QList<SavingTransaction>> entries;
    int failures = 0;
    int refreshes = 0;
    QStringList alerts;
};

// Adds a savings peer, listeners for two events and a presenter with its view to the database
// fixture. The listeners write into one list, so a comparison with events also checks the order in
// which the events came.
class SavingDetailPresenterTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        saving = std::make_unique<SavingPeer>(*peer);
        for (const char *name : { "bill.main_refresh_local", "asset.refresh_force" }) {
            const QString n = QString::fromLatin1(name);
            listeners.push_back(
                { n, eventBus().addListener(n, [this, n](const QVariant &) { events << n; }) });
        }
    }
    void TearDown() override
    {
        // The listeners capture this and append to events, so they must be gone from the event bus
        // before the fixture is destroyed.
        for (const auto &[name, l] : listeners)
            eventBus().removeListener(name, l);
        // SavingPeer was built on *peer, so it is released before the base class tears down.
        saving.reset();
        StatDbFixture::TearDown();
    }

    // A plan of three daily deposits of 10 from 1 March 2024, 10:00.
    SavingPlan plan(
        const char *id = "p1", SavingsMode mode = SavingsMode::fixedAmount, Json rule = Json(nullptr))
    {
        Json map = Json { { "planid", id }, { "userid", uid.toStdString() }, { "name", "Trip" },
            { "createtime", 1700000000 }, { "mode", savingsModeName(mode).toStdString() } };
        // A null rule stands for the default schedule, which gives 1, 2 and 3 March.
        map["rule"] = rule.is_null() ? Json { { "amount", 10.0 }, { "start", at(2024, 3, 1, 10) },
            { "period", 3 }, { "frequency", "day" } }
                                     : rule;
        // value() throws if the map gives no plan, so a mistake in a test's rule shows up here and
        // not later as an odd result.
        return SavingPlan::fromJson(map).value();
    }

    // Gives the deposit as the Json that store() passes both to the peer and to the table. Without
    // a bill id the deposit has no bill, and store() creates none for it.
    Json deposit(const char *transId, const char *planId, double amount, qint64 time,
        std::optional<qint64> billId = std::nullopt)
    {
        SavingTransaction t;
        t.transid = QString::fromLatin1(transId);
        t.planid = QString::fromLatin1(planId);
        t.userid = uid;
        t.amount = amount;
        t.time = time;
        t.billid = billId;
        return t.toJson();
    }

    // The plan, its deposits and their bills, here and at the server.
    void store(const SavingPlan &p, std::vector<Json> deposits)
    {
        // A failed ASSERT in a helper leaves the helper alone, not the test: the test would go on
        // with nothing stored.
        ASSERT_TRUE(awaitTask(SavingPlanDao().insertOrReplace(p.toDbJson())));
        // The two sides take different forms of one plan: the table row holds the rule as text,
        // the server map as an object.
        saving->putPlan(uid, p.toJson());
        std::vector<Bill> bills;
        // This loop must come before saveAll, which is given the deposits by move. Bills are made
        // for deposits with an integer billid, with the amount and time of the deposit.
        for (const Json &d : deposits) {
            saving->putDeposit(uid, d);
            if (d["billid"].is_number_integer())
                bills.push_back(
                    bill(d["billid"].get<qint64>(), 2, d["amount"].get<double>(), d["time"].get<qint64>()));
        }
        awaitTask(SavingTransactionDao().saveAll(std::move(deposits)));
        if (!bills.empty())
            save(std::move(bills));
    }

    size_t rowCount(const char *table, const char *where = nullptr, QVariantList args = {})
    {
        // Without a condition the whole table is counted, so tests can also see that rows of other
        // plans stayed.
        return rowsOf(QString::fromLatin1(table), where ? QString::fromLatin1(where) : QString(), args)
            .size();
    }

    SavingTransaction recordOf(const Json &d) { return SavingTransaction::fromJson(d).value(); }

    std::unique_ptr<SavingPeer> saving;
    std::vector<std::pair<QString, EventListener>> listeners;
    QStringList events;
    RecordingView view;
    // Declared after view because it is given the view's address; being destroyed in reverse
    // order, it also goes first.
    SavingDetailPresenterImpl presenter { &view };
};

TEST_F(SavingDetailPresenterTest, PlansOfEveryFormRoundTripThroughTheTable)
{
    const std::pair<SavingsMode, const char *> forms[] = {
        { SavingsMode::fixedAmount, R"({"amount":9.5,"start":1700000000,"period":5,"frequency":"quarter"})" },
        { SavingsMode::fixedAmount12, R"({"amount":20,"start":1700000000})" },
        { SavingsMode::fixedAmount36, R"({"amount":20,"start":1700000000})" },
        { SavingsMode::daily365, R"({"initialAmount":1,"increment":1,"start":1700000000})" },
        { SavingsMode::weekly52, R"({"initialAmount":1,"increment":1,"start":1700000000})" },
        { SavingsMode::reverseWeekly52, R"({"initialAmount":52,"increment":1,"start":1700000000})" },
        { SavingsMode::random, R"({"min":1,"max":5})" },
        { SavingsMode::custom, R"({"total":1000,"start":1700000000,"end":1800000000})" },
    };
    for (const auto &[mode, rule] : forms) {
        SCOPED_TRACE(rule);
        SavingPlan p = plan("p9", mode, j(rule));
        // Color and currency are filled in so that the comparison at the end covers them too.
        p.color = QStringLiteral("FF326BEB");
        p.currency = QStringLiteral("JPY");
        // The id is p9 in each pass, so the new row replaces the one before and findById reads the
        // form under test.
        ASSERT_TRUE(awaitTask(SavingPlanDao().insertOrReplace(p.toDbJson())));
        const std::optional<Json> row = awaitTask(SavingPlanDao().findById(QStringLiteral("p9")));
        ASSERT_TRUE(row);
        const auto back = SavingPlan::fromJson(*row);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->toJson(), p.toJson());
    }
}

TEST_F(SavingDetailPresenterTest, LoadMergesTheRecordsOfThePlanWithItsSchedule)
{
    // t3 belongs to another plan and must not count: the saved amount is 10 + 4.5 = 14.5. t1
    // covers the deposit planned for 2 March, while t2 matches none and comes last as an extra
    // entry.
    store(plan(),
        { deposit("t1", "p1", 10, at(2024, 3, 2, 9)), deposit("t2", "p1", 4.5, at(2024, 3, 9)),
            deposit("t3", "p2", 99, at(2024, 3, 1)) });
    awaitTask(presenter.loadData(plan()));
    ASSERT_EQ(view.plans.size(), 1u);
    EXPECT_EQ(view.plans[0].savedAmount, 14.5);
    QStringList shown;
    for (const SavingTransaction &t : view.entries[0])
        shown << (t.hasRecord() ? *t.transid : time2Date(t.time));
    EXPECT_EQ(shown, (QStringList { "2024-03-01", "t1", "2024-03-03", "t2" }));

    // Read again by id: the stored row wins; without a row the given plan stays.
    awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
        c.update(QStringLiteral("saving_plan"), Json { { "name", "Renamed" } }, QStringLiteral("planid = ?"),
            { QStringLiteral("p1") }, false);
    }));
    // The third argument asks for the plan to be read again from its row. The plan passed in still
    // says Trip, so the new name can only come from the table.
    awaitTask(presenter.loadData(plan(), false, true));
    EXPECT_EQ(view.plans.back().name, QStringLiteral("Renamed"));
    // p7 has neither a row nor deposits. The given plan is shown with the three deposits it plans,
    // and this is not a failure.
    awaitTask(presenter.loadData(plan("p7"), false, true));
    EXPECT_EQ(view.plans.back().planid, QStringLiteral("p7"));
    EXPECT_EQ(view.plans.back().name, QStringLiteral("Trip"));
    EXPECT_EQ(view.entries.back().size(), 3);
    EXPECT_TRUE(view.alerts.isEmpty());
}

TEST_F(SavingDetailPresenterTest, ATableThatCannotBeReadIsAFailureValueNotAnEmptyPlan)
{
    store(plan(), { deposit("t1", "p1", 10, at(2024, 3, 2, 9)) });
    // The plan's row stays readable and just the deposits' table is gone. A load that took this
    // for "no deposits" would show a plan with nothing saved.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TABLE saving_transaction")); }));
    awaitTask(presenter.loadData(plan(), true, true));
    EXPECT_EQ(view.failures, 1);
    EXPECT_TRUE(view.plans.empty());
    EXPECT_TRUE(view.alerts.isEmpty());
}

TEST_F(SavingDetailPresenterTest, OnlyTheLatestOfOverlappingLoadsReachesTheView)
{
    store(plan("p1"), { deposit("t1", "p1", 10, at(2024, 3, 1, 10)) });
    store(plan("p2"), { deposit("t2", "p2", 7, at(2024, 3, 5)) });
    // Both loads have started before either is awaited, so the second makes the first out of date
    // while it is under way. Whichever ends first, the view may hear of p2 alone.
    auto first = presenter.loadData(plan("p1"));
    auto second = presenter.loadData(plan("p2"), false, true);
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    ASSERT_EQ(view.plans.size(), 1u);
    EXPECT_EQ(view.plans[0].planid, QStringLiteral("p2"));
    EXPECT_EQ(view.plans[0].savedAmount, 7);
    // The entries are the latest plan's alone, never a mix of both loads.
    for (const SavingTransaction &t : view.entries[0])
        EXPECT_NE(t.transid, QStringLiteral("t1"));

    // A load that ends after its page is gone tells nothing.
    auto gone = std::make_unique<SavingDetailPresenterImpl>(&view);
    auto late = gone->loadData(plan("p1"));
    gone.reset();
    awaitTask(std::move(late));
    EXPECT_EQ(view.plans.size(), 1u);
}

TEST_F(SavingDetailPresenterTest, CancelledDepositLeavesWithItsBillOnlyWhenTheServerTookIt)
{
    // This bill id lies above 2^53 and has no exact double. The bill is found and removed only if
    // the id stays an integer on its way through Json and the table.
    const Json t1 = deposit("t1", "p1", 10, at(2024, 3, 2, 9), 1734567890123456789LL);
    store(plan(), { t1, deposit("t2", "p1", 10, at(2024, 3, 3, 9)) });
    const int home = refreshSavingHomeProvider().state();

    // The refusal is good for one call, so the same cancellation can go through below. In between,
    // rows, events, view and home counter must be as they were.
    peer->failNext("/saving/canceldeposit", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(presenter.cancelDeposit(recordOf(t1))));
    EXPECT_EQ(rowCount("saving_transaction"), 2u);
    EXPECT_EQ(rowCount("user_bill"), 1u);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(view.refreshes, 0);
    EXPECT_EQ(refreshSavingHomeProvider().state(), home);

    EXPECT_TRUE(awaitTask(presenter.cancelDeposit(recordOf(t1))));
    EXPECT_FALSE(saving->hasDeposit(uid, QStringLiteral("t1")));
    EXPECT_EQ(rowCount("saving_transaction", "transid = ?", { "t1" }), 0u);
    EXPECT_EQ(rowCount("saving_transaction"), 1u);
    EXPECT_EQ(rowCount("user_bill"), 0u);
    EXPECT_EQ(events, (QStringList { "bill.main_refresh_local", "asset.refresh_force" }));
    // One successful cancellation moves the counter by exactly one, so what watches it is not
    // refreshed twice.
    EXPECT_EQ(refreshSavingHomeProvider().state(), home + 1);
    EXPECT_EQ(view.refreshes, 1);

    // A deposit without a bill touches no bill and announces none.
    events.clear();
    // t2 was stored without a bill id. Its row goes as before, but the bill events must stay out.
    EXPECT_TRUE(awaitTask(presenter.cancelDeposit(recordOf(deposit("t2", "p1", 10, at(2024, 3, 3, 9))))));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(rowCount("saving_transaction"), 0u);
}

TEST_F(SavingDetailPresenterTest, CancellationTheServerTookIsStoredAfterThePageClosed)
{
    const Json t1 = deposit("t1", "p1", 10, at(2024, 3, 2, 9), 77);
    store(plan(), { t1 });
    const int home = refreshSavingHomeProvider().state();
    // The reply is held back for 300 and the page is closed after 100, so the presenter is
    // destroyed while the request is still waiting.
    server.setFault("/saving/canceldeposit", PeerFault::Delay, 1, 300);
    auto page = std::make_unique<SavingDetailPresenterImpl>(&view);
    auto cancel = page->cancelDeposit(recordOf(t1));
    pumpEvents(100);
    page.reset();
    // The server has dropped the deposit by then, so the rest must be finished without the
    // presenter: deposit and bill leave the tables and the home counter moves. The view alone is
    // no longer told.
    EXPECT_TRUE(awaitTask(std::move(cancel)));
    EXPECT_EQ(rowCount("saving_transaction"), 0u);
    EXPECT_EQ(rowCount("user_bill"), 0u);
    EXPECT_EQ(refreshSavingHomeProvider().state(), home + 1);
    EXPECT_EQ(view.refreshes, 0);
}

TEST_F(SavingDetailPresenterTest, DeleteChangesNothingUntilTheServerTookIt)
{
    store(plan(),
        { deposit("t1", "p1", 10, at(2024, 3, 2, 9), 501), deposit("t2", "p1", 10, at(2024, 3, 3), 502) });
    // A second plan with its own deposit and bill. The counts of 2, 3 and 3 below cover both
    // plans.
    store(plan("p2"), { deposit("t3", "p2", 5, at(2024, 3, 3), 503) });

    // Refused by the server, then no usable reply at all.
    peer->failNext("/saving/delete", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(presenter.deletePlan(QStringLiteral("p1"), true)));
    server.setFault("/saving/delete", PeerFault::Http500, 1);
    EXPECT_FALSE(awaitTask(presenter.deletePlan(QStringLiteral("p1"), true)));
    // An unknown plan is refused as well.
    EXPECT_FALSE(awaitTask(presenter.deletePlan(QStringLiteral("p404"), true)));
    EXPECT_EQ(rowCount("saving_plan"), 2u);
    EXPECT_EQ(rowCount("saving_transaction"), 3u);
    EXPECT_EQ(rowCount("user_bill"), 3u);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SavingDetailPresenterTest, DeleteRemovesRecordsBillsAndPlanTogether)
{
    struct Case {
        bool withBills;
        size_t billsLeft;
        QStringList events;
    };
    const Case cases[] = {
        { false, 3, {} },
        { true, 1, { "bill.main_refresh_local", "asset.refresh_force" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.withBills);
        // Both passes use the same ids, so the tables are emptied first; leftovers of the first
        // pass would spoil the counts of the second.
        awaitTask(DBProvider::db().run<void>([](SqlConnection &c) {
            for (const char *t : { "saving_plan", "saving_transaction", "user_bill" })
                c.remove(QString::fromLatin1(t), QString(), {});
        }));
        events.clear();
        store(plan(),
            { deposit("t1", "p1", 10, at(2024, 3, 2, 9), 501),
                deposit("t2", "p1", 10, at(2024, 3, 3), 502) });
        store(plan("p2"), { deposit("t3", "p2", 5, at(2024, 3, 3), 503) });
        // Read after store() and just before the delete, so that the difference of one belongs to
        // the delete.
        const int home = refreshSavingHomeProvider().state();

        EXPECT_TRUE(awaitTask(presenter.deletePlan(QStringLiteral("p1"), c.withBills)));
        EXPECT_EQ(rowCount("saving_plan", "planid = ?", { "p1" }), 0u);
        EXPECT_EQ(rowCount("saving_transaction", "planid = ?", { "p1" }), 0u);
        EXPECT_EQ(rowCount("saving_transaction"), 1u);
        // Three bills exist. With withBills 501 and 502 go and 503 of the other plan is left;
        // without it the three stay, though the deposits that named two of them are gone.
        EXPECT_EQ(rowCount("user_bill"), c.billsLeft);
        EXPECT_EQ(rowCount("user_bill", "id = ?", { 503 }), 1u);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(refreshSavingHomeProvider().state(), home + 1);
        // Nothing here empties the peer's list between the passes. The pass that keeps the bills
        // therefore has to come first and find it empty.
        EXPECT_EQ(saving->droppedBills().size(), c.withBills ? 2 : 0);
    }
}

TEST_F(SavingDetailPresenterTest, DeleteThatCannotBeStoredUndoesEveryLocalStep)
{
    store(plan(), { deposit("t1", "p1", 10, at(2024, 3, 2, 9), 501) });
    // Set after store(), which has to write to this table itself.
    failWritesOn(QStringLiteral("saving_plan"));
    // No fault is set on the server, so only the local part fails, and the caller still gets
    // false.
    EXPECT_FALSE(awaitTask(presenter.deletePlan(QStringLiteral("p1"), true)));
    // The deposits and the bill went back with the plan row's failure.
    EXPECT_EQ(rowCount("saving_plan"), 1u);
    EXPECT_EQ(rowCount("saving_transaction"), 1u);
    EXPECT_EQ(rowCount("user_bill"), 1u);
    EXPECT_TRUE(events.isEmpty());
    // The server no longer has the plan while the local tables still do. A forced sync has to
    // follow to bring the two together.
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 5000));
}

TEST_F(SavingDetailPresenterTest, LevelAlertComesOncePerPlanAndLevelAfterDeposits)
{
    // The target of 100 makes the saved amount readable as a percentage: 30 is 30 %, and 30 + 70
    // reaches the whole.
    const SavingPlan target = plan("p1", SavingsMode::custom, Json { { "total", 100.0 }, { "start", 0 } });
    store(target, { deposit("t1", "p1", 30, at(2024, 3, 2)) });
    const QString key = SavingPlanLevel::alertKey(QStringLiteral("p1"), 2);

    // This load must not set the flag for the level either, or the load after a deposit would stay
    // silent.
    awaitTask(presenter.loadData(target, false, true)); // opening the page: no alert
    EXPECT_TRUE(view.alerts.isEmpty());
    // The second argument marks a load that follows a deposit and allows the alert. The flag is
    // kept under number 2, while the text comes from the level1() list.
    awaitTask(presenter.loadData(target, true, true));
    ASSERT_EQ(view.alerts.size(), 1);
    EXPECT_TRUE(SavingPlanLevel::level1().contains(view.alerts[0]));
    EXPECT_TRUE(KV::getUserBool(key));
    // The flag in KV, not the presenter, remembers that this level was announced.
    awaitTask(presenter.loadData(target, true, true)); // still level 2
    EXPECT_EQ(view.alerts.size(), 1);

    // Jumping two levels shows only the one reached.
    awaitTask(SavingTransactionDao().saveAll({ deposit("t2", "p1", 70, at(2024, 3, 3)) }));
    awaitTask(presenter.loadData(target, true, true));
    ASSERT_EQ(view.alerts.size(), 2);
    EXPECT_TRUE(SavingPlanLevel::level5().contains(view.alerts[1]));
    // The levels jumped over are not marked as announced; level 3 stands for them here.
    EXPECT_FALSE(KV::getUserBool(SavingPlanLevel::alertKey(QStringLiteral("p1"), 3)));
}

TEST_F(SavingDetailPresenterTest, LevelAlertNeedsATargetAndAPageStillShown)
{
    // A random plan has no total, so there is no share to take a level from, even after a deposit.
    store(plan("p1", SavingsMode::random, Json { { "min", 1.0 }, { "max", 2.0 } }),
        { deposit("t1", "p1", 30, at(2024, 3, 2)) });
    awaitTask(presenter.loadData(
        plan("p1", SavingsMode::random, Json { { "min", 1.0 }, { "max", 2.0 } }), true, true));
    EXPECT_EQ(view.plans.size(), 1u);
    EXPECT_TRUE(view.alerts.isEmpty());

    const SavingPlan target = plan("p2", SavingsMode::custom, Json { { "total", 100.0 }, { "start", 0 } });
    store(target, { deposit("t2", "p2", 30, at(2024, 3, 2)) });
    auto load = presenter.loadData(target, true, true);
    // The view gets its data before the alert, with a pause between them. The second entry in
    // plans, after that of the random plan, shows that the load has reached this pause.
    ASSERT_TRUE(pumpUntil([this] { return view.plans.size() == 2; }));
    presenter.setView(nullptr); // the page closes during the pause
    awaitTask(std::move(load));
    EXPECT_TRUE(view.alerts.isEmpty());
    // An alert that was not shown must not set its flag, or the user would never see it.
    EXPECT_FALSE(KV::getUserBool(SavingPlanLevel::alertKey(QStringLiteral("p2"), 2)));
}

} // namespace
