/*
 * Runs the budget page's presenter against a local table and a fake server and checks what its
 * view is told. A recording view turns callbacks into list entries, so the tests can check how
 * many arrive, in what order and with which flags. Server answers are prepared, refused or delayed
 * first, then a presenter task is awaited, and the lists, the user_budget rows and the server's
 * own copy are compared. Tests with overlapping work keep a task unfinished and pump the event
 * loop while they load another period, switch books or delete the presenter.
 */
#include "budget_db_fixture.h"
#include "core/budget/budget_manage_presenter_impl.h"
#include "core/budget/home_budget_loader.h"
#include "core/functions.h"
#include "core/home_page/home_budget_refresh_provider.h"

namespace {

// Keeps plain values from one onGetData call, so a check does not depend on the set the presenter
// handed over.
struct Delivery {
    std::optional<double> wholeLimit; // none: no set; -1: no whole-book budget
    bool loaded;
    bool fromServer;
    QString period;
};

class RecordingBudgetView : public BudgetManageView {
public:
    void onGetData(std::optional<BudgetSetV2> set, bool loaded, bool fromServer) override
    {
        Delivery d { std::nullopt, loaded, fromServer, QString() };
        if (set) {
            // An absent whole-book budget becomes -1, which keeps it apart from a call without any
            // set, where wholeLimit stays empty.
            d.wholeLimit = set->getFullBudget() ? set->getFullBudget()->money : -1;
            d.period = set->filter.getValue();
        }
        deliveries.push_back(d);
    }
    // The optional is stored as it comes because its two empty forms differ: no list means the
    // save failed, an empty list means it succeeded and left no budgets.
    void onSaveFinished(std::optional<QList<UserBudget>> list) override { saves.push_back(list); }
    std::vector<Delivery> deliveries;
    std::vector<std::optional<QList<UserBudget>>> saves;
};

class BudgetManagePresenterTest : public BudgetDbFixture {
protected:
    void SetUp() override
    {
        BudgetDbFixture::SetUp();
        // The fixed clock makes March 2024 the current month and lets refresh times be compared
        // without drift.
        setNow(2024, 3, 20);
    }

    std::vector<Json> clearLogs()
    {
        // Queries the table anew on each call, so it can serve as the condition of a pumpUntil
        // loop.
        return rowsOf(QStringLiteral("user_log"), QStringLiteral("tag = ?"), { "ClearBudget" });
    }

    Json serverBudget(qint64 id, double limit, const char *period = "2024,3", qint64 bookId = 1)
    {
        return BudgetPeer::budget(id, bookId, 1, std::nullopt, limit, period);
    }

