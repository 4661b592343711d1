/*
 * Runs the saving plan writes from request to local storage, against a test server and a test
 * database. A write first goes to the server; once that accepts it, the answer is stored locally,
 * the refresh providers move on by one, and a deposit that made a bill also announces events. The
 * tests look at each of these places: the fields sent, the table rows, the account balances, the
 * provider states and the recorded events. They read the provider states before the write, because
 * only the difference counts.
 */
#include "core/savingplan/saving_plan_writes.h"

#include "common/json/json.h"
#include "core/eventbus/event_bus.h"
#include "core/savingplan/saving_detail_presenter_impl.h"
#include "core/savingplan/saving_plan_providers.h"
#include "core/statistics/stat_db_fixture.h"
#include "database/asset_dao.h"
#include "database/saving_plan_dao.h"
#include "peer/saving_peer.h"
#include "support/json_text.h"

namespace {

// Adds a SavingPeer to the database fixture and records two events by name, in the order they
// arrive. A test can then check not only that something was announced, but also how often and in
// what order.
class SavingPlanWritesTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        saving = std::make_unique<SavingPeer>(*peer);
        for (const char *name : { "bill.main_refresh_local", "asset.refresh_force" }) {
            const QString n = QString::fromLatin1(name);
            // The name is captured by value because n ends with each pass of the loop. It is kept
            // next to the listener because removeListener needs both.
            listeners.push_back(
                { n, eventBus().addListener(n, [this, n](const QVariant &) { events << n; }) });
        }
    }
    void TearDown() override
    {
        // The listeners capture this, so they have to go before the fixture object does. The
        // SavingPeer was built on *peer and is therefore released before the base class takes its
        // own parts down.
        for (const auto &[name, l] : listeners)
            eventBus().removeListener(name, l);
        saving.reset();
        StatDbFixture::TearDown();
    }

    // The plan has no planid, which is what makes submit treat it as a new one. A test that wants
    // an edit sets the id or starts from a plan the server returned.
    SavingPlan newPlan(const char *name = "Car")
    {
        SavingPlan p;
        p.userid = uid;
        p.name = QString::fromLatin1(name);
        p.color = QStringLiteral("326beb");
        p.currency = QStringLiteral("CNY");
        p.remark = QString();
        p.mode = SavingsMode::weekly52;
        p.rule = j(R"({"initialAmount":100,"increment":1,"period":52,"start":1741132800})");
        return p;
    }

    // Inserts or replaces, so a second call with the same id resets the balance. A failed ASSERT
    // in here leaves only this helper; the calling test runs on.
    void account(qint64 id, double money, const char *currency = "CNY")
    {
        Asset a(uid);
        a.assetId = id;
        a.name = QStringLiteral("A%1").arg(id);
        a.icon = QString();
        a.money = money;
        a.currency = QString::fromLatin1(currency);
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));
    }
    double balance(qint64 id) { return awaitTask(AssetDao().findById(id)).value().money; }
    size_t rowCount(const char *table) { return rowsOf(QString::fromLatin1(table)).size(); }

    std::unique_ptr<SavingPeer> saving;
    std::vector<std::pair<QString, EventListener>> listeners;
    QStringList events;
};

