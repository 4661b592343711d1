/*
 * Checks how the home page picks its layout, which page its right pane shows, and what it does on
 * its own at start-up, on an account change and on a return to the foreground. Window size and
 * token state choose the layout, while the navigation key lives in a shared provider and so
 * outlasts each layout. Timed duties are recorded by name in the duties list, and their order is
 * compared. Tests wait for upgradeLogDone before reading that list, and clear it when a second
 * round is to be counted. Events on the bus act on the page that is alive.
 */
#include "core/routes/route_names.h"
#include "ui/home/home_page.h"

#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "home_shell_fixture.h"
#include "ui/home/main_right_content_delegate.h"
#include "ui/home/side/pc_left_side.h"
#include "ui/home/token_refresh_compat_widget.h"
#include "ui/v2/components/button_v2.h"

#include <QSignalSpy>

namespace {

// The narrow home as its route would give it, recording tab switches.
class MobileHomeStandIn : public QLabel {
    Q_OBJECT
public:
    // The object name matches that of the narrow home, and the label text only makes it visible.
    MobileHomeStandIn()
        : QLabel(QStringLiteral("narrow home"))
    {
        setObjectName(QStringLiteral("mobile_home"));
    }
    // Invokable, so it can be called by name through the meta-object without the caller knowing
    // this type. The Q_OBJECT it needs, in a .cpp file, is why the .moc is included at the end.
    Q_INVOKABLE void setCurrentPage(int page) { pages << page; }
    // Page numbers in the order they were asked for; an unchanged list proves that no switch took
    // place.
    QList<int> pages;
};

class HomePageTest : public HomeShellFixture {
protected:
    // The start-up duties in order; the window's activation may also count
    // as a return to the foreground, whose synchronisation is left out.
    QStringList startDuties() const
    {
        // Works on a copy, so the full record, synchronisations included, stays for tests that
        // compare it directly.
        QStringList out = duties;
        out.removeAll(QStringLiteral("sync"));
        return out;
    }
};

TEST_F(HomePageTest, TheWindowSizeChoosesTheLayoutAndAResizeKeepsTheKey)
{
    defineLabelRoute(Routes::kAssetList, QStringLiteral("assets_page"));
    auto *home = root(new HomePage());
    EXPECT_EQ(home->objectName(), QStringLiteral("home_root"));
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Desktop);
    ASSERT_TRUE(home->leftSide());
    EXPECT_EQ(home->leftSide()->geometry(), QRect(0, 0, 160, 800));
    EXPECT_FALSE(home->leftSide()->itemKeys().contains("search"));
    // Side and pane fill the 1400 pixels between them: 160 + 1240, with no gap in the desktop
    // layout.
    EXPECT_EQ(home->rightPane()->geometry(), QRect(160, 0, 1240, 800));

    leftSideIndexProvider().set(HomeNavKey::assets);
    pumpEvents(1);
    // A QPointer, to see later that this very page was destroyed and not just hidden.
    QPointer<QWidget> desktopAssets = home->rightPane()->page();
    ASSERT_TRUE(desktopAssets);
    EXPECT_EQ(desktopAssets->objectName(), QStringLiteral("assets_page"));

    struct Step {
        QSize window;
        HomeLayoutChoice::Kind kind;
        int leftWidth;
        int paneLeft;
    };
    // 1099 and 1100 stand on either side of the border between tablet and desktop. On a tablet the
    // pane starts one pixel after the side (160 to 161, 130 to 131); on the desktop it starts
    // right at its edge. The last step returns to the desktop, which must build its page again.
    const Step steps[] = {
        { { 1099, 700 }, HomeLayoutChoice::Kind::TabletLandscape, 160, 161 },
        { { 940, 665 }, HomeLayoutChoice::Kind::TabletLandscape, 130, 131 },
        { { 1100, 700 }, HomeLayoutChoice::Kind::Desktop, 160, 160 },
    };
    for (const Step &s : steps) {
        resizeWindow(s.window);
        pumpEvents(2);
        ASSERT_EQ(home->layoutChoice().kind, s.kind) << s.window.width();
        ASSERT_TRUE(home->leftSide());
        EXPECT_EQ(home->leftSide()->width(), s.leftWidth) << s.window.width();
        // The search entry belongs to the side of the tablet layout only.
        EXPECT_EQ(home->leftSide()->itemKeys().contains("search"), s.kind != HomeLayoutChoice::Kind::Desktop);
        EXPECT_EQ(home->rightPane()->x(), s.paneLeft) << s.window.width();
        EXPECT_EQ(home->rightPane()->page()->objectName(), QStringLiteral("assets_page"))
            << "the key outlives the layout";
    }
    EXPECT_FALSE(desktopAssets) << "the pages of the dropped layout are discarded";