    RecordingBudgetView view;
    // Declared after the view it points to, so it is destroyed before it.
    BudgetManagePresenterImpl presenter { &view };
    const DateFilter march = DateFilter::create(2024, 3);
};

TEST_F(BudgetManagePresenterTest, SignedOutShowsTheSampleWithoutServerOrTable)
{
    signOutLocally();
    // Both entry points are tried, and each delivers exactly once: the sample is final, so no
    // second delivery follows.
    awaitTask(presenter.refreshAuto(march, book()));
    awaitTask(presenter.refreshByUser(march));
    ASSERT_EQ(view.deliveries.size(), 2u);
    for (const Delivery &d : view.deliveries) {
        EXPECT_TRUE(d.loaded);
        EXPECT_FALSE(d.fromServer);
        // The sample's whole-book 300 is raised to its category sum.
        EXPECT_GT(*d.wholeLimit, 300);
    }
    EXPECT_EQ(budgets->listCalls(), 0);
}

TEST_F(BudgetManagePresenterTest, StalePeriodShowsLocalThenServer)
{
    // The local limit of 100 and the server's 250 differ on purpose: the number alone tells which
    // source a delivery came from.
    store(march, { budgetOf(1, 1, std::nullopt, 100, march) });
    budgets->put(uid, 1, QStringLiteral("2024,3"), Json::array({ serverBudget(5, 250) }));

    awaitTask(presenter.refreshAuto(march, book()));
    ASSERT_EQ(view.deliveries.size(), 2u);
    EXPECT_EQ(view.deliveries[0].wholeLimit, 100);
    // Not loaded yet, because the server's answer is still to come; the flag turns true with the
    // last delivery of a refresh.
    EXPECT_FALSE(view.deliveries[0].loaded);
    EXPECT_FALSE(view.deliveries[0].fromServer);
    EXPECT_EQ(view.deliveries[1].wholeLimit, 250);
    EXPECT_TRUE(view.deliveries[1].loaded);
    EXPECT_TRUE(view.deliveries[1].fromServer);

    // Fresh now: one local delivery, no server call.
    view.deliveries.clear();
    awaitTask(presenter.refreshAuto(march, book()));
    ASSERT_EQ(view.deliveries.size(), 1u);
    EXPECT_EQ(view.deliveries[0].wholeLimit, 250);
    EXPECT_TRUE(view.deliveries[0].loaded);
    // Still the one call made by the first refresh.
    EXPECT_EQ(budgets->listCalls(), 1);

    // A refused forced load: no set, both flags set, the time untouched.
    view.deliveries.clear();
    // refreshByUser goes to the server even though the period is fresh, so the refusal is met
    // here.
    peer->failNext("/budget/list", ApiFault::EmptyMessage);
    awaitTask(presenter.refreshByUser(march));
    ASSERT_EQ(view.deliveries.size(), 1u);
    EXPECT_FALSE(view.deliveries[0].wholeLimit);
    EXPECT_TRUE(view.deliveries[0].loaded);
    EXPECT_TRUE(view.deliveries[0].fromServer);
}

TEST_F(BudgetManagePresenterTest, OnlyTheLatestLoadReachesTheView)
{
    const DateFilter april = DateFilter::create(2024, 4);
    budgets->put(uid, 1, QStringLiteral("2024,3"), Json::array({ serverBudget(5, 250) }));
    budgets->put(uid, 1, QStringLiteral("2024,4"), Json::array({ serverBudget(6, 400, "2024,4") }));
    // March answers after April: the user has moved on by then.
    server.setFault("/budget/list", PeerFault::Delay, 1, 400);
    // Started but not awaited, so both loads are under way on the same presenter.
    auto slow = presenter.refreshByUser(march);
    // Gives March's request time to leave before April's, so that it is the one held back.
    pumpEvents(100);
    awaitTask(presenter.refreshByUser(april));
    // The overtaken load is awaited as well; a delivery it made late would then already be in the
    // list when it is counted.
    awaitTask(std::move(slow));

    ASSERT_EQ(view.deliveries.size(), 1u);
    EXPECT_EQ(view.deliveries[0].period, QStringLiteral("2024,4"));
    EXPECT_EQ(view.deliveries[0].wholeLimit, 400);
}

TEST_F(BudgetManagePresenterTest, SaveStoresTheAnswerInTheBookItStartedIn)
{
    BudgetSetV2 set(march);
    set.refresh(QList<UserBudget> { budgetOf(1, 1, std::nullopt, 800, march) });
    // The user switches books while the answer is on its way.
    server.setFault("/budget/submitv2", PeerFault::Delay, 1, 300);
    auto save = presenter.saveBudget(set, march);
    pumpEvents(100);
    // Book 2 becomes current while the save for book 1 is unfinished. Code that asked for the
    // current book only after the answer would write the rows under book 2.
    BookManager::instance().switchBook(book(2), false);
    awaitTask(std::move(save));

    ASSERT_EQ(view.saves.size(), 1u);
    ASSERT_TRUE(view.saves[0]);
    ASSERT_EQ(view.saves[0]->size(), 1);
    // Server and table must agree on book 1, and the last check shows that nothing went to book 2.
    EXPECT_EQ(budgets->stored(uid, 1, QStringLiteral("2024,3")).size(), 1u);
    EXPECT_EQ(rowsOf(QStringLiteral("user_budget"), QStringLiteral("bookid = ?"), { 1 }).size(), 1u);
    EXPECT_TRUE(rowsOf(QStringLiteral("user_budget"), QStringLiteral("bookid = ?"), { 2 }).empty());
}

TEST_F(BudgetManagePresenterTest, SaveOutcomes)
{
    store(march, { budgetOf(1, 1, std::nullopt, 100, march) });

    // Refused: nothing local changes.
    BudgetSetV2 set(march);
    set.refresh(QList<UserBudget> { budgetOf(1, 1, std::nullopt, 800, march) });
    peer->failNext("/budget/submitv2", ApiFault::EmptyMessage);
    awaitTask(presenter.saveBudget(set, march));
    ASSERT_EQ(view.saves.size(), 1u);
    EXPECT_FALSE(view.saves[0]);
    // Still the stored 100, not the 800 that was refused.
    EXPECT_EQ(rowsOf(QStringLiteral("user_budget")).front()["money"], 100);

    // Everything removed: the period is cleared, then one log entry is written.
    awaitTask(presenter.saveBudget(BudgetSetV2(march), march));
    ASSERT_EQ(view.saves.size(), 2u);
    ASSERT_TRUE(view.saves[1]);
    EXPECT_TRUE(view.saves[1]->isEmpty());
    EXPECT_TRUE(rowsOf(QStringLiteral("user_budget")).empty());
    // The log entry may be written after the save task has finished, so it is polled for up to two
    // seconds. The result is not checked here because the size check below fails if nothing came.
    pumpUntil([this] { return !clearLogs().empty(); }, 2000);
    const std::vector<Json> logs = clearLogs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["message"], "book=Book,date=2024,3");
}

