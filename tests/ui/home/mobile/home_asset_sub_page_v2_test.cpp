#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/home_page/home_switch_providers.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/asset_list_fixture.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/base/animations.h"
#include "ui/home/mobile/home_asset_sub_page_v2.h"
#include "ui/home/mobile/home_inset_scroll_bar.h"
#include "ui/home/mobile/home_v2_scaffold.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace {

// The asset tab in a narrow window with a navigator, over a fresh database
// holding accounts 1 and 2, and the API stand-in whose list also has 3.
class HomeAssetSubPageV2Test : public AssetListFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the steps below write to the database and the peer
        // that it prepares.
        AssetListFixture::SetUp();
        Animations::setInstant(true);
        // These routes open plain labels instead of their real pages. The tests read the route
        // name and its arguments back from opened.
        recordRoutes({ Routes::kAssetSort, Routes::kAssetGroup, Routes::kHideAssetList,
                         Routes::kChooseAssetTypeSheetV2 },
            [](const QString &n) { return new QLabel(n); });
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        for (qint64 id : { 1, 2 })
            awaitTask(AssetDao().insertOrReplace(account(id)));
        // Account 3 is held by the peer alone, so a list with 3 in it must have come through a
        // server load, while 1 and 2 alone mean that only the table was read.
        for (qint64 id : { 1, 2, 3 })
            peer->putItem(uid, "assets", account(id).toJson());
    }
    void TearDown() override
    {
        // The window is destroyed while the sink, the routes and the database still exist, and the
        // pumped events let work that is still queued finish. Only then is the sink removed, since
        // it captures this fixture.
        host.reset();
        pumpEvents(5);
        setToastSink(nullptr);
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        AssetListFixture::TearDown();
    }
    // No layout manages the navigator, so it gets its geometry by hand, and a test that needs
    // another size passes it here. The tab belongs to the window's widget tree: tab is a plain
    // pointer that dangles after host.reset() until open() runs again.
    void open(QSize size = { 420, 760 })
    {
        host = std::make_unique<QWidget>();
        host->resize(size);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(QPoint(0, 0), size));
        tab = new HomeAssetSubPageV2(false);
        nav->pushPage(tab, QStringLiteral("/"));
        host->show();
        pumpEvents(3);
    }
    // Rows that are not accounts are skipped and the ids are sorted, so the tests compare which
    // accounts are shown and not how the list arranges them.
    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        for (int r = 0; r < tab->model()->rowCount(); ++r)
            if (tab->model()->rowAt(r).kind == AssetListRow::Account)
                ids << tab->model()->rowAt(r).assetId;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Returns -1 when no row carries the id. Row numbers hold only until the model reloads, so
    // look them up again after a refresh.
    int rowOf(qint64 id) const
    {
        for (int r = 0; r < tab->model()->rowCount(); ++r)
            if (tab->model()->rowAt(r).assetId == id)
                return r;
        return -1;
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    HomeAssetSubPageV2 *tab = nullptr;
    QStringList toasts;
};

// doRefresh(true) includes the server, while doRefresh(false) stays with the table. The tab counts
// as loading from the moment it opens until the awaited refresh has ended.
TEST_F(HomeAssetSubPageV2Test, TheFirstLoadShowsTheTableThenTheServer)
{
    open();
    EXPECT_TRUE(tab->loading());
    awaitTask(tab->doRefresh(true));
    EXPECT_FALSE(tab->loading());
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2, 3 }));
    // The count covers everything since the window opened, so opening the tab and refreshing it
    // together cost a single list request.
    EXPECT_EQ(listRequests(), 1);
    // A refused list keeps what the tab shows.
    peer->failNext("/asset/list", ApiFault::EmptyMessage);
    awaitTask(tab->doRefresh(true));
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2, 3 }));
}

// Local changes are already in the table, so their events must reload without a request. Only a
// forced refresh and an account change go to the server.
TEST_F(HomeAssetSubPageV2Test, EventsDecideBetweenTheTableAndTheServer)
{
    open();
    awaitTask(tab->doRefresh(true));
    struct Case {
        const char *event;
        // True when the event must cost exactly one list request, false when it must cost none.
        bool server;
    } cases[] = {
        { "asset.submit", false },
        { "asset.refresh_local", false },
        { "install_refresh_loc", false },
        { "asset.group_changed", false },
        { "asset.refresh_force", true },
        { "account.change", true },
    };
    for (const Case &c : cases) {
        // Both counters run on through all cases, so they are read before the event and each case
        // is judged by the difference.
        const int before = listRequests();
        const int loads = tab->shownLoad();
        eventBus().sendEvent(QString::fromLatin1(c.event));
        // sendEvent() does not wait for the reload. The wait ends when a newer load is shown or
        // after five seconds, and the check below then names the event that had no effect.
        pumpUntil([&] { return tab->shownLoad() > loads; }, 5000);
        EXPECT_GT(tab->shownLoad(), loads) << c.event;
        EXPECT_EQ(listRequests() - before, c.server ? 1 : 0) << c.event;
    }
}

