/*
 * Runs the narrow home page in a real window and checks how its tab bar, floating add button and
 * current page answer to taps, keys and two switches. The minimal navigation and asset switches
 * decide which tabs exist, and so which page an index means; the page's content state holds the
 * current index and corrects it when the set changes. Bill selection and open sheets, counted in
 * shared providers, hide the bottom controls. The fixture resets these process-wide providers
 * around each test, and the bill entry route is stubbed to record the requested type.
 */
#include "common/records/record_services.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/startup/service_wiring.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/base/dv_tappable.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/home/duties/home_page_duties.h"
#include "ui/home/mobile/content_state.h"
#include "ui/home/mobile/home_add_button.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"
#include "ui/home/mobile/home_page_tab_bar_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The narrow home alone in a 420 by 760 window over a scratch database,
// reachable through the global key as the home page makes it.
class HomePageForMobileV2Test : public PresenterFixture {
protected:
    // The providers live as long as the process, so they are cleared before the page is built and
    // starts to watch them. The book is saved before it is made current, and its id 7 is the one
    // aBill uses.
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        Animations::setInstant(true);
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        HomeTimeProvider::resetForTest();
        HomeSwitchProviders::resetForTest();
        billBatchProvider().resetForTest();
        visibleSheetV2CountProvider().resetForTest();
        DataSyncerV2::instance().reset();
        NamedRoutes::resetForTest();
        NamedRoutes::define(Routes::kSubmitBill, [this](const QVariantMap &args) {
            // Logs the entry type; a call without one counts as 0, the expense.
            entries << args.value(QStringLiteral("initType"), 0).toInt();
            return pageRoute(Routes::kSubmitBill, new QLabel);
        });
        Book book(7, uid);
        book.name = QStringLiteral("Daily");
        awaitTask(BookDao().update(book));
        bookManager().switchBook(book, false);
    }
    void TearDown() override
    {
        // The global key is a bare pointer to the page, so it is cleared before the window, and
        // the page with it, is destroyed.
        HomePageDuties::homeV2MobileKey() = nullptr;
        host.reset();
        pumpEvents(5);
        billBatchProvider().resetForTest();
        visibleSheetV2CountProvider().resetForTest();
        HomeSwitchProviders::resetForTest();
        HomeTimeProvider::resetForTest();
        NamedRoutes::resetForTest();
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        PresenterFixture::TearDown();
    }

    // Shows the home with the given switches. The page is put under the global key before it is
    // pushed, so code that looks it up while it is being built finds it. The window is made active
    // because the key tests depend on keyboard focus.
    void open(bool minimal, bool asset)
    {
        auto &switches = HomeSwitchProviders::instance();
        host = std::make_unique<QWidget>();
        host->resize(420, 760);
        nav = new Navigator(host.get());
        nav->setGeometry(0, 0, 420, 760);
        home = new HomePageForMobileV2();
        HomePageDuties::homeV2MobileKey() = home.data();
        nav->pushPage(home, QStringLiteral("/"));
        host->show();
        QApplication::setActiveWindow(host.get());
        // The asset switch reads the account's setting when first watched.
        switches.minimalBottomNavigationProvider.set(minimal);
        switches.assetSwitchProvider.set(asset);
        pumpEvents(5);
    }
    ContentState *state() const { return home->state(); }
    // Null both when the tab is missing and when there is no bar at all. Fetch the button again
    // after a change, since the bar rebuilds its buttons.
    QWidget *tabButton(const QString &id) const
    {
        return home->tabBar() ? home->tabBar()->findChild<QWidget *>(id) : nullptr;
    }
    // Flips a switch on the open page and lets the events run, so that tabs and index have settled
    // before they are checked.
    void setSwitch(SwitchProvider &p, bool v)
    {
        p.set(v);
        pumpEvents(5);
    }
    // A bare bill that is not saved, enough to start a selection. A bill meant for the list needs
    // owner, status and a time in the shown period as well.
    static Bill aBill(qint64 id)
    {
        Bill b;
        b.id = id;
        b.bookId = 7;
        b.time = 1;
        return b;
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QPointer<HomePageForMobileV2> home;
    QList<int> entries;
};