    // The narrow home ignores the key; it is the named route's page, here
    // the page that says it is not there yet.
    resizeWindow({ 800, 800 });
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Mobile);
    EXPECT_FALSE(home->leftSide());
    EXPECT_FALSE(home->rightPane());
    ASSERT_TRUE(home->fullPage());
    EXPECT_EQ(home->fullPage()->objectName(), QStringLiteral("page_not_available"));
    EXPECT_EQ(home->fullPage()->property("page").toString(), Routes::kHomePageForMobileV2);
    EXPECT_EQ(home->fullPage()->geometry(), QRect(0, 0, 800, 800));
    // Ignoring the key must not clear it: a window made wide again still needs it.
    EXPECT_EQ(leftSideIndexProvider().value(), HomeNavKey::assets);
}

TEST_F(HomePageTest, TheRightPaneShowsThePageOfEachKeyByName)
{
    QVariantMap args;
    // The arguments the route is opened with are copied to args and checked after the loop.
    defineLabelRoute(Routes::kRepeatTaskTab, QStringLiteral("repeat_page"), &args);
    auto *home = root(new HomePage());
    struct Case {
        QString key;
        QString page; // the pane page's objectName
        QString route;
    };
    // Only the repeat page has a route defined here. The other named pages come up as the
    // placeholder, which carries the wanted route in its "page" property; an empty route means a
    // real page, without that check.
    const Case cases[] = {
        { HomeNavKey::installRepeat, "repeat_page", "" },
        { HomeNavKey::budgets, "page_not_available", "BudgetManagePage" },
        { HomeNavKey::cards, "page_not_available", "CardManage" },
        { HomeNavKey::savingPlan, "page_not_available", "SavingPlanHomePage" },
        { HomeNavKey::settings, "page_not_available", "SettingsPage" },
        { HomeNavKey::baoxiao, "page_not_available", "BxManagePage" },
        { HomeNavKey::bills, "main_right_side", "" },
    };
    for (const Case &c : cases) {
        leftSideIndexProvider().set(c.key);
        pumpEvents(1);
        QWidget *page = home->rightPane()->page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), c.page) << c.key.toStdString();
        EXPECT_TRUE(page->isVisible());
        // The page has to fill the pane, not keep a size of its own.
        EXPECT_EQ(page->geometry(), home->rightPane()->rect());
        if (!c.route.isEmpty()) {
            EXPECT_EQ(page->property("page").toString(), c.route);
            auto *close = page->findChild<QWidget *>(QStringLiteral("page_not_available_close"));
            ASSERT_NE(close, nullptr);
            EXPECT_FALSE(close->isVisible()) << "the pane has nothing to close";
        }
    }
    EXPECT_EQ(args.value("tab"), 0);
    EXPECT_EQ(nav->depth(), 1) << "pane pages are not pushed";

    // A book switch brings the bills page back, whatever was shown.
    leftSideIndexProvider().set(HomeNavKey::savingPlan);
    // The loop ended on bills, so another key was set first; otherwise the check below would hold
    // even if the event did nothing.
    eventBus().sendEvent(QStringLiteral("book.switch"));
    pumpEvents(1);
    EXPECT_EQ(leftSideIndexProvider().value(), HomeNavKey::bills);
    EXPECT_EQ(home->rightPane()->page()->objectName(), QStringLiteral("main_right_side"));
}

