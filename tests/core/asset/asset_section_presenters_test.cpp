// Ordering, groups, debt lists and finishing, against the stand-in server
// and a scratch database.
#include "asset_fixture.h"
#include "core/asset/asset_group_presenter.h"
#include "core/asset/asset_sort_presenter.h"
#include "core/debt/debt_finish_presenter.h"
#include "core/debt/debt_loan_home_presenter.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "support/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {

class AssetSectionTest : public PresenterFixture {
protected:
    Asset make(qint64 id, int type, int sort, const char *group = "", int status = 0, int stype = 0)
    {
        return asset_fixture::placed(uid, id, type, sort, group, status, stype);
    }
    // The assertion leaves only this helper, so a test goes on even when a row could not be
    // stored.
    void put(const Asset &a) { ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a))); }
    // Keeps the list's order, so comparing ids also checks the sorting.
    QList<qint64> idsOf(const std::vector<Asset> &list)
    {
        QList<qint64> ids;
        for (const Asset &a : list)
            ids << a.assetId;
        return ids;
    }
};

TEST_F(AssetSectionTest, ASectionListsItsOwnAccountsAndASaveRenumbersOnlyThem)
{
    // Ids and sort values run in opposite directions for accounts 1 and 2, and again for 6 and 7,
    // so a list ordered by id would not pass.
    put(make(1, Asset::typeCommon, 2));
    put(make(2, Asset::typeCommon, 1));
    put(make(3, Asset::typeCommon, 0, "g1"));
    put(make(4, Asset::typeCredit, 5, "g1"));
    put(make(5, Asset::typeCommon, 0, "", Asset::statusHidden));
    put(make(6, Asset::typeDebtLoan, 3, "", 0, Asset::stypeDebt));
    put(make(7, Asset::typeDebtLoan, 1, "", 0, Asset::stypeLoan));
    struct Case {
        const char *what;
        // The fields are the type, the subtype with -1 for either, a state where 0 is shown and 2
        // is hidden, and the group id. With a group id the type no longer counts: "g1" lists the
        // credit account 4 beside account 3.
        AssetSortPresenter::Section section;
        QList<qint64> listed;
    } cases[] = {
        { "ungrouped cash accounts by sort; the grouped one is left out",
            { Asset::typeCommon, -1, 0, QString() }, { 2, 1 } },
        { "a group of every type", { Asset::typeCommon, -1, 0, QStringLiteral("g1") }, { 3, 4 } },
        { "hidden ones on their own", { Asset::typeCommon, -1, 2, QString() }, { 5 } },
        { "debts only", { Asset::typeDebtLoan, Asset::stypeDebt, 0, QString() }, { 6 } },
        { "any subtype", { Asset::typeDebtLoan, -1, 0, QString() }, { 7, 6 } },
    };
    for (const Case &c : cases) {
        AssetSortPresenter p(c.section);
        const auto rows = awaitTask(p.load());
        ASSERT_TRUE(rows) << c.what;
        EXPECT_EQ(idsOf(rows.value()), c.listed) << c.what;
    }

    // Stays invalid until an event arrives, which is how the failed save below proves it announced
    // nothing.
    QVariant debtEvent;
    auto listener = eventBus().addListener(
        QStringLiteral("asset.refresh_debt_local"), [&](const QVariant &v) { debtEvent = v; });
    AssetSortPresenter debts({ Asset::typeDebtLoan, -1, 0, QString() });
    std::vector<Asset> order = awaitTask(debts.load()).value();
    // Loaded as 7, 6 (sorts 1 and 3), saved as 6, 7.
    std::reverse(order.begin(), order.end());

    peer->failNext("/asset/reorder", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(debts.save(order)));
    EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(6))))->sort, 3)
        << "nothing written after a failure";
    EXPECT_FALSE(debtEvent.isValid());

    server.clearLog();
    EXPECT_TRUE(awaitTask(debts.save(order)));
    // The new order goes out as one JSON array of ids. value(0) gives an empty request if none was
    // sent, so a missing call fails the comparison and does not index past the end.
    EXPECT_EQ(
        server.requestsTo("/asset/reorder").value(0).formField(QStringLiteral("v")), QStringLiteral("[6,7]"));
    // Places are numbered from 0 within the section: 6 gets 0 and 7 gets 1, while account 1 keeps
    // its 2.
    EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(6))))->sort, 0);
    EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(7))))->sort, 1);
    EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(1))))->sort, 2) << "other sections keep theirs";
    // The event carries -1, the same value the section has as its subtype.
    EXPECT_EQ(debtEvent.toInt(), -1);
    eventBus().removeListener(QStringLiteral("asset.refresh_debt_local"), listener);
}