TEST_F(HomePageForMobileV2Test, TheTabBarIsReachedAndWorkedByKeys)
{
    open(false, true);
    ASSERT_TRUE(home->tabBar());
    // The page is stored under the key, but this lookup hands back its content state.
    EXPECT_EQ(homeV2MobileKey(), state());
    ASSERT_TRUE(tabButton(QStringLiteral("home_tab_mine")));
    // Four pages and the add button between them make five items.
    EXPECT_EQ(home->tabBar()->items().size(), 5);
    // The five-item bar spans the window less 16 on each side.
    EXPECT_EQ(home->tabBar()->pillRect().width(), 420 - 32);

    QWidget *bill = tabButton(QStringLiteral("home_tab_bill"));
    bill->setFocus(Qt::TabFocusReason);
    // Keys go to whatever holds the focus, not to a fixed button, so the step from one tab to the
    // next is tested too.
    QTest::keyClick(host->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(host->focusWidget(), tabButton(QStringLiteral("home_tab_stat")));
    QTest::keyClick(host->focusWidget(), Qt::Key_Return);
    pumpEvents(5);
    EXPECT_EQ(state()->tabIndex(), 1);
    EXPECT_EQ(home->currentPageIndex(), 1);
    // The rebuilt bar keeps the focus where it was, now on a selected tab.
    ASSERT_TRUE(host->focusWidget());
    EXPECT_EQ(host->focusWidget()->objectName(), QStringLiteral("home_tab_stat"));
    EXPECT_TRUE(qobject_cast<DVTappable *>(host->focusWidget())->isChecked());
    QTest::keyClick(host->focusWidget(), Qt::Key_Space);
    pumpEvents(5);
    EXPECT_EQ(state()->tabIndex(), 1) << "the current tab scrolls to the top instead of switching";
}

TEST_F(HomePageForMobileV2Test, TappingTheCurrentTabScrollsToTheTop)
{
    for (int i = 0; i < 30; ++i) {
        Bill b = aBill(100 + i);
        b.userid = uid;
        b.status = 2;
        b.money = 1;
        // One bill an hour from the start of the period: the last, i = 29, falls 30 hours in, so
        // all of them are in the shown period.
        b.time = homeTimeProvider().value().getStartDayInSec() + 3600 * (i + 1);
        awaitTask(BillDao().insertOrReplace(b));
    }
    open(false, false);
    HomeBillSubPageV2 *tab = home->billTab();
    ASSERT_TRUE(tab);
    pumpUntil([&] { return tab->model()->rowCount() >= 30; }, 5000);
    QScrollBar *bar = tab->scrollArea()->verticalScrollBar();
    // A scroll bar clamps its value, so without this room setting it to 200 would stop short.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    QWidget *billTab = tabButton(QStringLiteral("home_tab_bill"));
    // The click lands 2 pixels from the left edge, so the whole width of the tab has to react and
    // not just its middle.
    QTest::mouseClick(billTab, Qt::LeftButton, {}, QPoint(2, billTab->height() / 2));
    pumpEvents(5);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(state()->tabIndex(), 0);
}

TEST_F(HomePageForMobileV2Test, LeavingTheBillTabEndsTheSelection)
{
    open(false, false);
    billBatchProvider().enterSelectionMode(aBill(1));
    EXPECT_TRUE(home->bottomControlsHidden());
    EXPECT_FALSE(home->tabBar()->isVisible());
    // Choosing the page that is already shown is not leaving it, so the selection survives; only
    // the move to page 1 ends it.
    state()->setCurrentPage(0);
    EXPECT_TRUE(billBatchProvider().state().isSelectionMode());
    state()->setCurrentPage(1);
    EXPECT_FALSE(billBatchProvider().state().isSelectionMode());
    pumpEvents(2);
    EXPECT_TRUE(home->tabBar()->isVisible());
}

TEST_F(HomePageForMobileV2Test, MinimalNavigationWithoutAssetsHasOnlyTheFloatingButton)
{
    open(true, false);
    EXPECT_FALSE(home->tabBar());
    HomeAddButton *fab = home->floatingAddButton();
    ASSERT_TRUE(fab);
    EXPECT_EQ(fab->objectName(), QStringLiteral("add_transaction_button"));
    EXPECT_EQ(fab->accessibleName(), S::a11y_add_bill_btn());
    // Its centre sits on the window's centre line near the bottom.
    EXPECT_NEAR(fab->geometry().center().x(), 210, 1);
    EXPECT_GT(fab->geometry().top(), 760 - 90);

    // A sheet or a selection removes it until it ends.
    visibleSheetV2CountProvider().show();
    EXPECT_FALSE(home->floatingAddButton());
    visibleSheetV2CountProvider().hide();
    ASSERT_TRUE(home->floatingAddButton());
    billBatchProvider().enterSelectionMode(aBill(1));
    EXPECT_FALSE(home->floatingAddButton());
    billBatchProvider().exitSelectionMode();
    ASSERT_TRUE(home->floatingAddButton());

    // Scrolling towards the end hides it; leaving the tab shows it again.
    state()->setBillFabVisible(false);
    // Scrolling, unlike a sheet, keeps the button and only fades it out. It must then let the
    // mouse through, or an unseen button would swallow taps meant for the bills below.
    EXPECT_DOUBLE_EQ(home->floatingAddButtonOpacity(), 0);
    EXPECT_TRUE(home->floatingAddButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    state()->setCurrentPage(1);
    EXPECT_TRUE(state()->addButtonVisible());
    state()->setCurrentPage(0);
    pumpEvents(5);
    ASSERT_TRUE(home->floatingAddButton());
    EXPECT_DOUBLE_EQ(home->floatingAddButtonOpacity(), 1);
}

TEST_F(HomePageForMobileV2Test, TheAddButtonAddsAnExpenseAndALongPressAnIncomeOnly)
{
    open(false, false);
    auto *add = qobject_cast<HomeAddButton *>(tabButton(QStringLiteral("home_tab_add_bill")));
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    pumpEvents(2);
    EXPECT_EQ(entries, QList<int> { 0 });
    nav->pop();
    pumpEvents(2);
    entries.clear();
    // Fetched again, as the bar may have been rebuilt while the entry page was open.
    add = qobject_cast<HomeAddButton *>(tabButton(QStringLiteral("home_tab_add_bill")));
    QTest::mousePress(add, Qt::LeftButton);
    // Held until the long press took effect: a loaded machine fires it late.
    ASSERT_TRUE(pumpUntil([&] { return !entries.isEmpty(); }, HomeAddButton::kLongPressMs + 5000));
    QTest::mouseRelease(add, Qt::LeftButton);
    pumpEvents(2);
    // A single entry of type 1: the release after a long press must not count as a tap and add an
    // expense too.
    EXPECT_EQ(entries, QList<int> { 1 });
}

TEST_F(HomePageForMobileV2Test, SwitchChangesMoveTheTabWhereItsPageWent)
{
    auto &switches = HomeSwitchProviders::instance();
    open(false, true);
    struct Step {
        int from;
        bool asset;
        int to;
    };
    // The steps build on one another, starting with assets on, and each one really flips the
    // switch. With assets the mine tab has index 3, without them 2, so an index kept as a bare
    // number would point to another page or past the end.
    const Step steps[] = {
        { 3, false, 0 }, // the mine tab goes: back to the bills
        { 2, true, 3 }, // the mine tab (2) moves to 3
        { 2, false, 0 }, // the asset tab goes
        { 1, true, 1 }, // statistics stays
    };
    for (const Step &s : steps) {
        state()->setCurrentPage(s.from);
        pumpEvents(2);
        setSwitch(switches.assetSwitchProvider, s.asset);
        EXPECT_EQ(state()->tabIndex(), s.to) << s.from << " asset " << s.asset;
        EXPECT_EQ(home->currentPageIndex(), s.to);
    }
    // The bar and the page list follow the switches.
    EXPECT_TRUE(tabButton(QStringLiteral("home_tab_mine")));
    setSwitch(switches.minimalBottomNavigationProvider, true);
    EXPECT_TRUE(tabButton(QStringLiteral("home_tab_asset")));
    EXPECT_FALSE(tabButton(QStringLiteral("home_tab_stat")));
    EXPECT_EQ(home->tabBar()->pillRect().width(), HomePageTabBarV2::kPillWidth);
}

// The same call gives three results, depending on the switches: minimal navigation leaves index 2
// alone, the full bar with assets goes to 3, and without assets it falls back to 0, the bills.
TEST_F(HomePageForMobileV2Test, AfterTheAssetSettingsTheHomeShowsTheAssetOrBillTab)
{
    auto &switches = HomeSwitchProviders::instance();
    open(true, true);
    state()->setCurrentPage(2);
    state()->restorePageAfterAssetSettings();
    EXPECT_EQ(state()->tabIndex(), 2) << "minimal navigation keeps the tab";
    setSwitch(switches.minimalBottomNavigationProvider, false);
    state()->restorePageAfterAssetSettings();
    EXPECT_EQ(state()->tabIndex(), 3);
    setSwitch(switches.assetSwitchProvider, false);
    state()->restorePageAfterAssetSettings();
    EXPECT_EQ(state()->tabIndex(), 0);
}

} // namespace
