/*
 * Drives the page of unsent bills as a user would: rows are written through the DAO, the page is
 * opened by its route in a hosted navigator, and its model is read back. What happens next differs
 * by test: a sync announced by hand, a real push to a test peer, or a click on a folded row.
 * Database work and page loads finish asynchronously, so the steps wait on a condition before they
 * check anything.
 */
#include "core/eventbus/event_bus.h"
#include "core/routes/route_names.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/startup/service_wiring.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "peer/sync_peer.h"
#include "support/presenter_fixture.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/nav_host.h"
#include "ui/settings/unsync_bill_list_page.h"

#include <QLabel>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class UnSyncBillListPageTest : public NavHost<PresenterFixture> {
protected:
    // Set in the constructor because gtest runs it before SetUp(), so the size is already there
    // when the base class sets up.
    UnSyncBillListPageTest() { hostSize = QSize(480, 800); }
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        // Bill rows name their kind through the record texts, as in the app.
        ServiceWiring::install();
    }

    // Writes one bill and replaces any row with the same id, which is how a test later turns a
    // changed bill into a synced one. The time grows with the id, so a higher id is a newer bill.
    void put(qint64 id, int status, const QString &user, qint64 packId = -1)
    {
        Bill b;
        b.id = id;
        b.userid = user;
        b.bookId = 1;
        b.type = Bill::Spend;
        b.money = double(id);
        b.time = 1700000000 + id;
        b.status = status;
        // Records of a pack drop the id from their time, so all of them share the same second.
        if (packId > 0) {
            b.type = Bill::BaoxiaoRecord;
            b.packId = packId;
            b.time = 1700000000;
        }
        awaitTask(BillDao().insertOrReplace(b));
    }
    // Returns null when the route never reaches the top or the page never finishes loading, so
    // callers must assert the result before using it.
    UnSyncBillListPage *open()
    {
        NamedRoutes::push(Routes::kUnSyncBillList, {}, home);
        if (!waitFor([&] { return topName() == Routes::kUnSyncBillList; }))
            return nullptr;
        auto *page = qobject_cast<UnSyncBillListPage *>(nav->top()->content());
        return page && waitFor([&] { return page->loaded(); }) ? page : nullptr;
    }
    static QList<qint64> ids(const UnSyncBillListPage *page)
    {
        QList<qint64> out;
        for (const Bill &b : page->model()->list().bills())
            out << b.id;
        return out;
    }
};

TEST_F(UnSyncBillListPageTest, ListsWhatIsLeftToPushAndEmptiesAfterASync)
{
    put(1, Bill::StatusChanged, uid);
    put(2, Bill::StatusDeleted, uid);
    put(3, Bill::StatusSynced, uid);
    put(4, Bill::StatusChanged, QString());
    put(5, Bill::StatusChanged, QStringLiteral("someone else"));
    UnSyncBillListPage *page = open();
    ASSERT_TRUE(page);
    // Newest first, by times ending in 4, 2 and 1. A deleted bill still has to be pushed and a
    // bill without a user counts too, while synced bill 3 and the other user's bill 5 stay out.
    EXPECT_EQ(ids(page), (QList<qint64> { 4, 2, 1 }));
    EXPECT_EQ(page->title(), S::title_un_sync_bills() + QStringLiteral("(3)"));
    if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty()) {
        pumpEvents(20);
        host->grab().save(dir + QStringLiteral("/unsync_bills.png"));
    }

    // The pushes went through: the announced sync reloads the list.
    for (const qint64 id : { 1, 2, 4 })
        put(id, Bill::StatusSynced, uid);
    eventBus().sendEvent(QStringLiteral("bill.on_sync_success"), 3);
    // Bill 5 is still marked as changed at this point, so an empty list also shows that the reload
    // keeps to the current user.
    ASSERT_TRUE(waitFor([&] { return ids(page).isEmpty(); }));
    EXPECT_EQ(page->title(), S::title_un_sync_bills());
    EXPECT_TRUE(find(QStringLiteral("unsync_bill_list"))->isHidden());
}

// The bar's button sends the listed changes now: the server takes them and
// the list empties itself.
TEST_F(UnSyncBillListPageTest, TheButtonPushesTheBillsNow)
{
    SyncPeer sync(server, *peer);
    put(1, Bill::StatusChanged, uid);
    put(2, Bill::StatusChanged, uid);
    UnSyncBillListPage *page = open();
    ASSERT_TRUE(page);
    // Without this check, the wait for an empty list below could pass on a page that never showed
    // the bills.
    ASSERT_EQ(ids(page).size(), 2);
    tap(find(QStringLiteral("unsync_push_button")));
    ASSERT_TRUE(waitFor([&] { return ids(page).isEmpty(); }));
    QList<qint64> pushed;
    for (const Json &b : sync.bills(uid))
        pushed << b["id"].get<qint64>();
    EXPECT_EQ(pushed, (QList<qint64> { 1, 2 }));
    // The list can empty before the run ends, and the syncer is a singleton that outlives the
    // test, so a run still going could reach into the next one.
    ASSERT_TRUE(waitFor([] { return !DataSyncerV2::instance().isRunning(); }));
}

// Unsent records of one pack fold into a row, which opens as the other
// bill lists open it.
TEST_F(UnSyncBillListPageTest, APackRowOpensThePackPageOrActsAsItsOneRecord)
{
    struct Case {
        int records;
        const char *route;
    } cases[] = { { 2, "BaoxiaoPackDetailPage" }, { 1, "BillPreviewSheetV2" } };
    qint64 next = 10;
    for (const Case &c : cases) {
        // Removes the previous case's records, leaving one pack for the row search to find.
        awaitTask(BillDao().deleteByBookId(1));
        for (int i = 0; i < c.records; ++i)
            put(++next, Bill::StatusChanged, uid, 90 + c.records);
        UnSyncBillListPage *page = open();
        ASSERT_TRUE(page);
        // Only records are stored, so a row of the pack type comes from the folding. A row may
        // carry no bill, hence the null check first.
        int row = -1;
        for (int i = 0; i < page->model()->rowCount() && row < 0; ++i)
            if (page->model()->rowAt(i).bill && page->model()->rowAt(i).bill->type == Bill::BaoxiaoPack)
                row = i;
        ASSERT_GE(row, 0) << c.records;
        const QModelIndex index = page->model()->index(row, 0);
        QTest::mouseClick(
            page->list()->viewport(), Qt::LeftButton, {}, page->list()->visualRect(index).center());
        ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String(c.route); })) << c.route;
        // Back to the root page, so that the next case opens its list on a clean stack.
        nav->popUntilNamed(QStringLiteral("/"));
        ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    }
}

} // namespace