TEST(AssetSortMoves, MovesStayInsideTheList)
{
    // Arguments are the index, the step and the list length. 0 - 1 falls before the start and 2 +
    // 1 reaches the length 3, so neither has a target; 1 + 1 = 2 is the last valid place.
    EXPECT_EQ(AssetSortPresenter::moveTarget(0, -1, 3), std::nullopt);
    EXPECT_EQ(AssetSortPresenter::moveTarget(2, 1, 3), std::nullopt);
    EXPECT_EQ(AssetSortPresenter::moveTarget(1, 1, 3), 2);
    EXPECT_EQ(AssetSortPresenter::moveTarget(0, 1, 1), std::nullopt);
}

TEST(AssetGroupNames, TrimmedLengthAndExactNamesDecide)
{
    AssetGroup cash;
    cash.id = QStringLiteral("g1");
    cash.name = QStringLiteral("Cash");
    AssetGroup cards;
    cards.id = QStringLiteral("g2");
    cards.name = QStringLiteral("Cards");
    const std::vector<AssetGroup> groups { cash, cards };
    using C = AssetGroupPresenter::NameCheck;
    // Length is counted after trimming, so "  ab  " has two characters and is too short. Three and
    // 32 characters pass, 33 does not. Names are compared with case, so "cash" may stand beside
    // "Cash".
    struct Case {
        QString name;
        // The id of the group being renamed, empty for a new one. A group may keep its own name,
        // but not take that of another.
        QString editing;
        C want;
    } cases[] = {
        { QStringLiteral("abc"), QString(), C::ok },
        { QStringLiteral("  ab  "), QString(), C::tooShort },
        { QString(32, u'x'), QString(), C::ok },
        { QString(33, u'x'), QString(), C::tooLong },
        { QStringLiteral("cash"), QString(), C::ok },
        { QStringLiteral("Cash"), QString(), C::exists },
        { QStringLiteral("Cash"), QStringLiteral("g1"), C::ok },
        { QStringLiteral("Cards"), QStringLiteral("g1"), C::exists },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AssetGroupPresenter::checkName(c.name, groups, c.editing), c.want) << c.name.toStdString();
}

TEST(AssetGroupSelect, TicksGiveTheAddAndRemoveLists)
{
    const auto acc = [](qint64 id, const char *group, int status = 0) {
        Asset a(QStringLiteral("u1"));
        a.assetId = id;
        a.status = status;
        if (*group)
            a.groupId = QString::fromLatin1(group);
        return a;
    };
    // Edits the members of "g1": account 1 is in it, 2 is in no group, 3 belongs to another group,
    // and 4 is a hidden member.
    AssetSelectState s({ acc(1, "g1"), acc(2, ""), acc(3, "g2"), acc(4, "g1", Asset::statusHidden) }, "g1");
    ASSERT_EQ(s.shown().size(), 1u) << "ungrouped tab";
    s.tabIndex = 1;
    EXPECT_EQ(s.shown().size(), 3u) << "all shown accounts; the hidden member is never listed";
    // The hidden member stays ticked although no tab lists it, otherwise saving would remove it
    // from the group unnoticed.
    EXPECT_TRUE(s.isSelected(4));
    EXPECT_EQ(s.result(), std::make_pair(QList<qint64> {}, QList<qint64> {})) << "no change";
    // Two toggles cancel out, so 1 and 2 end as they began and only 3 is added. The result
    // compares the final ticks with the starting members; it is not a record of clicks.
    s.toggle(1);
    s.toggle(1);
    s.toggle(3);
    s.toggle(2);
    s.toggle(2);
    EXPECT_EQ(s.result(), std::make_pair(QList<qint64> { 3 }, QList<qint64> {}));
    // A third toggle leaves account 1 unticked, which puts it in the remove list.
    s.toggle(1);
    EXPECT_EQ(s.result(), std::make_pair(QList<qint64> { 3 }, QList<qint64> { 1 }));
}