// Each started load takes the next number, and shownLoad() tells which one the list shows. If
// first is 1, the server reload is 2, the table reload is 3 and the second reading of the table is
// 4.
TEST_F(HomeAssetSubPageV2Test, TheLatestLoadStartedIsTheOneShown)
{
    open();
    awaitTask(tab->doRefresh(false));
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2 }));
    // A server reload, then a table reload that finishes first: the older
    // answer is not shown as it is, the table is read again after it saved.
    const int first = tab->shownLoad();
    // The server answers late (within the shortened time-out), so the table
    // reload is shown before it.
    server.setFault("/asset/list", PeerFault::Delay, 1, 500);
    tab->startRefresh(true); // first + 1, waits for the server
    tab->startRefresh(false); // first + 2, shown at once
    pumpUntil([&] { return tab->shownLoad() == first + 2; }, 5000);
    // The server has not answered yet, so account 3 cannot be in the table at this point.
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2 }));
    // The server's answer was saved but is older than the shown list: the
    // table is read again (first + 3) rather than the answer being dropped.
    pumpUntil([&] { return tab->shownLoad() == first + 3; }, 10000);
    EXPECT_EQ(tab->shownLoad(), first + 3);
    // Reading the table again costs no request: the single one is that of the delayed reload.
    EXPECT_EQ(listRequests(), 1);
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2, 3 }));
}

// A refused hide must leave the table, the list and the user's view in agreement: status normal,
// row present, message shown. The same hide is then accepted to show the opposite outcome.
TEST_F(HomeAssetSubPageV2Test, AHideTheServerRefusesComesBackWithAMessage)
{
    open();
    awaitTask(tab->doRefresh(false));
    // The fault applies to the next call only, so the second hide further down reaches a peer that
    // accepts it.
    peer->failNext("/asset/visible", ApiFault::EmptyMessage);
    const auto stored = awaitTask(AssetDao().findById(QVariant(qint64(2))));
    ASSERT_TRUE(stored);
    awaitTask(tab->doHideAsset(*stored));
    pumpUntil([&] { return shownIds().contains(2); }, 3000);
    const auto after = awaitTask(AssetDao().findById(QVariant(qint64(2))));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, Asset::statusNormal);
    EXPECT_TRUE(shownIds().contains(2));
    EXPECT_TRUE(toasts.contains(S::common_error_failed()));

    // Accepted: hidden, no message.
    toasts.clear();
    // The toasts were cleared just before, so the last check speaks of this attempt alone and not
    // of the message left by the refused one.
    awaitTask(tab->doHideAsset(*after));
    pumpUntil([&] { return !shownIds().contains(2); }, 3000);
    // Hiding changes the status and keeps the record: the account is still found by its id
    // although the list no longer shows it.
    EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(2))))->status, Asset::statusHidden);
    EXPECT_FALSE(toasts.contains(S::common_error_failed()));
}

