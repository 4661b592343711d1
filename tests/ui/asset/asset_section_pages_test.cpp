// The ordering, group, hidden-account and debt-list pages driven offscreen
// over a scratch database and the API stand-in.
#include "ui/asset/debtloan/debt_loan_home_page.h"
#include "ui/asset/group/asset_group_page.h"
#include "ui/asset/order/asset_sort_page.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/asset/preview/asset_list_view.h"
#include "ui/asset/preview/hide_asset_page.h"

#include "asset_page_fixture.h"
#include "core/asset/asset_fixture.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "support/presenter_fixture.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AssetSectionPagesTest : public AssetPageFixture {
protected:
    // The defaults give an ungrouped account with status 0. The argument order is id, type, sort,
    // so two neighbouring ints can be swapped without a compile error.
    Asset make(qint64 id, int type, int sort, const char *group = "", int status = 0, int stype = 0)
    {
        return asset_fixture::placed(uid, id, type, sort, group, status, stype);
    }
    // A failed ASSERT inside this helper returns from the helper alone: the failure is recorded,
    // but the calling test runs on. Putting an id that is already stored replaces its row.
    void put(const Asset &a) { ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a))); }
    // Reads the stored row rather than the page's copy, which is how a test tells a saved order
    // from one merely shown. The id must exist, as the result is dereferenced unchecked.
    int sortOf(qint64 id) { return awaitTask(AssetDao().findById(QVariant(id)))->sort; }
    // Pumps events for up to 4 seconds, then asks p once more and returns that answer. p therefore
    // runs several times and must give the same answer however often it is asked.
    template<typename P> bool waitFor(P p)
    {
        pumpUntil(p, 4000);
        return p();
    }
};