TEST_F(HomePageTest, AnEmptyTokenShowsOnlyTheRefreshScreenUntilTheUserSignsOut)
{
    // Signed in, but with an empty token. That is a different state from having no token, which is
    // what signing out leaves.
    signIn(QStringLiteral("u-1"), QStringLiteral("Amy"), 0, QString());
    defineLabelRoute(Routes::kLoginV2, QStringLiteral("login_page"));
    auto *home = root(new HomePage());
    // Wide, middle and narrow windows: the empty token must win over the size in each.
    for (const QSize window : { QSize(1400, 800), QSize(900, 600), QSize(450, 800) }) {
        resizeWindow(window);
        ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::TokenRefresh);
        EXPECT_FALSE(home->leftSide());
        ASSERT_TRUE(qobject_cast<TokenRefreshCompatWidget *>(home->fullPage()));
    }
    resizeWindow({ 1400, 800 });
    // Looked up again after the last resize, as a layout change may have put another widget in
    // place.
    auto *screen = qobject_cast<TokenRefreshCompatWidget *>(home->fullPage());
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->logonButton(), Qt::LeftButton);
    // The sign-in page is there before the sign-out has finished.
    EXPECT_EQ(topRoute(), Routes::kLoginV2);
    // The token is gone at once, with no events pumped since the click; only the layout needs the
    // pump below.
    EXPECT_FALSE(AccountManager::instance().token());
    pumpEvents(5);
    // Without any token the size decides again, and 1400 by 800 gives the desktop.
    EXPECT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Desktop);
    EXPECT_TRUE(home->leftSide());
}

TEST_F(HomePageTest, OnceASecondAfterItStartsTheHomeShowsTheLogThenRefreshesThenPulls)
{
    signIn(QStringLiteral("u-1"));
    // Gives the pull something to return. Where it is left unset, as in the signed-out test, no
    // config is shown.
    pulled = ConfigKitData();
    // The stored account switch is off while the provider is set on below, so only the refresh can
    // bring the two together.
    UserApiConfigs::updateUserSwitch(QStringLiteral("asseton2"), 0);
    // The key depends on the build number, so each build shows its log once.
    const QString logKey = upgradeLogShownKey(DeviceInfoCompat::instance().packageInfo.buildNumber);
    {
        HomePage home;
        home.resize(1400, 800);
        HomeSwitchProviders::instance().assetSwitchProvider.set(true);
        // The spy is connected before any events run, so the signal cannot be missed.
        QSignalSpy done(home.duties(), &HomePageDuties::upgradeLogDone);
        // Making the page runs no duty; they wait for the timer.
        EXPECT_TRUE(startDuties().isEmpty());
        ASSERT_TRUE(done.wait(3000));
        // The signal comes before the last duties have run, so a few more events are pumped before
        // the list is read.
        pumpEvents(2);
        EXPECT_EQ(
            startDuties(), QStringList({ "upgrade log", "refresh", "pull", "show config (log shown)" }));
        EXPECT_TRUE(KV::getSysBool(logKey, false));
        EXPECT_FALSE(HomeSwitchProviders::instance().assetSwitchProvider.value())
            << "the refreshed account switch shows at once";
        EXPECT_FALSE(home.leftSide()->itemKeys().contains("assets"));
    }
    // The next life of the page: this build's log was shown already.
    duties.clear();
    // The shown flag was saved by the first page, so this one skips the log, and its config entry
    // no longer carries the "log shown" mark.
    HomePage again;
    again.resize(1400, 800);
    QSignalSpy done(again.duties(), &HomePageDuties::upgradeLogDone);
    ASSERT_TRUE(done.wait(3000));
    pumpEvents(2);
    EXPECT_EQ(startDuties(), QStringList({ "refresh", "pull", "show config" }));
}

TEST_F(HomePageTest, SignedOutTheLogWaitsForAUserAndAFailedPullShowsNothing)
{
    const QString logKey = upgradeLogShownKey(DeviceInfoCompat::instance().packageInfo.buildNumber);
    auto *home = root(new HomePage());
    QSignalSpy done(home->duties(), &HomePageDuties::upgradeLogDone);
    // The signal also comes when there was no log to show, so it marks the end of that step and
    // not a display.
    ASSERT_TRUE(done.wait(3000));
    pumpEvents(2);
    EXPECT_EQ(startDuties(), QStringList({ "refresh", "pull" }));
    // The flag stays unset, so the log is still due when a user signs in.
    EXPECT_FALSE(KV::getSysBool(logKey, false));
}