TEST_F(AssetSectionTest, DeletingAGroupClearsItsAccountsHereEvenWhenTheReloadFails)
{
    put(make(1, Asset::typeCommon, 0, "g1"));
    int groupEvents = 0;
    int localEvents = 0;
    auto l1 = eventBus().addListener(
        QStringLiteral("asset.group_changed"), [&](const QVariant &) { ++groupEvents; });
    auto l2 = eventBus().addListener(
        QStringLiteral("asset.refresh_local"), [&](const QVariant &) { ++localEvents; });
    AssetGroupPresenter p;
    // The deletion itself succeeds and only the two reloads after it fail, so the cleared group id
    // cannot have come from fresh server rows.
    peer->failNext("/asset_group/list", ApiFault::EmptyMessage);
    peer->failNext("/asset/list", ApiFault::EmptyMessage);
    EXPECT_TRUE(awaitTask(p.deleteGroup(QStringLiteral("g1"))));
    // Accepts a missing group id as well as an empty one.
    EXPECT_FALSE(awaitTask(AssetDao().findById(QVariant(qint64(1))))->groupId.value_or(QString()).size());
    EXPECT_EQ(groupEvents, 1);
    EXPECT_EQ(localEvents, 1);

    server.clearLog();
    // With nothing to add and nothing to remove, the call succeeds without a request.
    EXPECT_TRUE(awaitTask(p.changeMembers(QStringLiteral("g1"), {}, {})));
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing to change, nothing sent";
    eventBus().removeListener(QStringLiteral("asset.group_changed"), l1);
    eventBus().removeListener(QStringLiteral("asset.refresh_local"), l2);
}

// The group page closes while the server's answer is on its way: a new
// group is stored and a deleted one leaves its accounts all the same.
TEST_F(AssetSectionTest, GroupWritesAreStoredWhenTheGroupPageClosesFirst)
{
    put(make(1, Asset::typeCommon, 0, "g1"));
    const std::string user = uid.toStdString();
    // The answer repeats the name exactly as it was sent. The page passes " Trips ", so a stored
    // "Trips" shows that the blanks were trimmed on this side.
    peer->addOperation("asset_group/submit", [user](const PeerRequest &r, const QString &) {
        return apiOk(
            Json { { "groupid", "g2" }, { "name", r.formField(QStringLiteral("name")).toStdString() },
                { "sort", 2 }, { "userid", user } });
    });
    int groupEvents = 0;
    auto listener = eventBus().addListener(
        QStringLiteral("asset.group_changed"), [&](const QVariant &) { ++groupEvents; });
    struct Case {
        const char *what;
        const char *path;
        bool create;
    } cases[] = {
        { "a new group", "/asset_group/submit", true },
        { "a deleted group", "/asset_group/delete", false },
    };
    for (const Case &c : cases) {
        groupEvents = 0;
        // The delay keeps the answer back long enough for the page to be deleted first.
        server.setFault(c.path, PeerFault::Delay, 1, 300);
        auto *page = new AssetGroupPresenter;
        auto write = c.create ? page->saveGroup(QStringLiteral(" Trips "), QString())
                              : page->deleteGroup(QStringLiteral("g1"));
        // Waits for the request to arrive; deleting the page sooner could stop the write before it
        // was sent.
        ASSERT_TRUE(pumpUntil([&] { return !server.requestsTo(c.path).isEmpty(); }, 3000)) << c.what;
        delete page;
        // The result is a failure because the page is gone, yet the checks below find the change
        // stored and announced once.
        EXPECT_FALSE(awaitTask(std::move(write))) << c.what << ": nobody is left to be told";
        EXPECT_EQ(groupEvents, 1) << c.what;
        if (c.create) {
            // Looks in the table itself, since the presenter that wrote the row no longer exists.
            const std::vector<Json> rows
                = rowsOf(QStringLiteral("asset_group"), QStringLiteral("id = ?"), { "g2" });
            ASSERT_EQ(rows.size(), 1u) << c.what;
            EXPECT_EQ(rows[0]["name"], "Trips") << c.what;
        } else {
            EXPECT_TRUE(
                awaitTask(AssetDao().findById(QVariant(qint64(1))))->groupId.value_or(QString()).isEmpty())
                << c.what;
        }
    }
    eventBus().removeListener(QStringLiteral("asset.group_changed"), listener);
}