TEST_F(SavingPlanWritesTest, NewAndEditedPlansAreStoredAsTheServerAnswers)
{
    const int home = refreshSavingHomeProvider().state();
    const Result<SavingPlan> created = awaitTask(SavingPlanWrites::submit(uid, newPlan()));
    ASSERT_TRUE(created);
    // The optional fields are left out of the request altogether, not sent empty. The rule travels
    // as JSON text inside a form field, so it is parsed again before its period is compared.
    const PeerRequest sent = last("saving/submit");
    EXPECT_FALSE(fieldNames(sent).contains(QStringLiteral("did"))) << "no plan id for a new plan";
    EXPECT_FALSE(fieldNames(sent).contains(QStringLiteral("icon"))) << "no icon for a plan without one";
    EXPECT_EQ(sent.formField(QStringLiteral("color")), QStringLiteral("326beb"));
    EXPECT_EQ(sent.formField(QStringLiteral("mode")), QStringLiteral("weekly52"));
    EXPECT_EQ(parseJsonOrDiscarded(sent.formField(QStringLiteral("rule")))["period"], 52);
    const QString id = created.value().planid;
    ASSERT_FALSE(id.isEmpty());
    const std::optional<Json> row = awaitTask(SavingPlanDao().findById(id));
    ASSERT_TRUE(row);
    // The stored row carries the creation time from the server's answer, under the id that the
    // server assigned.
    EXPECT_EQ(SavingPlan::fromJson(*row)->createtime, created.value().createtime);
    EXPECT_EQ(refreshSavingHomeProvider().state(), home + 1);

    const int detail = refreshSavingDetailProvider(id).state();
    // Starting from the returned plan keeps its planid, so this submit sends "did" and updates the
    // plan. The single row at the end shows that the edit replaced the first version.
    SavingPlan edit = created.value();
    edit.name = QStringLiteral("Bigger car");
    edit.icon = QStringLiteral("🚗");
    ASSERT_TRUE(awaitTask(SavingPlanWrites::submit(uid, edit)));
    EXPECT_EQ(last("saving/submit").formField(QStringLiteral("did")), id);
    EXPECT_EQ(last("saving/submit").formField(QStringLiteral("icon")), QStringLiteral("🚗"));
    EXPECT_EQ(
        SavingPlan::fromJson(*awaitTask(SavingPlanDao().findById(id)))->name, QStringLiteral("Bigger car"));
    EXPECT_EQ(refreshSavingDetailProvider(id).state(), detail + 1);
    EXPECT_EQ(rowCount("saving_plan"), 1u);
}

TEST_F(SavingPlanWritesTest, RefusedOrEmptyRepliesStoreNothing)
{
    const int home = refreshSavingHomeProvider().state();
    // Three kinds of failure follow: a refusal, a success without data, and a reply that is not
    // JSON. None may leave a row or move the home provider.
    peer->failNext("/saving/submit", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(SavingPlanWrites::submit(uid, newPlan())));
    // A success that carries no plan: nothing to store, and the caller may try again.
    peer->failNext("/saving/submit", ApiFault::NoData);
    const Result<SavingPlan> empty = awaitTask(SavingPlanWrites::submit(uid, newPlan()));
    ASSERT_FALSE(empty);
    // The failure keeps the code 200 of the reply, although the caller is told that the submit did
    // not work.
    EXPECT_EQ(empty.failure().code, 200);
    server.setFault("/saving/submit", PeerFault::NotJson, 1);
    EXPECT_FALSE(awaitTask(SavingPlanWrites::submit(uid, newPlan())));
    EXPECT_EQ(rowCount("saving_plan"), 0u);
    EXPECT_EQ(refreshSavingHomeProvider().state(), home);
    // An unknown plan id is refused by the server.
    SavingPlan ghost = newPlan();
    // With an id set this counts as an edit. The row count below shows that the plan is not stored
    // under an id the server does not know.
    ghost.planid = QStringLiteral("nope");
    EXPECT_FALSE(awaitTask(SavingPlanWrites::submit(uid, ghost)));
    EXPECT_EQ(rowCount("saving_plan"), 0u);
}