TEST_F(BudgetManagePresenterTest, SaveIsStoredWhenThePageClosesFirst)
{
    store(march, { budgetOf(1, 1, std::nullopt, 100, march) });
    BudgetSetV2 set(march);
    set.refresh(QList<UserBudget> { budgetOf(1, 1, std::nullopt, 800, march) });
    // The counter's value before the save; only a rise matters, not the number itself.
    const int raised = homeBudgetRefreshProvider().value();
    server.setFault("/budget/submitv2", PeerFault::Delay, 1, 300);
    // Created on the heap so that the test can end its life in the middle of a save.
    auto *page = new BudgetManagePresenterImpl(&view);
    auto save = page->saveBudget(set, march);
    // The page may go only once the request has reached the server; deleted earlier, it would test
    // a save that was never sent.
    ASSERT_TRUE(pumpUntil([this] { return !server.requestsTo("/budget/submitv2").isEmpty(); }, 3000));
    delete page;
    // The task outlives its presenter and must still run to its end.
    awaitTask(std::move(save));

    // The view object still exists, but a deleted presenter must not report to it.
    EXPECT_TRUE(view.saves.empty());
    pumpUntil(
        [this] {
            return !rowsOf(QStringLiteral("user_budget"), QStringLiteral("money = ?"), { 800 }).empty();
        },
        3000);
    const std::vector<Json> rows = rowsOf(QStringLiteral("user_budget"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()["money"], 800);
    // The budget card reloads even though nobody saw the answer.
    EXPECT_GT(homeBudgetRefreshProvider().value(), raised);
}

TEST_F(BudgetManagePresenterTest, AcceptedSaveThatCannotBeStoredIsAFailureAndSyncs)
{
    store(march, { budgetOf(1, 1, std::nullopt, 100, march) });
    // The server accepts the budget while the local write fails, which leaves the two sides
    // different.
    failWritesOn(QStringLiteral("user_budget"));
    QStringList shown;
    // The sink refers to the local list, so it is taken out again right after the save, before the
    // list goes out of scope.
    setToastSink([&shown](const ToastRequest &r) { shown << r.text; });
    BudgetSetV2 set(march);
    set.refresh(QList<UserBudget> { budgetOf(1, 1, std::nullopt, 800, march) });
    awaitTask(presenter.saveBudget(set, march));
    setToastSink({});

    ASSERT_EQ(view.saves.size(), 1u);
    EXPECT_FALSE(view.saves[0]);
    // The server holds the new budget although the view was told of a failure; the forced sync
    // checked below is what follows from that difference.
    EXPECT_EQ(budgets->stored(uid, 1, QStringLiteral("2024,3")).size(), 1u);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 3000));
}

} // namespace