TEST_F(AssetSectionTest, TheDebtListAsksTheServerWhenEmptyStaleOrForced)
{
    // The local row is 6 and the server serves only 8, so the ids tell where a shown list came
    // from.
    put(make(6, Asset::typeDebtLoan, 0, "", 0, Asset::stypeDebt));
    Json served = make(8, Asset::typeDebtLoan, 0, "", 0, Asset::stypeDebt).toJson();
    peer->addOperation("asset/listloan", [served](const PeerRequest &, const QString &) {
        return apiOk(Json { { "list", Json::array({ served }) } });
    });
    DebtLoanHomePresenterImpl p(Asset::stypeDebt, 0);
    std::vector<QList<qint64>> shown;
    p.updateList = [&](std::vector<Asset> list, auto) { shown.push_back(idsOf(list)); };
    // The request log is never cleared in this test, so the count runs on: 1 after the first load,
    // 2 once the rows are stale, 3 when forced.
    const auto calls = [&] { return server.requestsTo("/asset/listloan").size(); };

    awaitTask(p.loadList(false));
    EXPECT_EQ(calls(), 1) << "never fetched yet";
    // The time of the last fetch has to be stored before the next load, which relies on it to
    // treat the local rows as fresh.
    pumpUntil([&] { return KV::getUserInt(DebtLoanHomePresenterImpl::refreshKey(51, 0)).has_value(); });
    ASSERT_EQ(shown.size(), 2u);
    // One load shows two lists: the local rows at once, then those from the server. Account 6 is
    // missing from the answer and so from the second list.
    EXPECT_EQ(shown[0], QList<qint64> { 6 });
    EXPECT_EQ(shown[1], QList<qint64> { 8 });

    shown.clear();
    awaitTask(p.loadList(false));
    EXPECT_EQ(calls(), 1) << "fresh local rows";
    // Probes the limit from both sides: at exactly kRefreshMs the rows still count as fresh, one
    // millisecond more makes them stale.
    advanceMs(DebtLoanHomePresenterImpl::kRefreshMs);
    awaitTask(p.loadList(false));
    EXPECT_EQ(calls(), 1) << "exactly two hours is not yet stale";
    advanceMs(1);
    awaitTask(p.loadList(false));
    EXPECT_EQ(calls(), 2);
    // Forced straight after a fetch, when the rows are certainly fresh, so only the flag can cause
    // this call.
    awaitTask(p.loadList(true));
    EXPECT_EQ(calls(), 3);
}

TEST_F(AssetSectionTest, FinishingAndReopeningChangeTheAccountOnlyAfterTheServerAccepted)
{
    Asset debt = make(6, Asset::typeDebtLoan, 0, "", 0, Asset::stypeDebt);
    put(debt);
    DebtFinishPresenter p;
    // A fixed instant, so the stored finish time can be compared to the second.
    const QDateTime day = QDateTime::fromSecsSinceEpoch(1700000000);
    peer->failNext("/asset/finish", ApiFault::EmptyMessage);
    EXPECT_FALSE(awaitTask(p.doFinish(debt, day)));
    // The flag is cleared after a failure too, so it does not stay set for the next attempt, which
    // succeeds below.
    EXPECT_FALSE(p.finishing);
    EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(6))))->status, 0);

    server.clearLog();
    const auto finished = awaitTask(p.doFinish(debt, day));
    ASSERT_TRUE(finished);
    // The server gets a calendar day, while the row keeps the full time in seconds. The expected
    // day is worked out from the same value because it depends on the local time zone.
    EXPECT_EQ(server.requestsTo("/asset/finish").value(0).formField(QStringLiteral("v")),
        day.date().toString(Qt::ISODate));
    auto stored = awaitTask(AssetDao().findById(QVariant(qint64(6))));
    EXPECT_EQ(stored->status, Asset::statusFinished);
    EXPECT_EQ(stored->extra->ftime, 1700000000);

    server.clearLog();
    // Without a day the same call reopens the account: the form field is empty and the status
    // returns to 0.
    ASSERT_TRUE(awaitTask(p.doFinish(*stored, std::nullopt)));
    EXPECT_TRUE(server.requestsTo("/asset/finish").value(0).formField(QStringLiteral("v")).isEmpty());
    stored = awaitTask(AssetDao().findById(QVariant(qint64(6))));
    EXPECT_EQ(stored->status, 0);
    EXPECT_EQ(stored->extra->ftime, 1700000000) << "the old finish time stays";
}

