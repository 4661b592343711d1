/*
 * Tests the account list page through its model, its list view and the routes it opens: sliding a
 * row open, running its actions, pulling to refresh, and the cards and detail pages around the
 * list. The fixture puts the page in a navigator inside a 900 px window and fills it with account
 * 1 outside any group and account 2 in group g1. Gestures are sent to the list's viewport at
 * places computed from the model row, and results are read from the model, the recorded routes,
 * the database or the server log. Work that finishes later is pumped before it is checked.
 */
#include "ui/asset/detail/asset_detail_page.h"
#include "ui/asset/preview/asset_list_page.h"

#include "core/session/session_context.h"
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"
#include "ui/main/app_routes.h"

#include "asset/asset_stat.h"
#include "asset_list_fixture.h"
#include "core/eventbus/event_bus.h"
#include "core/home_page/home_switch_providers.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_balance_sheet_widget.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/common/lifecycle/page_lifecycle_observer.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"

#include "ui/base/animations.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QContextMenuEvent>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The account list inside a window with a navigator, over a fresh database
// and the API stand-in; the routes the row actions open record their
// arguments.
class AssetListActionsTest : public AssetListFixture {
protected:
    // The routes are recorded before the page exists, so that no action can reach them earlier.
    // The base fixture is set up first because account() and the event pumping come from it.
    void SetUp() override
    {
        AssetListFixture::SetUp();
        recordRoutes({ Routes::kAssetEdit, Routes::kAssetDeleteConfirmDialog, Routes::kAssetSort,
            Routes::kAssetDetail });
        host = std::make_unique<QWidget>();
        host->resize(900, 900);
        nav = new Navigator(host.get());
        nav->setGeometry(0, 0, 900, 900);
        page = new AssetListPage(false);
        nav->pushPage(page, Routes::kAssetList);
        host->show();
        AssetGroup savings;
        savings.id = QStringLiteral("g1");
        savings.name = QStringLiteral("Savings");
        Asset grouped = account(2);
        grouped.groupId = QStringLiteral("g1");
        // The list takes accounts, groups and currency rates; a null rate map means that no rates
        // are known.
        page->updateList({ { account(1), grouped }, { savings }, nullptr });
        pumpEvents(3);
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, and the events pumped in between
        // let the work it left behind finish. From here on page must not be used: it is a plain
        // pointer, while nav is a QPointer and becomes null by itself once its object is gone.
        host.reset();
        pumpEvents(3);
        AssetListFixture::TearDown();
    }