TEST_F(HomePageTest, APageGoneBeforeItsSecondRunsNoDuty)
{
    {
        HomePage home;
        home.resize(1400, 800);
        // Long enough for the page to settle but far short of its second, so it is destroyed with
        // its duties still pending.
        pumpEvents(2);
    }
    // A page made afterwards runs its duties once its second has passed; the
    // first page's would have run before them, so each shows once.
    HomePage after;
    after.resize(1400, 800);
    QSignalSpy done(after.duties(), &HomePageDuties::upgradeLogDone);
    ASSERT_TRUE(pumpUntil([&] { return done.count() > 0; }, 3000));
    pumpEvents(2);
    const QStringList ran = startDuties();
    EXPECT_EQ(ran.count(QStringLiteral("refresh")), 1) << ran.join(',').toStdString();
    EXPECT_EQ(ran.count(QStringLiteral("pull")), 1) << ran.join(',').toStdString();
}

TEST_F(HomePageTest, AnAccountChangeFollowsTheUsersBottomNavigationChoice)
{
    // One widget is made up front and handed out by the route, so the test can compare identity
    // and read its record.
    auto *mobile = new MobileHomeStandIn();
    QPointer<MobileHomeStandIn> shown = mobile;
    NamedRoutes::define(Routes::kHomePageForMobileV2,
        [mobile](const QVariantMap &) { return pageRoute(Routes::kHomePageForMobileV2, mobile); });
    // Narrowed before the page is made, so the mobile layout is the first one built.
    resizeWindow({ 450, 800 });
    auto *home = root(new HomePage());
    ASSERT_EQ(home->fullPage(), mobile);
    EXPECT_EQ(HomePageDuties::homeV2MobileKey(), mobile);
    SwitchProvider &minimal = HomeSwitchProviders::instance().minimalBottomNavigationProvider;
    EXPECT_TRUE(minimal.value());

    signIn(QStringLiteral("u-2"));
    // Saved after signing in, so the choice is stored under u-2, the user the event will look up.
    KV::saveUserBool(QStringLiteral("home_minimal_bottom_navigation"), false);
    eventBus().sendEvent(QStringLiteral("account.change"), true);
    // No events are pumped in between: the provider has to change while the event is being sent.
    EXPECT_FALSE(minimal.value());
    ASSERT_TRUE(shown);
    // The set of tabs changed, so the narrow home is sent back to page 0, once.
    EXPECT_EQ(shown->pages, QList<int>({ 0 }));
    // The same choice again changes nothing.
    eventBus().sendEvent(QStringLiteral("account.change"), true);
    EXPECT_EQ(shown->pages, QList<int>({ 0 }));
}

TEST_F(HomePageTest, ComingBackKeepsThePeriodInStepAndSynchronises)
{
    // The hooks capture these two by reference. They are declared before the duties object and so
    // are destroyed after it.
    DateFilter shownPeriod = DateFilter::create(2024, 5);
    DateFilter today = DateFilter::create(2024, 5);
    HomePageDuties::PeriodHooks periods;
    periods.shown = [&] { return shownPeriod; };
    periods.setShown = [&](const DateFilter &f) { shownPeriod = f; };
    periods.today = [&] { return today; };
    QWidget page;
    HomePageDuties d(&page, periods, HomePageDuties::defaultServiceHooks());
    d.start();
    PageLifecycleListener *life = d.lifecycleListener();
    ASSERT_NE(life, nullptr);
    pumpEvents(2);
    // The platform's own state changes may reach the listener too; count ours.
    duties.clear();
    // One trip to the background and back, sent straight to the listener, so it does not depend on
    // the platform's window state.
    auto awayAndBack = [&] {
        life->didChangeAppLifecycleState(AppLifecycleState::paused);
        life->didChangeAppLifecycleState(AppLifecycleState::resumed);
        pumpEvents(1);
    };
    today = DateFilter::create(2024, 6);
    awayAndBack();
    // The shown period was still May, the one set automatically, so it follows today to June.
    EXPECT_EQ(shownPeriod, DateFilter::create(2024, 6)) << "left on the period the page set";
    EXPECT_EQ(duties, QStringList({ "sync" }));

    // March differs from June, the last automatic period, so it counts as chosen by hand and
    // stays, while the remembered automatic period still moves on to July.
    shownPeriod = DateFilter::create(2024, 3); // the user's own choice
    today = DateFilter::create(2024, 7);
    awayAndBack();
    EXPECT_EQ(shownPeriod, DateFilter::create(2024, 3));
    EXPECT_EQ(d.lastAutoHomeTime(), DateFilter::create(2024, 7));
    // Each return synchronises once, whether or not the period moved.
    EXPECT_EQ(duties, QStringList({ "sync", "sync" }));
}
} // namespace

#include "home_page_test.moc"