// Accounts 1, 2 and 3 form the ungrouped section under test. Account 4 sits in g1 and shows that
// neither the load nor the save reaches into another section.
TEST_F(AssetSectionPagesTest, OrderingMovesRowsAndSavesTheirPositions)
{
    put(make(1, Asset::typeCommon, 0));
    put(make(2, Asset::typeCommon, 1));
    put(make(3, Asset::typeCommon, 2));
    put(make(4, Asset::typeCommon, 0, "g1"));
    auto *page = new AssetSortPage({ Asset::typeCommon, -1, 0, QString() }, QString(), false, false);
    nav->pushPage(page, Routes::kAssetSort);
    awaitTask(page->loadFromDB());
    ASSERT_EQ(page->assets().size(), 3u) << "the grouped account is ordered in its group";
    auto *save = page->findChild<QWidget *>(QStringLiteral("asset_sort_save"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isVisibleTo(page)) << "nothing moved yet";

    // An upward move from row 0 must be a no-op and must not mark the page as changed, or the save
    // button would appear with nothing to save.
    page->_moveItem(0, -1);
    EXPECT_FALSE(page->isChanged()) << "the first row has nowhere to go up";
    page->listView()->setFocus();
    // Alt+Up acts on the current row, so focus and current index are set first. Row 2 moves up and
    // turns 1, 2, 3 into 1, 3, 2; the _moveItem call after it lifts row 1 and gives 3, 1, 2.
    page->listView()->setCurrentIndex(page->listView()->model()->index(2, 0));
    QTest::keyClick(page->listView(), Qt::Key_Up, Qt::AltModifier);
    page->_moveItem(1, -1);
    ASSERT_TRUE(page->isChanged());
    EXPECT_TRUE(save->isVisibleTo(page));
    QList<qint64> ids;
    for (const Asset &a : page->assets())
        ids << a.assetId;
    EXPECT_EQ(ids, (QList<qint64> { 3, 1, 2 }));

    // One reorder request is made to fail. The table must stay as it was, so account 3 keeps its
    // old sort of 2, while the page keeps the new order and its save button.
    peer->failNext("/asset/reorder", ApiFault::EmptyMessage);
    awaitTask(page->_saveOrders());
    EXPECT_TRUE(save->isVisibleTo(page)) << "a failed save can be tried again";
    EXPECT_EQ(sortOf(3), 2);

    // The fault was used up by the first try, so this one goes through and rewrites the sorts as
    // list positions: 3, 1, 2 become 0, 1, 2.
    awaitTask(page->_saveOrders());
    EXPECT_EQ(sortOf(3), 0);
    EXPECT_EQ(sortOf(1), 1);
    EXPECT_EQ(sortOf(2), 2);
    // Accounts 3 and 4 now both have sort 0. That is no clash, because a sort ranks an account
    // within its own section.
    EXPECT_EQ(sortOf(4), 0) << "another section keeps its sort";
}

TEST_F(AssetSectionPagesTest, ADraggedRowRisesOverTheOthersAndLandsWhereItIsDropped)
{
    for (int i = 1; i <= 4; ++i)
        put(make(i, Asset::typeCommon, i));
    auto *page = new AssetSortPage({ Asset::typeCommon, -1, 0, QString() }, QString(), false, false);
    nav->pushPage(page, Routes::kAssetSort);
    awaitTask(page->loadFromDB());
    // Lets the list lay itself out, as the row rectangles read below decide where the press and
    // moves land.
    pumpEvents(3);
    QWidget *vp = page->listView()->viewport();
    const QRect first = page->listView()->visualRect(page->listView()->model()->index(0, 0));
    const QRect third = page->listView()->visualRect(page->listView()->model()->index(2, 0));
    auto move = [vp](QPoint at) {
        // A move event names no button as its cause but reports the left one as held, which is
        // what makes it part of a drag. sendEvent delivers it before returning, so the checks
        // after a move need no pumping.
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, first.center());
    EXPECT_EQ(page->draggedRow(), -1) << "a press alone is no drag";
    // Twice the start distance is clearly past the threshold at which a press becomes a drag.
    move(first.center() + QPoint(0, 2 * QApplication::startDragDistance()));
    EXPECT_EQ(page->draggedRow(), 0);
    EXPECT_DOUBLE_EQ(page->dragElevation(), 8) << "raised at once in instant mode";
    // The drop target is a row index taken from the pointer position: the centre of the third row
    // gives 2. The list itself stays untouched until the release.
    move(third.center());
    EXPECT_EQ(page->dropTarget(), 2);
    EXPECT_FALSE(page->isChanged()) << "nothing lands before the drop";

    // The lifted row casts a shadow on the row under it.
    QImage shot(vp->size(), QImage::Format_ARGB32);
    vp->render(&shot);
    // A point 4 pixels below the third row, just outside the lifted card. The same point is
    // sampled again after the drop, so the two colours differ by the shadow and not by the place.
    const QPoint underCard(third.center().x(), third.bottom() + 4);
    const QColor shaded = shot.pixelColor(underCard);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_EQ(page->draggedRow(), -1);
    EXPECT_DOUBLE_EQ(page->dragElevation(), 0);
    QList<qint64> ids;
    for (const Asset &a : page->assets())
        ids << a.assetId;
    // Account 1 leaves row 0 and ends at index 2, so 2 and 3 each move up one place and 4 stays
    // last.
    EXPECT_EQ(ids, (QList<qint64> { 2, 3, 1, 4 }));
    EXPECT_TRUE(page->isChanged());
    QImage after(vp->size(), QImage::Format_ARGB32);
    vp->render(&after);
    EXPECT_LT(shaded.lightness(), after.pixelColor(underCard).lightness()) << "no shadow once dropped";

    // A drag back to its own place changes nothing.
    auto *again = new AssetSortPage({ Asset::typeCommon, -1, 0, QString() }, QString(), false, false);
    nav->pushPage(again, QStringLiteral("AssetSortPage2"));
    awaitTask(again->loadFromDB());
    pumpEvents(3);
    vp = again->listView()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, first.center());
    move(first.center() + QPoint(0, 20));
    move(first.center());
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, first.center());
    EXPECT_FALSE(again->isChanged());
}