    // Replaced cards are deleted later; let that happen before looking.
    static void settle()
    {
        // processEvents does not carry out deleteLater requests, so the deferred deletes are sent
        // explicitly in a second step. Without it findChild could still return a card that has
        // been replaced.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QListView *list() const { return page->listView(); }
    AssetListModel *model() const { return page->model(); }
    int rowOf(const char *id) const { return model()->rowOf(QString::fromLatin1(id)); }
    // The rectangle is in viewport coordinates and holds for the present scroll position and
    // window size, so it is worked out anew for every gesture.
    QRect rectOf(const char *id) const { return list()->visualRect(model()->index(rowOf(id))); }
    // A negative dx slides to the left and opens the row's actions; a positive one closes them.
    // The whole gesture is a press at the row's centre, one move and a release at the same height.
    void drag(const char *id, int dx)
    {
        const QRect r = rectOf(id);
        QWidget *vp = list()->viewport();
        const QPoint from(r.center().x(), r.center().y());
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        // The move is built by hand because it has to carry the left button as held down; the
        // button that caused the event is none, as for any mouse move.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)),
            vp->mapToGlobal(QPointF(from + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }
    // The action is looked up by kind, so a test does not depend on its position in the row. A
    // failed ASSERT leaves this helper but not the test that called it.
    void tapAction(const char *id, AssetSlideAction::Kind kind)
    {
        const int row = rowOf(id);
        const AssetListRow &r = model()->rowAt(row);
        int i = 0;
        while (i < r.slideActions.size() && r.slideActions[i].kind != kind)
            ++i;
        // An index equal to the size means that the row does not offer this kind of action.
        ASSERT_LT(i, r.slideActions.size());
        const QRectF box = assetSlideActionRect(rectOf(id), r, assetRowStyle(currentTheme()), i);
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center().toPoint());
    }
    // Returns at once when no refresh is running, so it also serves events that start none. After
    // 3000 ms it gives up and reports the failure.
    void waitRefreshEnd()
    {
        auto *button = page->findChild<DVRefreshAppBarButton *>();
        ASSERT_NE(button, nullptr);
        pumpUntil([&] { return !(button->refreshing()); }, 3000);
        EXPECT_FALSE(button->refreshing());
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    AssetListPage *page = nullptr;
};

TEST(AssetSlideActions, ByStatusAndCallbacks)
{
    using K = AssetSlideAction::Kind;
    // A normal account keeps the kinds in the order they are given, while a hidden or finished one
    // turns Hide into its opposite. Edit and Delete alone yield an empty list.
    const QList<K> all { K::Edit, K::Delete, K::Hide, K::Sort };
    struct Case {
        const char *what;
        QList<K> kinds;
        int status;
        QStringList texts;
    } cases[] = {
        { "a shown account", all, Asset::statusNormal,
            { S::common_edit(), S::common_delete(), S::asset_hide(), S::common_sort() } },
        { "a hidden account offers to show it again", { K::Hide }, Asset::statusHidden,
            { S::asset_cancel_hide() } },
        { "a finished one too", { K::Hide }, Asset::statusFinished, { S::asset_cancel_hide() } },
        { "without hide and sort the row cannot slide", { K::Edit, K::Delete }, Asset::statusNormal, {} },
    };
    for (const Case &c : cases) {
        QStringList texts;
        for (const AssetSlideAction &a : AssetListModel::slideActionsFor(c.kinds, c.status))
            texts << a.text;
        // Whole lists are compared, so a wrong order or an extra action fails as well as a missing
        // one.
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

TEST_F(AssetListActionsTest, ShareOfTheRowByWindowAndStatus)
{
    // A model of its own is used here, because the page's list holds no hidden account.
    AssetStat stat;
    stat.setAssetList(
        std::vector<Asset> { account(1, Asset::statusHidden) }, Asset::statusHidden, true, true, {});
    AssetListModel m;
    m.setStat(&stat);
    m.setSlideActions({ AssetSlideAction::Hide });
    struct Case {
        bool narrow;
        double ratio;
    } cases[] = { { false, 0.5 }, { true, 0.85 } };
    for (const Case &c : cases) {
        m.setNarrow(c.narrow);
        // The ratio is stored in the row, so the rows are rebuilt after the width flag changes and
        // before the ratio is read.
        m.rebuild();
        EXPECT_DOUBLE_EQ(m.rowAt(m.rowOf(QStringLiteral("asset_item_1"))).slideRatio, c.ratio) << c.narrow;
    }
    EXPECT_DOUBLE_EQ(model()->rowAt(rowOf("asset_item_1")).slideRatio, 0.5);
    // At 400 px the page itself switches its model to narrow. The normal account then gives its
    // actions 0.7 of the row, where the hidden one above got 0.85; in a wide window both get 0.5.
    host->resize(400, 800);
    nav->setGeometry(0, 0, 400, 800);
    pumpEvents(3);
    EXPECT_DOUBLE_EQ(model()->rowAt(rowOf("asset_item_1")).slideRatio, 0.7);
}

TEST_F(AssetListActionsTest, SlidingOpensTheActionsAndATapRunsOne)
{
    drag("asset_item_2", -120);
    EXPECT_EQ(model()->openSlideRow(), rowOf("asset_item_2"));
    drag("asset_item_2", 120);
    EXPECT_EQ(model()->openSlideRow(), -1) << "a slide the other way closes";

    drag("asset_item_2", -120);
    drag("asset_item_1", -120);
    EXPECT_EQ(model()->openSlideRow(), rowOf("asset_item_1")) << "one row open at a time";

    // A tap on the open row away from its actions only closes it.
    const QRect r = rectOf("asset_item_1");
    // The actions take up the right half of the open row at this width, so a point 30 px from the
    // left edge is clear of them.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    EXPECT_EQ(model()->openSlideRow(), -1);
    EXPECT_TRUE(opened.isEmpty()) << "the account did not open";

    drag("asset_item_2", -120);
    tapAction("asset_item_2", AssetSlideAction::Sort);
    EXPECT_EQ(model()->openSlideRow(), -1);
    ASSERT_EQ(opened.size(), 1);
    // An entry in opened pairs the route's name with the arguments it was given.
    EXPECT_EQ(opened[0].first, Routes::kAssetSort);
    const QVariantMap &sort = opened[0].second;
    EXPECT_EQ(sort.value(QStringLiteral("type")).toInt(), Asset::typeCommon);
    EXPECT_EQ(sort.value(QStringLiteral("stype")).toInt(), -1);
    // Account 2 belongs to g1, so the sort page is told the group's id and name along with the
    // type.
    EXPECT_EQ(sort.value(QStringLiteral("groupId")).toString(), QStringLiteral("g1"));
    EXPECT_EQ(sort.value(QStringLiteral("groupName")).toString(), QStringLiteral("Savings"));
    // Brings the list back to the top for the next gesture. The recorded entry stays in opened,
    // which is why the edit route below is the second one.
    nav->pop();

    drag("asset_item_1", -120);
    tapAction("asset_item_1", AssetSlideAction::Edit);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].first, Routes::kAssetEdit);
    EXPECT_EQ(opened[1].second.value(QStringLiteral("id")).toString(), QStringLiteral("1"));
}

// The direction of the first steps settles which gesture this is, and later drifting does not
// change it.
TEST_F(AssetListActionsTest, ASlideAndAPullAtTheTopNeverFight)
{
    QWidget *vp = list()->viewport();
    auto move = [vp](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    };
    const QPoint from = rectOf("asset_item_1").center();
    // A pull to refresh can begin only at the top of the list, so the test makes sure that it
    // starts there.
    ASSERT_EQ(list()->verticalScrollBar()->value(), 0);
    // Leftwards, drifting down on the way: a slide that never pulls.
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // This step goes 12 px sideways and 2 px down, so it counts as a slide. The 60 px downwards at
    // the end therefore leave the pull distance at 0.
    move(from + QPoint(-12, 2));
    move(from + QPoint(-60, 20));
    move(from + QPoint(-120, 60));
    // Read while the button is still down, as a release could reset the distance and hide a pull.
    EXPECT_DOUBLE_EQ(page->refreshIndicator()->pullDistance(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(-120, 60));
    EXPECT_EQ(model()->openSlideRow(), rowOf("asset_item_1"));
    EXPECT_TRUE(opened.isEmpty());

    // Downwards, drifting sideways: a pull that closes the open row and
    // slides nothing.
    const QPoint top = rectOf("asset_item_2").center();
    QTest::mousePress(vp, Qt::LeftButton, {}, top);
    // Here 12 px down against 3 px sideways makes it a pull, so the 40 px to the left that follow
    // do not open account 2. Account 1 is still open from the first half.
    move(top + QPoint(-3, 12));
    move(top + QPoint(-40, 60));
    EXPECT_EQ(model()->openSlideRow(), -1);
    EXPECT_GT(page->refreshIndicator()->pullDistance(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, top + QPoint(-40, 60));
    EXPECT_EQ(model()->openSlideRow(), -1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AssetListActionsTest, TheSlideMovesInAnAnimationAndKeepsTheCardCorners)
{
    // The setting is shared by the whole process, so it has to be switched back to instant before
    // the test ends.
    Animations::setInstant(false);
    model()->openSlide(rowOf("asset_item_1"));
    const AssetListRow &moving = model()->rowAt(rowOf("asset_item_1"));
    EXPECT_TRUE(moving.slideOpen);
    // No events are pumped after openSlide, so the row is already marked open while its progress
    // is still short of 1.
    EXPECT_LT(moving.slideProgress, 1.0) << "drawn on its way, not at once";
    model()->closeSlide();
    EXPECT_FALSE(model()->rowAt(rowOf("asset_item_1")).slideOpen);
    Animations::setInstant(true);
    model()->openSlide(rowOf("asset_item_1"));
    EXPECT_DOUBLE_EQ(model()->rowAt(rowOf("asset_item_1")).slideProgress, 1.0);

    // The slid last row of a group keeps its rounded lower corners.
    AssetListRow last = model()->rowAt(rowOf("asset_item_1"));
    // This is a copy, so the change affects the painting below and not the model's row. The copy
    // was taken with progress at 1.0, so the actions are drawn fully open.
    last.lastInGroup = true;
    const AssetRowStyle s = assetRowStyle(currentTheme());
    QImage img(400, s.rowHeight, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintAssetRow(p, img.rect(), last, s);
    p.end();
    // The last pixel inside the card's right margin, on the bottom line: a square card would cover
    // it, a rounded one leaves it to the page.
    const QPoint corner(img.width() - s.marginH - 1, img.height() - 1);
    EXPECT_EQ(img.pixelColor(corner).rgb(), s.page.rgb()) << "the corner outside the card shows the page";
    // Farther in and at half height the rounding has no effect, so any colour other than the
    // page's comes from the action cell.
    const QPoint inside(img.width() - s.marginH - 20, img.height() / 2);
    EXPECT_NE(img.pixelColor(inside).rgb(), s.page.rgb()) << "the action cell is drawn";
}

TEST_F(AssetListActionsTest, KeyboardAndContextMenuReachTheActions)
{
    list()->setFocus();
    list()->setCurrentIndex(model()->index(rowOf("asset_item_1")));
    // The Menu key opens the current row and puts the focus on action 0, Edit. Right moves it to
    // action 1, Delete, and Return runs that one.
    QTest::keyClick(list(), Qt::Key_Menu);
    ASSERT_EQ(model()->openSlideRow(), rowOf("asset_item_1"));
    EXPECT_EQ(model()->rowAt(rowOf("asset_item_1")).slideFocus, 0);
    QTest::keyClick(list(), Qt::Key_Right);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, Routes::kAssetDeleteConfirmDialog);
    EXPECT_EQ(model()->openSlideRow(), -1);
    // The confirmation route has to go before the list can take the next event.
    nav->pop();
    pumpEvents(3);

    const QRect r = rectOf("asset_item_2");
    // A context menu event carries its place twice, local to the viewport and global; both
    // describe the centre of account 2.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, r.center(), list()->viewport()->mapToGlobal(r.center()));
    QCoreApplication::sendEvent(list()->viewport(), &menu);
    EXPECT_EQ(model()->openSlideRow(), rowOf("asset_item_2"));
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_EQ(model()->openSlideRow(), -1);

    // Scrolling closes an open row.
    host->resize(900, 300);
    // The window is made too short for its content, since otherwise there would be nothing to
    // scroll.
    nav->setGeometry(0, 0, 900, 300);
    pumpEvents(3);
    list()->scrollToBottom();
    // Without room above, the setValue call below would change nothing and the last check would
    // prove nothing.
    ASSERT_GT(list()->verticalScrollBar()->value(), 20);
    drag("asset_item_1", -120);
    ASSERT_EQ(model()->openSlideRow(), rowOf("asset_item_1"));
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->value() - 20);
    EXPECT_EQ(model()->openSlideRow(), -1);
}

TEST_F(AssetListActionsTest, HideAsksFirstAndAFailedCallBringsTheRowBack)
{
    // The failing case comes first and leaves the account normal; the second then hides it for
    // good.
    struct Case {
        const char *what;
        bool serverFails;
        int statusAfter;
        bool rowShown;
    } cases[] = {
        { "the server keeps the account shown: so does the list", true, Asset::statusNormal, true },
        { "hidden on both sides", false, Asset::statusHidden, false },
    };
    for (const Case &c : cases) {
        // Both accounts are written back as normal in each round, so that no round depends on how
        // the one before it ended.
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(account(1))));
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(account(2))));
        page->doRefresh(false);
        pumpUntil([&] { return !(rowOf("asset_item_1") == -1); }, 3000);
        // Requests from the refresh and from earlier rounds are dropped, so a hit on
        // /asset/visible below must come from this confirmation.
        server.clearLog();
        if (c.serverFails)
            peer->failNext("/asset/visible", ApiFault::EmptyMessage);
        drag("asset_item_1", -120);
        tapAction("asset_item_1", AssetSlideAction::Hide);
        pumpEvents(3);
        ASSERT_NE(nav->top(), nullptr) << c.what;
        EXPECT_EQ(nav->top()->name(), QStringLiteral("asset_hide_dialog")) << c.what;
        EXPECT_NE(rowOf("asset_item_1"), -1) << "nothing changes before confirming";

        // The dialog class has no meta-object of its own: look it up by its C++ type.
        DVDialogV2 *dialog = nullptr;
        // The first match is kept. findChildren does not include the content widget itself, which
        // is why that is tried separately afterwards.
        for (QWidget *w : nav->top()->content()->findChildren<QWidget *>())
            if (!dialog)
                dialog = dynamic_cast<DVDialogV2 *>(w);
        if (!dialog)
            dialog = dynamic_cast<DVDialogV2 *>(nav->top()->content());
        ASSERT_NE(dialog, nullptr) << c.what;
        EXPECT_TRUE(dialog->options().isDanger);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Reads the stored status afresh at each call. The result is dereferenced unchecked, so
        // account 1 must be in the database, hidden or not.
        const auto status = [&] { return awaitTask(AssetDao().findById(QVariant(qint64(1))))->status; };
        // The request has to be seen first. In the failing case the expected end state equals the
        // starting state, so the wait after this one would otherwise be over before anything had
        // happened.
        pumpUntil([&] { return !(server.requestsTo("/asset/visible").isEmpty()); }, 3000);
        // Database and list are awaited together, because they need not change at the same moment.
        // The outcome of the wait is ignored; the checks that follow report what is wrong.
        pumpUntil(
            [&] { return !((status() != c.statusAfter || (rowOf("asset_item_1") != -1) != c.rowShown)); },
            3000);
        EXPECT_EQ(status(), c.statusAfter) << c.what;
        EXPECT_EQ(rowOf("asset_item_1") != -1, c.rowShown) << c.what;
        EXPECT_NE(rowOf("asset_item_2"), -1) << c.what;
    }
}

TEST_F(AssetListActionsTest, EventsAndTheLongAbsenceDecideWhetherTheServerIsAsked)
{
    // The number is how many list requests the event may cause: the local refresh and the group
    // change are served without the server, the other two ask it once.
    struct EventCase {
        const char *event;
        int asks;
    } events[] = { { "asset.refresh_local", 0 }, { "asset.refresh_force", 1 }, { "account.change", 1 },
        { "asset.group_changed", 0 } };
    for (const EventCase &c : events) {
        const int before = listRequests();
        eventBus().sendEvent(QString::fromLatin1(c.event));
        // The count is taken after the refresh has ended, so that a request sent late in it is
        // included.
        waitRefreshEnd();
        EXPECT_EQ(listRequests() - before, c.asks) << c.event;
    }

    // The listener is called directly, so no real change of the application's state is needed.
    PageLifecycleListener &life = page->lifecycle()->listener();
    // A desktop never pauses: its window only goes inactive (another window
    // in front, or minimised) and active again.
    struct AwayCase {
        Qt::ApplicationState leaving;
        qint64 awayMs;
        int asks;
    } away[] = { { Qt::ApplicationSuspended, 59 * 60 * 1000, 0 },
        { Qt::ApplicationSuspended, 61 * 60 * 1000, 1 }, { Qt::ApplicationInactive, 59 * 60 * 1000, 0 },
        { Qt::ApplicationInactive, 61 * 60 * 1000, 1 } };
    for (const AwayCase &c : away) {
        const int before = listRequests();
        life.didChangeAppLifecycleState(appLifecycleStateFromQt(c.leaving));
        // The clock is moved between leaving and returning, as the length of the absence is
        // measured from one to the other.
        advanceMs(c.awayMs);
        life.didChangeAppLifecycleState(appLifecycleStateFromQt(Qt::ApplicationActive));
        waitRefreshEnd();
        EXPECT_EQ(listRequests() - before, c.asks) << c.leaving << " " << c.awayMs;
    }
}

TEST_F(AssetListActionsTest, BalanceSheetCardFollowsTheRecordSwitch)
{
    auto &sw = HomeSwitchProviders::instance().balanceSheetSwitchProvider;
    sw.set(true);
    // Switching can replace the cards, so the old ones are cleared away before the lookup.
    settle();
    auto *card = page->findChild<AssetBalanceSheetWidget *>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->shown());
    EXPECT_GT(card->sizeHint().height(), 0);
    sw.set(false);
    settle();
    // Looked up again, because the earlier pointer may belong to a card that is gone. The card
    // still exists when switched off; it just asks for no height.
    card = page->findChild<AssetBalanceSheetWidget *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->sizeHint().height(), 0) << "no space taken while asset records are off";
}