TEST_F(SavingPlanWritesTest, DepositStoresItsRecordBillAndBalancesTogether)
{
    const SavingPlan plan = awaitTask(SavingPlanWrites::submit(uid, newPlan())).value();
    account(1, 500);
    account(2, 20);
    const int deposits = savingDepositProvider(plan.planid).state();
    const int home = refreshSavingHomeProvider().state();

    // Without bill information: the record alone, and nothing announced.
    SavingPlanWrites::Deposit plain { plan.planid, 100, at(2025, 3, 5), std::nullopt, Json::object() };
    ASSERT_TRUE(awaitTask(SavingPlanWrites::deposit(uid, plain)));
    PeerRequest sent = last("saving/deposit");
    EXPECT_FALSE(fieldNames(sent).contains(QStringLiteral("remark"))) << "no remark for none";
    // The amount is sent as text with a decimal even when it is whole, and empty bill information
    // is still sent, as {}.
    EXPECT_EQ(sent.formField(QStringLiteral("amount")), QStringLiteral("100.0"));
    EXPECT_EQ(sent.formField(QStringLiteral("billInfo")), QStringLiteral("{}"));
    EXPECT_EQ(rowCount("saving_transaction"), 1u);
    EXPECT_EQ(rowCount("user_bill"), 0u);
    // No bill was made and no balance moved, so there is nothing to announce. The providers still
    // move on, because the saved amount has changed.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(savingDepositProvider(plan.planid).state(), deposits + 1);
    EXPECT_EQ(refreshSavingHomeProvider().state(), home + 1);

    // With both accounts: the transfer bill moves both balances.
    SavingPlanWrites::Deposit withBill { plan.planid, 101, at(2025, 3, 12), QStringLiteral("week 2"),
        j(R"({"images":null,"outAssetId":1,"inAssetId":2,"bookId":1})") };
    const Result<SavingPlanDepositResult> done = awaitTask(SavingPlanWrites::deposit(uid, withBill));
    ASSERT_TRUE(done);
    ASSERT_TRUE(done.value().bill);
    EXPECT_EQ(rowCount("saving_transaction"), 2u);
    EXPECT_EQ(rowCount("user_bill"), 1u);
    // The 101 leaves account 1 and arrives in account 2: 500 - 101 = 399 and 20 + 101 = 121. The
    // plan's saved amount counts both deposits, 100 + 101 = 201.
    EXPECT_DOUBLE_EQ(balance(1), 399);
    EXPECT_DOUBLE_EQ(balance(2), 121);
    EXPECT_DOUBLE_EQ(awaitTask(SavingPlanDao().getSavedAmount(uid, plan.planid)), 201);
    // The list covers both deposits, so it also proves that the second one announced each event
    // exactly once, the bill before the assets.
    EXPECT_EQ(events, (QStringList { "bill.main_refresh_local", "asset.refresh_force" }));
}

TEST_F(SavingPlanWritesTest, AFailedLocalWriteLeavesNeitherRecordNorBalances)
{
    const SavingPlan plan = awaitTask(SavingPlanWrites::submit(uid, newPlan())).value();
    account(1, 500);
    account(2, 20);
    const int deposits = savingDepositProvider(plan.planid).state();
    // Has to come after the two account() calls, which write to the same table. No server fault is
    // set at this point, so the failure arises in the local write.
    failWritesOn(QStringLiteral("user_asset"));
    SavingPlanWrites::Deposit d { plan.planid, 50, at(2025, 3, 5), std::nullopt,
        j(R"({"images":null,"outAssetId":1,"inAssetId":2,"bookId":1})") };
    EXPECT_FALSE(awaitTask(SavingPlanWrites::deposit(uid, d)));
    EXPECT_EQ(rowCount("saving_transaction"), 0u) << "the record goes back with the balances";
    EXPECT_EQ(rowCount("user_bill"), 0u);
    // The provider must not move, as there is no new record to show.
    EXPECT_EQ(savingDepositProvider(plan.planid).state(), deposits);
    // After the failed local write a sync is forced. It may come a little later than the result,
    // so the test waits for it.
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 5000));

    // Refusals store nothing either.
    peer->failNext("/saving/deposit", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(
        SavingPlanWrites::deposit(uid, { QStringLiteral("nope"), 5, 1, std::nullopt, Json::object() })));
    EXPECT_EQ(rowCount("saving_transaction"), 0u);
}