TEST_F(HomeAssetSubPageV2Test, BarControlsAndRowActions)
{
    open();
    awaitTask(tab->doRefresh(false));
    // The glass bar's add and more buttons.
    auto *add = tab->findChild<QAbstractButton *>(QStringLiteral("asset_add_button"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    pumpEvents(5);
    // last() needs a non-empty list, so this has to stop the test when the click opened nothing.
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().first, Routes::kChooseAssetTypeSheetV2);
    // Popping the sheet puts the tab back on top before the next button is used.
    nav->pop();
    pumpEvents(5);
    auto *more = tab->findChild<QAbstractButton *>(QStringLiteral("asset_more_button"));
    ASSERT_NE(more, nullptr);
    // Space instead of a click shows that the button also works from the keyboard.
    QTest::keyClick(more, Qt::Key_Space);
    // The sheet is searched for in the whole window, since it need not be a child of the tab.
    pumpUntil(
        [&] { return host->findChild<QWidget *>(QStringLiteral("asset_more_sheet")) != nullptr; }, 3000);
    auto *hidden = host->findChild<QAbstractButton *>(QStringLiteral("asset_hidden_list_entry"));
    ASSERT_NE(hidden, nullptr);
    QTest::mouseClick(hidden, Qt::LeftButton);
    pumpUntil([&] { return nav->top() && nav->top()->name() == Routes::kHideAssetList; }, 3000);
    EXPECT_EQ(nav->top()->name(), Routes::kHideAssetList);
    nav->pop();
    pumpEvents(5);

    // Sort of an account whose group is gone: no group name.
    Asset lost = account(1);
    lost.groupId = QStringLiteral("gone");
    awaitTask(AssetDao().insertOrReplace(lost));
    awaitTask(tab->doRefresh(false));
    // The row is looked up after the refresh, because the changed group can move the account to
    // another place in the list.
    const int row = rowOf(1);
    ASSERT_GE(row, 0);
    tab->runSlideAction(row, AssetSlideAction::Sort);
    pumpEvents(5);
    EXPECT_EQ(opened.last().first, Routes::kAssetSort);
    EXPECT_EQ(opened.last().second.value(QStringLiteral("groupId")).toString(), QStringLiteral("gone"));
    // The key must be absent altogether; an empty name would still count as contained.
    EXPECT_FALSE(opened.last().second.contains(QStringLiteral("groupName")));
    // toInt() gives 0 for a missing key, so -1 also proves that the argument was passed.
    EXPECT_EQ(opened.last().second.value(QStringLiteral("stype")).toInt(), -1);
}

// While the finger is down, slideShown() holds the drawn share of the full slide, from 0 to 1.
// After the release it is empty and the model's openSlideRow() decides. The cases cover both start
// states, both directions and both ends of the range.
TEST_F(HomeAssetSubPageV2Test, ARowSlidesUnderTheFingerThenSettles)
{
    open();
    awaitTask(tab->doRefresh(false));
    QListView *list = tab->listView();
    const int row = rowOf(1);
    ASSERT_GE(row, 0);
    // The row must be in view, or the mouse positions taken from its rectangle would miss the
    // viewport.
    list->scrollTo(tab->model()->index(row));
    pumpEvents(3);
    const QRect rect = list->visualRect(tab->model()->index(row));
    ASSERT_TRUE(list->viewport()->rect().contains(rect.center()));
    // The actions' full width: the card's width times the row's share.
    const double full
        = (rect.width() - 2 * assetRowStyle(currentTheme()).marginH) * tab->model()->rowAt(row).slideRatio;
    QWidget *vp = list->viewport();
    // sendEvent() delivers at once, so the slide can be read between two steps. A move names no
    // changed button and reports the left one as held, while the release reports none as held, as
    // in real mouse input.
    const auto send = [vp](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    struct Case {
        const char *what;
        bool startOpen;
        double moved; // share of the full width, to the left
        double shown; // how far the row is drawn open under the finger
        bool endsOpen;
    } cases[] = {
        { "a quarter out springs back", false, 0.25, 0.25, false },
        { "three quarters out opens", false, 0.75, 0.75, true },
        { "past the end stops at fully open", false, 1.6, 1.0, true },
        { "pulling the wrong way shows nothing", false, -0.5, 0.0, false },
        { "an open row pushed back most of the way shuts", true, -0.75, 0.25, false },
        { "an open row pushed back a quarter stays open", true, -0.25, 0.75, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one tab, so each sets its own start state through the model instead of
        // relying on how the case before it ended.
        if (c.startOpen)
            tab->model()->openSlide(row);
        else
            tab->model()->closeSlide();
        ASSERT_EQ(tab->model()->openSlideRow() == row, c.startOpen);
        const QPoint from = rect.center();
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Two steps, so the row follows the move and not only its end.
        const QPoint half = from - QPoint(int(std::lround(c.moved * full / 2)), 0);
        // Moving left opens the row, hence the subtraction. With a full width of 200 and moved at
        // 0.25, the finger goes 25 pixels left and then 50. A negative share moves it to the
        // right.
        const QPoint to = from - QPoint(int(std::lround(c.moved * full)), 0);
        send(QEvent::MouseMove, half, Qt::LeftButton);
        ASSERT_TRUE(tab->slideShown(row).has_value());
        send(QEvent::MouseMove, to, Qt::LeftButton);
        ASSERT_TRUE(tab->slideShown(row).has_value());
        // The expected share is the start state plus the move, held between 0 and 1: an open row
        // pushed back by 0.75 shows 1 - 0.75 = 0.25, and 1.6 stops at 1. The tolerance absorbs the
        // rounding to whole pixels.
        EXPECT_NEAR(*tab->slideShown(row), c.shown, 0.02);
        EXPECT_TRUE(opened.isEmpty()) << "a slide is no tap";
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        pumpEvents(3);
        EXPECT_FALSE(tab->slideShown(row).has_value()) << "settled: the model's state is drawn";
        // The shown share at release decides, not the distance moved: 0.25 ends shut and 0.75 ends
        // open, whichever state the row started from.
        EXPECT_EQ(tab->model()->openSlideRow() == row, c.endsOpen);
        EXPECT_TRUE(opened.isEmpty());
    }

    // Opened by the finger, its actions take taps where they are drawn.
    ASSERT_EQ(tab->model()->openSlideRow(), row);
    // This part needs the last case to have left the row open. The reference points into the
    // model, so nothing may reload the list while it is in use.
    const AssetListRow &open = tab->model()->rowAt(row);
    int sort = -1;
    for (int i = 0; i < open.slideActions.size(); ++i)
        if (open.slideActions[i].kind == AssetSlideAction::Sort)
            sort = i;
    ASSERT_GE(sort, 0);
    // The target comes from the rectangle helper with the current row and style, so it follows the
    // layout of the actions instead of fixed pixel positions.
    const QPoint at = assetSlideActionRect(
        list->visualRect(tab->model()->index(row)), open, assetRowStyle(currentTheme()), sort)
                          .center()
                          .toPoint();
    QTest::mouseClick(vp, Qt::LeftButton, {}, at);
    pumpEvents(5);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().first, Routes::kAssetSort);
}

TEST_F(HomeAssetSubPageV2Test, NothingRunsPastTheWindowOnNarrowWidths)
{
    // Enough accounts for the list to scroll.
    for (qint64 id = 4; id <= 12; ++id)
        awaitTask(AssetDao().insertOrReplace(account(id)));
    for (const int width : { 420, 360 }) {
        SCOPED_TRACE(width);
        open({ width, 760 });
        awaitTask(tab->doRefresh(false));
        pumpEvents(5);
        QListView *list = tab->listView();
        QWidget *vp = list->viewport();
        // Accounts 1 and 2 plus 4 to 12 make 11 account rows, so the limit is passed without
        // counting any other kind of row.
        ASSERT_GT(tab->model()->rowCount(), 10);
        // Rows and the card widgets on top fit the list's width.
        for (int r = 0; r < tab->model()->rowCount(); ++r) {
            const QModelIndex index = tab->model()->index(r);
            const QRect rect = list->visualRect(index);
            // QRect::right() is the last pixel inside, so in a viewport 420 wide the largest value
            // that fits is 419.
            EXPECT_LE(rect.right(), vp->width() - 1) << "row " << r;
            // Rows without a widget of their own give null here, and for them the row rectangle
            // above is the whole check.
            if (QWidget *w = list->indexWidget(index)) {
                EXPECT_EQ(w->geometry().left(), rect.left()) << w->metaObject()->className();
                EXPECT_LE(w->geometry().right(), vp->width() - 1) << w->metaObject()->className();
            }
        }
        const QRect inTab(QPoint(0, 0), tab->size());
        EXPECT_LE(list->mapTo(tab, QPoint(list->width(), 0)).x(), width);
        // The bar's add and more buttons lie inside the window, clear of the scroll bar.
        HomeInsetScrollBar *bar = tab->scrollBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        // The bar, the buttons and the list may have different parents, so all of them are mapped
        // to the tab before they are compared.
        const QRect barRect(bar->mapTo(tab, QPoint(0, 0)), bar->size());
        EXPECT_GE(barRect.top(), HomeV2Scaffold::kAppBarHeight);
        EXPECT_LE(barRect.bottom(), tab->height() - homeV2BottomContentInset());
        EXPECT_LE(barRect.right(), width - 1);
        for (const char *id : { "asset_add_button", "asset_more_button" }) {
            auto *b = tab->findChild<QAbstractButton *>(QString::fromLatin1(id));
            ASSERT_NE(b, nullptr) << id;
            const QRect r(b->mapTo(tab, QPoint(0, 0)), b->size());
            EXPECT_TRUE(inTab.contains(r)) << id;
            EXPECT_FALSE(r.intersects(barRect)) << id;
        }
        // It moves the list.
        bar->setValue(bar->maximum());
        EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        // Without this, a list too short to scroll would pass the check above with 0 equal to 0.
        EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
        host.reset();
        pumpEvents(3);
    }
}

TEST_F(HomeAssetSubPageV2Test, SignedOutTheListEmptiesAndAddAsksToSignIn)
{
    open();
    // The user signs out after the tab was built, so the tab has to react to the change and cannot
    // rely on its state at creation.
    SessionContext::instance().setAccount(QString(), std::nullopt);
    awaitTask(tab->doRefresh(true));
    EXPECT_TRUE(shownIds().isEmpty());
    // Even a refresh that includes the server sends nothing without a user, and accounts 1 and 2,
    // still in the table, are not shown.
    EXPECT_EQ(listRequests(), 0);
    EXPECT_EQ(tab->findChild<QAbstractButton *>(QStringLiteral("asset_more_button")), nullptr);
    // The handler is called directly, and it must stop at the message before any route is opened.
    tab->_chooseAssetAddType();
    EXPECT_TRUE(toasts.contains(S::login_check_not()));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