TEST(AssetBalanceSheetEntry, RatioBarAndTexts)
{
    const QColor accent(Qt::blue);
    // Liabilities come in as negative numbers and the ratio uses their size: -690 against 1000
    // gives 0.69. Without assets there is nothing to divide by, and any debt counts as 1.
    struct Case {
        const char *what;
        double assets, liabilities;
        double ratio;
        bool levelColour;
    } cases[] = {
        { "no liabilities", 1000, 0, 0, false },
        { "0.69 stays in the accent", 1000, -690, 0.69, false },
        { "0.7 takes the level colour", 1000, -700, 0.7, true },
        { "above 1", 1000, -1500, 1.5, true },
        { "liabilities without assets", 0, -10, 1, true },
    };
    for (const Case &c : cases) {
        const double r = AssetBalanceSheetWidget::entryRatio(c.assets, c.liabilities);
        EXPECT_DOUBLE_EQ(r, c.ratio) << c.what;
        // The level colour starts at 0.7 itself, so 0.69 and 0.7 pin down both sides of the
        // boundary.
        EXPECT_EQ(AssetBalanceSheetWidget::barColor(r, accent) != accent, c.levelColour) << c.what;
    }
    EXPECT_EQ(AssetBalanceSheetWidget::summaryText(5, 2, true),
        QStringLiteral("5") + S::asset_summary_count_1() + QStringLiteral(" | 2")
            + S::asset_summary_count_2());
    // With amounts hidden only the digits are masked, and the words around them stay. The ratio
    // follows the same rule; shown, 1.5 becomes a percentage with two decimals.
    EXPECT_EQ(AssetBalanceSheetWidget::summaryText(5, 2, false),
        QStringLiteral("**") + S::asset_summary_count_1() + QStringLiteral(" | **")
            + S::asset_summary_count_2());
    EXPECT_EQ(AssetBalanceSheetWidget::ratioText(1.5, true), S::debt_ratio() + QStringLiteral(" 150.00%"));
    EXPECT_EQ(AssetBalanceSheetWidget::ratioText(1.5, false), S::debt_ratio() + QStringLiteral(" ****"));
}