// The page's copy of the account is taken when it opens; a repayment stored
// meanwhile must survive the finish and the ordering, and both are stored
// when the page closes before the server answers.
TEST_F(AssetSectionTest, FinishAndOrderKeepChangesMadeMeanwhileAndOutliveThePage)
{
    // This is the page's copy, with 1000 owed and nothing repaid; it is passed on unchanged to
    // both presenters below.
    Asset held = make(6, Asset::typeDebtLoan, 3, "", 0, Asset::stypeDebt);
    held.money = -1000;
    held.loanInfo = LoanInfo();
    held.loanInfo->money = -1000;
    put(held);
    put(make(7, Asset::typeDebtLoan, 1, "", 0, Asset::stypeDebt));
    // A repayment elsewhere after the page read the account.
    Asset repaid = held;
    // Repaying 400 of 1000 leaves -600. The row now differs from the held copy in the balance and
    // in the total repaid.
    repaid.money = -600;
    repaid.loanInfo->totalpay = 400;
    put(repaid);

    int debtEvents = 0;
    auto listener = eventBus().addListener(
        QStringLiteral("asset.refresh_debt_local"), [&](const QVariant &) { ++debtEvents; });

    server.setFault("/asset/finish", PeerFault::Delay, 1, 300);
    auto *page = new DebtFinishPresenter;
    auto finish = page->doFinish(held, QDateTime::fromSecsSinceEpoch(1700000000));
    // The request must be on its way before the page is deleted, so that only the answer finds the
    // page gone.
    ASSERT_TRUE(pumpUntil([this] { return !server.requestsTo("/asset/finish").isEmpty(); }, 3000));
    delete page;
    awaitTask(std::move(finish));
    auto stored = awaitTask(AssetDao().findById(QVariant(qint64(6))));
    EXPECT_EQ(stored->status, Asset::statusFinished);
    EXPECT_EQ(stored->extra->ftime, 1700000000);
    // Had the finish written the held copy, this would be -1000 again and the repayment lost.
    EXPECT_DOUBLE_EQ(stored->money, -600);
    EXPECT_DOUBLE_EQ(stored->loanInfo->totalpay.value_or(0), 400);
    EXPECT_EQ(debtEvents, 1);

    AssetSortPresenter::Section debts { Asset::typeDebtLoan, Asset::stypeDebt, 0, QString() };
    server.setFault("/asset/reorder", PeerFault::Delay, 1, 300);
    auto *sorter = new AssetSortPresenter(debts);
    // The held copy still has the old balance, the old status and sort 3. Only its position in
    // this list may reach the row: 6 becomes 0 and 7 becomes 1.
    auto save = sorter->save({ held, make(7, Asset::typeDebtLoan, 1, "", 0, Asset::stypeDebt) });
    ASSERT_TRUE(pumpUntil([this] { return !server.requestsTo("/asset/reorder").isEmpty(); }, 3000));
    delete sorter;
    awaitTask(std::move(save));
    stored = awaitTask(AssetDao().findById(QVariant(qint64(6))));
    EXPECT_EQ(stored->sort, 0);
    EXPECT_EQ(stored->status, Asset::statusFinished) << "the order writes only the order";
    EXPECT_DOUBLE_EQ(stored->money, -600);
    EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(7))))->sort, 1);
    // One event for the finish and one for the new order, both sent after their page was gone.
    EXPECT_EQ(debtEvents, 2);
    eventBus().removeListener(QStringLiteral("asset.refresh_debt_local"), listener);
}

TEST_F(AssetSectionTest, AnAcceptedFinishThatCannotBeStoredFailsAndSyncs)
{
    const Asset debt = make(6, Asset::typeDebtLoan, 0, "", 0, Asset::stypeDebt);
    put(debt);
    // Set after the row is stored, since from here on writes to this table fail, including one
    // made by put().
    failWritesOn(QStringLiteral("user_asset"));
    DebtFinishPresenter p;
    const auto done = awaitTask(p.doFinish(debt, QDateTime::fromSecsSinceEpoch(1700000000)));
    ASSERT_FALSE(done);
    // The failure names the table, which sets it apart from a refusal by the server; the request
    // did go out, once.
    EXPECT_EQ(done.failure().kind, Failure::Kind::Table);
    EXPECT_FALSE(p.finishing);
    EXPECT_EQ(server.requestsTo("/asset/finish").size(), 1);
    // The server now has the account finished and the local row does not, so a sync is forced to
    // bring the two together.
    EXPECT_TRUE(pumpUntil([this] { return syncForced(); }, 3000));
}

} // namespace