TEST_F(AssetSectionPagesTest, GroupsAreMadeWithCheckedNamesAndFilledFromTheSheet)
{
    put(make(1, Asset::typeCommon, 0));
    put(make(2, Asset::typeCommon, 0, "g1"));
    // Serves as the server's memory: both handlers below hold it by reference, so a group added by
    // a submit shows up in the next list answer.
    Json groups = Json::array({ Json {
        { "groupid", "g1" }, { "name", "Daily" }, { "sort", 1 }, { "userid", uid.toStdString() } } });
    peer->addOperation("asset_group/list", [&groups](const PeerRequest &, const QString &) {
        return apiOk(Json { { "list", groups } });
    });
    // Answers any submit with the id g2, so no more than one of the names tried below may get
    // through, or two groups would share an id.
    peer->addOperation("asset_group/submit", [&groups, this](const PeerRequest &r, const QString &) {
        Json g { { "groupid", "g2" }, { "name", r.formField(QStringLiteral("name")).toStdString() },
            { "sort", 2 }, { "userid", uid.toStdString() } };
        groups.push_back(g);
        return apiOk(g);
    });
    auto *page = new AssetGroupPage(false);
    nav->pushPage(page, Routes::kAssetGroup);
    awaitTask(page->_onRefresh());
    ASSERT_EQ(page->presenter()->groups.size(), 1u);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("asset_group_tile_2")), nullptr);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("asset_group_plus_g1")), nullptr);

    // sent tells whether the name must reach the server. "Daily" is already taken and is stopped
    // on the client; "daily" passes, so the comparison of names is case-sensitive.
    struct Case {
        const char *name;
        bool sent;
    } cases[] = { { " ab ", false }, { "Daily", false }, { "daily", true } };
    for (const Case &c : cases) {
        // Clearing the log ties the request check to the current name alone.
        server.clearLog();
        awaitTask(page->_saveGroup(QString::fromLatin1(c.name), QString()));
        EXPECT_EQ(!server.requestsTo("/asset_group/submit").isEmpty(), c.sent) << c.name;
    }
    // One group came from the refresh and one from the accepted name; the two refused names added
    // nothing.
    EXPECT_EQ(page->presenter()->groups.size(), 2u);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("asset_group_card_g2")), nullptr);

    // The sheet: tick the ungrouped account, untick the member.
    QList<qint64> added;
    // Both lists are declared before the sheet because its callback writes to them by reference.
    QList<qint64> removed;
    AssetSelectDialog sheet(
        page->presenter()->assets, QStringLiteral("g1"), [&](QList<qint64> a, QList<qint64> r) {
            added = a;
            removed = r;
        });
    sheet.show();
    auto *list = sheet.findChild<QListView *>(QStringLiteral("asset_select_list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 1) << "ungrouped tab";
    QTest::mouseClick(sheet.findChild<QWidget *>(QStringLiteral("asset_select_tab_1")), Qt::LeftButton);
    EXPECT_EQ(list->model()->rowCount(), 2);
    // toggle takes account ids, not rows. Account 1 starts outside g1 and account 2 inside it, so
    // confirm reports 1 as added and 2 as removed: the callback gets the differences, not the full
    // membership.
    sheet.toggle(1);
    sheet.toggle(2);
    sheet.confirm();
    EXPECT_EQ(added, QList<qint64> { 1 });
    EXPECT_EQ(removed, QList<qint64> { 2 });
}

TEST_F(AssetSectionPagesTest, AHiddenAccountShownAgainLeavesThePageAndComesBackWhenTheServerRefuses)
{
    put(make(1, Asset::typeCommon, 0, "", Asset::statusHidden));
    put(make(2, Asset::typeCommon, 1, "", Asset::statusHidden));
    put(make(3, Asset::typeCommon, 0));
    // A fresh local copy: the page reads only the table.
    recordExpire(HideAssetListPresenter::refreshTimeKey());
    auto *page = new HideAssetListPage(false);
    nav->pushPage(page, Routes::kHideAssetList);
    awaitTask(page->_doRefresh(false));
    const auto rowOf
        = [&](qint64 id) { return page->model()->rowOf(QStringLiteral("asset_item_%1").arg(id)); };
    // rowOf gives -1 for an account that is not listed. These two asserts also guard the rowAt
    // calls below, which need a real row.
    ASSERT_NE(rowOf(1), -1);
    ASSERT_NE(rowOf(2), -1);
    EXPECT_EQ(rowOf(3), -1) << "shown accounts are not listed";
    // Every row here is hidden: none says so.
    for (const qint64 id : { 1, 2 })
        for (const AssetListLabel &label : page->model()->rowAt(rowOf(id)).labels)
            EXPECT_NE(label.kind, AssetListLabel::Kind::Hidden) << id;
    AssetListModel elsewhere;
    EXPECT_TRUE(elsewhere.showHideLabel()) << "the account list keeps the label";

    // The order of the cases matters. The request log is not cleared between them, so the refused
    // case waits for one request in total and the second for two.
    struct Case {
        const char *what;
        qint64 id;
        bool fails;
        int statusAfter;
    } cases[] = { { "refused: back on the page", 1, true, Asset::statusHidden },
        { "shown again", 2, false, Asset::statusNormal } };
    for (const Case &c : cases) {
        if (c.fails)
            peer->failNext("/asset/visible", ApiFault::EmptyMessage);
        // The row is looked up by id at the moment of use, since rows shift as accounts leave and
        // return. On an account that is already hidden, the Hide action shows it again.
        page->runAction(rowOf(c.id), AssetSlideAction::Hide);
        const auto status = [&] { return awaitTask(AssetDao().findById(QVariant(c.id)))->status; };
        // A refused change ends in the state it began in, hidden and listed, so the check below
        // would hold even if nothing had been sent. Waiting for the request first rules that out.
        EXPECT_TRUE(waitFor([&] { return server.requestsTo("/asset/visible").size() >= (c.fails ? 1 : 2); }))
            << c.what;
        EXPECT_TRUE(waitFor([&] { return status() == c.statusAfter && (rowOf(c.id) != -1) == c.fails; }))
            << c.what;
    }
}

TEST_F(AssetSectionPagesTest, TheDebtListShowsItsHeaderAndReloadsOnlyForItsSubtype)
{
    Asset counted = make(5, Asset::typeDebtLoan, 0, "", 0, Asset::stypeDebt);
    // Debts are stored as negative amounts, and the summary turns them positive: 300 left of 1000
    // means 700 repaid, hence the 70.00% on the ring. The second debt has incount 0, so its 50
    // stays out of the sums.
    counted.money = -300;
    counted.loanInfo = LoanInfo();
    counted.loanInfo->money = -1000;
    Asset notCounted = make(6, Asset::typeDebtLoan, 1, "", 0, Asset::stypeDebt);
    notCounted.money = -50;
    notCounted.incount = 0;
    put(counted);
    put(notCounted);
    // Status 1 puts this debt in the finished list, so the page opened for status 0 must not show
    // it.
    put(make(7, Asset::typeDebtLoan, 0, "", 1, Asset::stypeDebt));
    recordExpire(DebtLoanHomePresenterImpl::refreshKey(Asset::stypeDebt, 0));
    auto *page = new DebtLoanHomePage(Asset::stypeDebt, 0, false);
    nav->pushPage(page, Routes::kDebtLoanHome);
    awaitTask(page->_doRefresh(false));
    ASSERT_EQ(page->model()->rowCount(), 3) << "the header and the two open debts";
    const DebtLoanSummary s = DebtLoanSummary::of(page->stat(), true);
    EXPECT_DOUBLE_EQ(s.left, 300) << "the uncounted debt is left out of the sums";
    EXPECT_DOUBLE_EQ(s.total, 1000);
    EXPECT_EQ(s.count, 2) << "but counted among the items";
    EXPECT_EQ(debtLoanRingText(s.ratio()), QStringLiteral("70.00%"));

    eventBus().sendEventWithData(QStringLiteral("asset.refresh_debt_local"), int(Asset::stypeLoan));
    pumpEvents(20);
    // Writing straight to the table does not tell the page. Debt 8 stays unseen, and the count
    // stays at 3, until an event for the page's own subtype arrives.
    put(make(8, Asset::typeDebtLoan, 2, "", 0, Asset::stypeDebt));
    pumpEvents(20);
    EXPECT_EQ(page->model()->rowCount(), 3) << "another subtype's event";
    eventBus().sendEventWithData(QStringLiteral("asset.refresh_debt_local"), int(Asset::stypeDebt));
    // The header and debts 5, 6 and 8 make four rows.
    EXPECT_TRUE(waitFor([&] { return page->model()->rowCount() == 4; }));
    EXPECT_TRUE(server.requestsTo("/asset/listloan").isEmpty()) << "a fresh local list";
}

// The share is (total - left) / total, so 250 left of 1000 gives 75.00%. It is held at zero when
// more is left than the total, as with 500 of 300, and a total of 0 gives 0.00% instead of a
// division by zero.
TEST(DebtLoanRing, RepaidShareAndItsText)
{
    struct Case {
        double left, total;
        const char *text;
    } cases[] = { { 0, 0, "0.00%" }, { 500, 300, "0.00%" }, { 0, 300, "100.00%" }, { 250, 1000, "75.00%" } };
    for (const Case &c : cases) {
        DebtLoanSummary s;
        s.left = c.left;
        s.total = c.total;
        EXPECT_EQ(debtLoanRingText(s.ratio()), QString::fromLatin1(c.text)) << c.left << " of " << c.total;
    }
}

} // namespace