TEST_F(AssetListActionsTest, TheTotalOfSeveralCurrenciesOpensTheirConversionDetails)
{
    // The real routes are needed here, since the test looks into the sheet that opens.
    registerAppRoutes();
    SessionContext::instance().setMultiCurrency(true);
    auto rates = std::make_shared<CurrencyPriceMap>();
    // The yuan is the base with a price of 1, so a dollar amount is multiplied by 7, the factor
    // looked for in the details below.
    for (const auto &[code, price] : { std::pair("CNY", 1.0), std::pair("USD", 7.0) }) {
        Currency c;
        c.symbol = QString::fromLatin1(code);
        c.baseprice = price;
        rates->put(c.symbol, c);
    }
    Asset dollars = account(3);
    dollars.currency = QStringLiteral("USD");
    page->updateList({ { account(1), dollars }, {}, rates });
    pumpEvents(3);
    // The total may have been rebuilt with the new accounts, so stale widgets are removed before
    // it is looked up.
    settle();
    auto *total = page->findChild<QWidget *>(QStringLiteral("asset_total_amount"));
    ASSERT_NE(total, nullptr);
    QTest::mouseClick(total, Qt::LeftButton, {}, total->rect().center());
    ASSERT_TRUE(
        pumpUntil([&] { return nav->top() && nav->top()->name() == Routes::kCurrencySetDetailSheet; }, 3000));
    // The sheet class carries no meta-object of its own: found by its name.
    auto *sheet = static_cast<CurrencySetDetailSheet *>(
        nav->top()->findChild<QWidget *>(QStringLiteral("currency_set_detail_sheet")));
    ASSERT_NE(sheet, nullptr);
    // Both currencies with their amounts, priced by the list's rates.
    ASSERT_EQ(sheet->items().size(), 2);
    // The details are joined into one text, so the check does not depend on which row the dollars
    // are in.
    QStringList details;
    for (const CurrencyConvertRowData &row : sheet->items())
        details << row.detail;
    EXPECT_TRUE(details.join(QLatin1Char('|')).contains(QStringLiteral("* 7.0")))
        << details.join('|').toStdString();
}