// Each case makes the same two deposits, then removes one of them or the whole plan through the
// detail presenter, and compares balances and remaining bills.
TEST_F(SavingPlanWritesTest, DepositBillsRemovedWithTheirRecordOrPlanTakeTheirBalancesBack)
{
    struct Case {
        const char *name;
        bool cancelOne; // else the whole plan goes
        bool withBills;
        double from, to;
    };
    // Two deposits of 100 and 50 moved 500/20 to 350/170.
    const Case cases[] = {
        { "cancel one deposit", true, true, 450, 70 },
        { "delete the plan with its bills", false, true, 500, 20 },
        { "delete the plan, keep its bills", false, false, 350, 170 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SavingPlan plan = awaitTask(SavingPlanWrites::submit(uid, newPlan())).value();
        account(1, 500);
        account(2, 20);
        const Json accounts = j(R"({"images":null,"outAssetId":1,"inAssetId":2,"bookId":1})");
        // The result is kept because cancelDeposit needs the transaction that came back with it.
        const auto first = awaitTask(
            SavingPlanWrites::deposit(uid, { plan.planid, 100, at(2025, 3, 5), std::nullopt, accounts }));
        ASSERT_TRUE(first);
        ASSERT_TRUE(awaitTask(
            SavingPlanWrites::deposit(uid, { plan.planid, 50, at(2025, 3, 12), std::nullopt, accounts })));
        // Confirms the starting point, so a wrong balance further down can only come from the
        // removal.
        ASSERT_DOUBLE_EQ(balance(1), 350);

        auto page = std::make_unique<SavingDetailPresenterImpl>(nullptr);
        const bool done = c.cancelOne ? awaitTask(page->cancelDeposit(first.value().transaction))
                                      : awaitTask(page->deletePlan(plan.planid, c.withBills));
        EXPECT_TRUE(done);
        EXPECT_DOUBLE_EQ(balance(1), c.from);
        EXPECT_DOUBLE_EQ(balance(2), c.to);
        // Cancelling one of two deposits leaves one bill. Deleting the plan leaves none or both,
        // depending on withBills.
        EXPECT_EQ(rowCount("user_bill"), c.cancelOne ? 1u : (c.withBills ? 0u : 2u));
        // The cases share one database, so their rows are cleared here for the counts of the next
        // pass. The accounts can stay, since account() overwrites both balances.
        awaitTask(DBProvider::db().run<void>([](SqlConnection &db) {
            for (const char *t : { "saving_plan", "saving_transaction", "user_bill" })
                db.remove(QString::fromLatin1(t), QString(), {});
        }));
    }
}

TEST_F(SavingPlanWritesTest, ReorderSetsTheStoredSort)
{
    const QString a = awaitTask(SavingPlanWrites::submit(uid, newPlan("A"))).value().planid;
    const QString b = awaitTask(SavingPlanWrites::submit(uid, newPlan("B"))).value().planid;
    // The ids are passed in the wanted order, the reverse of how the plans were made, so an
    // unchanged order could not pass the test.
    ASSERT_TRUE(awaitTask(SavingPlanWrites::reorder(uid, { b, a })));
    EXPECT_EQ(parseJsonOrDiscarded(last("saving/reorder").formField(QStringLiteral("v"))),
        Json::array({ b.toStdString(), a.toStdString() }));
    const std::vector<StoredSavingPlan> listed = awaitTask(SavingPlanDao().listAllPlans(uid));
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].row["planid"], b.toStdString());
    EXPECT_EQ(listed[1].row["planid"], a.toStdString());
    // The server lists by id: A, made first, is now second.
    EXPECT_EQ(saving->plans(uid)[0]["name"], "A");
    // The sort value is the position in the submitted list, counted from 0: in { b, a } plan A is
    // at 1.
    EXPECT_EQ(saving->plans(uid)[0]["sort"], 1);
}

} // namespace