TEST_F(AssetListActionsTest, ACardSharingALimitOpensItsDetailsWithTheSharedFigures)
{
    // SetUp made the detail route a mere recorder; registering the real routes lets the detail
    // page open.
    registerAppRoutes();
    Asset owner = account(4);
    owner.type = Asset::typeCredit;
    // Debts are negative amounts. The two cards together owe 100 + 200 = 300, which is taken from
    // the one limit of 1000.
    owner.money = -100;
    owner.creditInfo = CreditInfo();
    owner.creditInfo->limit = 1000;
    Asset sharer = account(5);
    sharer.type = Asset::typeCredit;
    sharer.money = -200;
    sharer.creditInfo = CreditInfo();
    // The link is stored on the sharer alone and names the owner's id. The sharer has no limit of
    // its own set here, yet both pages must recognise the sharing.
    sharer.creditInfo->shareid = 4;
    page->updateList({ { owner, sharer }, {}, nullptr });
    pumpEvents(3);
    settle();
    struct Case {
        qint64 id;
        QString limit;
        QString available;
    } cases[] = {
        // The sharer shows the owner's limit, not "Not set"; both have 1000 - 300 left.
        { 5, formatMoney(1000.0), formatMoney(700.0) },
        { 4, formatMoney(1000.0), formatMoney(700.0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const QRect r
            = list()->visualRect(model()->index(model()->rowOf(QStringLiteral("asset_item_%1").arg(c.id))));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
        AbsAssetDetailPage *detail = nullptr;
        // The condition also stores the page it finds, so detail is set once the wait succeeds.
        ASSERT_TRUE(
            pumpUntil([&] { return (detail = nav->findChild<AbsAssetDetailPage *>()) != nullptr; }, 3000));
        const AssetDetailHeader h = AssetDetailHeader::of(detail->asset());
        EXPECT_TRUE(h.sharedLimit);
        // Guards the two index accesses below, where cell 0 holds the limit and cell 1 what is
        // left of it.
        ASSERT_GE(h.cells.size(), 2);
        EXPECT_EQ(h.cells[0].value, c.limit);
        EXPECT_EQ(h.cells[1].value, c.available);
        auto *shared = detail->findChild<QWidget *>(QStringLiteral("asset_detail_shared_limit"));
        ASSERT_NE(shared, nullptr);
        QTest::mouseClick(shared, Qt::LeftButton);
        ASSERT_TRUE(
            pumpUntil([&] { return nav->top() && nav->top()->name() == "SharedLimitAssetListSheet"; }, 3000));
        // Goes back to the list, which is at depth 1. The bound of five keeps a pop that has no
        // effect from looping for ever.
        for (int i = 0; i < 5 && nav->depth() > 1; ++i) {
            nav->pop();
            pumpEvents(5);
        }
        // The old detail page must be gone before the next round, or findChild would return it at
        // once and its figures would be checked for the wrong card.
        ASSERT_TRUE(
            pumpUntil([&] { return nav->depth() == 1 && !nav->findChild<AbsAssetDetailPage *>(); }, 3000));
        settle();
    }
}

} // namespace
