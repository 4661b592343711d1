/*
 * Runs the bill tab against a real bill table, with the current book, the shown period and the
 * feature switches held in shared providers. Tests change the data first and then send the
 * matching event or set a provider, because the tab learns of a change only through these. They
 * then read the list model, the head cards, the month totals, or the routes recorded in pushed and
 * lastArgs. The providers and routes outlive a single test, so the fixture resets them on both
 * sides of it.
 */
#include "../home_book_fixture.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/eventbus/event_bus.h"
#include "core/home_page/home_budget_refresh_provider.h"
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/startup/service_wiring.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "support/session_reset.h"
#include "ui/base/animations.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/billpreview/v2/bill_preview_v2_routes.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/home/mobile/home_bill_head_items.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_v2_scroll_gradient_overlay.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using HomeMobileRules::kBudget;
using HomeMobileRules::kEmptyHint;
using HomeMobileRules::kPeriodHeader;
using HomeMobileRules::kSyncEntry;
using HomeMobileRules::kWeekly;

namespace {

// The bill tab over a scratch database, the root page of a navigator: a
// signed-in user whose current book is book 7, in Berlin time on 14 March
// 2024.
class HomeBillSubPageV2Test : public HomeBookFixture {
protected:
    void SetUp() override
    {
        HomeBookFixture::SetUp();
        Animations::setInstant(true);
        // These objects are shared by the whole process, so values left by an earlier test are
        // cleared before the tab can read them.
        HomeSwitchProviders::resetForTest();
        billBatchProvider().resetForTest();
        NamedRoutes::resetForTest();
        registerBillPreviewV2Routes();
        for (RouteName name :
            { Routes::kHomeStatSubV2, Routes::kSubmitBill, Routes::kSearch, Routes::kCalendarHub }) {
            const QString n = name;
            // The page is a plain label, and what counts is the record of the name and arguments.
            // The name is captured by value because the builder runs long after this loop has
            // ended.
            NamedRoutes::define(name, [this, n](const QVariantMap &args) {
                pushed << n;
                lastArgs = args;
                return pageRoute(n, new QLabel(n));
            });
        }
        // The order matters: the book held last is the current one, so 7 has to follow 8.
        holdBook(8);
        holdBook(7);
        putMarchBills();
    }
    void TearDown() override
    {
        // The tab is destroyed before the providers are reset, so it does not react to the resets,
        // and before the routes go whose builders capture this fixture.
        host.reset();
        pumpEvents(5);
        billBatchProvider().resetForTest();
        HomeSwitchProviders::resetForTest();
        NamedRoutes::resetForTest();
        // Back to the test binary's default: later suites in this process expect it.
        Animations::setInstant(true);
        HomeBookFixture::TearDown();
    }

    // Returns once the first load is done, so a test can read the model straight away. Anything
    // that must shape that first load, such as the period, the user or extra bills, has to be set
    // before this call.
    void open(QSize size = { 420, 760 })
    {
        host = std::make_unique<QWidget>();
        host->resize(size);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(QPoint(0, 0), size));
        tab = new HomeBillSubPageV2();
        nav->pushPage(tab, QStringLiteral("/"));
        host->show();
        waitUntil([&] { return tab->loaded(); });
        ASSERT_TRUE(tab->loaded());
    }
    // The ids keep the order of the rows, so comparisons with this list check the sorting as well
    // as the content.
    QList<qint64> shownIds() const { return billIds(tab->model()); }
    // Day headers carry no bill and are passed over. The result is -1 when the bill is not shown.
    int rowOf(qint64 id) const
    {
        const BillListModel *m = tab->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->rowAt(r).bill && m->rowAt(r).bill->id == id)
                return r;
        return -1;
    }
    QPoint rowCentre(int row) const
    {
        return tab->listView()->visualRect(tab->listView()->model()->index(row, 0)).center();
    }
    // A missing bill comes back as a default one, so callers use ids they know to be in the table.
    Bill stored(qint64 id)
    {
        const auto b = awaitTask(BillDao().findById(id));
        return b ? *b : Bill();
    }
    // The pumped events give the tab time to react, so a test can check the list right after this
    // call. Full reloads take longer and need waitUntil().
    static void send(const QString &name, const QVariant &payload = {})
    {
        EventBus::instance().sendEvent(name, payload);
        pumpEvents(2);
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    // Becomes null when the window is destroyed, and open() then sets it to the new tab.
    QPointer<HomeBillSubPageV2> tab;
    QStringList pushed;
    QVariantMap lastArgs;
};

TEST_F(HomeBillSubPageV2Test, ShowsTheBooksPeriodUnderItsHeadCards)
{
    open();
    // The newest bill comes first.
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 2, 1 }));
    EXPECT_EQ(tab->headItems(), (QList<int> { kPeriodHeader, kSyncEntry, kBudget, kWeekly }));
    ASSERT_NE(tab->headCard(kPeriodHeader), nullptr);
    // The list starts below the app bar and ends clear of the tab bar.
    EXPECT_GE(tab->listView()->y(), 56);
    EXPECT_GE(tab->listView()->height(), 3 * 40);
    EXPECT_EQ(tab->findChild<QWidget *>(QStringLiteral("home_bill_footer"))->height(), 88);
}

TEST_F(HomeBillSubPageV2Test, AddedBillsJoinOnlyWhenTheyBelongAndBudgetsReloadAnyway)
{
    open();
    // The refresh value only counts up, so the test keeps the start value and checks the
    // difference.
    const qint64 budget = homeBudgetRefreshProvider().value();
    // Each of the three bills tests one condition: this one fits, the next starts at midnight on 1
    // April, just past the period, and the third has this one's time but belongs to book 8.
    Bill inside = putBill(10, 7, localSeconds(2024, 3, 5, 8), 5);
    Bill outside = putBill(11, 7, localSeconds(2024, 4, 1, 0), 6);
    Bill otherBook = putBill(12, 8, localSeconds(2024, 3, 5, 8), 7);
    send(QStringLiteral("bill.add"), QVariant::fromValue(outside));
    send(QStringLiteral("bill.add"), QVariant::fromValue(otherBook));
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 2, 1 }));
    send(QStringLiteral("bill.add"), QVariant::fromValue(inside));
    // Bill 10 is placed by its time, between 3 and 2, and not simply put on top.
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 10, 2, 1 }));
    // Three events raise the value by three, although only one of the bills joined the list.
    EXPECT_EQ(homeBudgetRefreshProvider().value(), budget + 3);
}

TEST_F(HomeBillSubPageV2Test, AnEditedBillLeavesOrEntersTheShownBookAndPeriod)
{
    open();
    struct Step {
        qint64 id;
        qint64 book;
        qint64 time;
        // The rows expected after this step, with all earlier steps still in effect.
        QList<qint64> shown;
    };
    const Step steps[] = {
        { 1, 8, localSeconds(2024, 3, 2, 9), { 3, 2 } }, // to another book
        { 2, 7, localSeconds(2024, 1, 2, 9), { 3 } }, // to another month
        { 4, 7, localSeconds(2024, 3, 4, 9), { 3, 4 } }, // in from another month
        { 5, 7, localSeconds(2024, 3, 3, 8), { 3, 4, 5 } }, // in from another book
        { 3, 7, localSeconds(2024, 3, 1, 8), { 4, 5, 3 } }, // moved within the period
    };
    // The steps build on each other: bills 1 and 2 leave, 4 and 5 come in, and bill 3 drops to the
    // end because 1 March is now the earliest time shown.
    for (const Step &s : steps) {
        Bill b = stored(s.id);
        b.bookId = s.book;
        b.time = s.time;
        // The table is updated before the event, so both sources agree whether the tab uses the
        // payload or reads the bill again.
        awaitTask(BillDao().insertOrReplace(b));
        send(QStringLiteral("bill.edit"), QVariant::fromValue(b));
        EXPECT_EQ(shownIds(), s.shown) << "after bill " << s.id;
    }
    // The totals follow the rows: 2500 in, 40 + 60 out.
    EXPECT_DOUBLE_EQ(tab->monthData().totalSpend(), 100);
    EXPECT_DOUBLE_EQ(tab->monthData().totalIncome(), 2500);
}

TEST_F(HomeBillSubPageV2Test, DeletesDropTheirRowAndEmptyPayloadsChangeNothing)
{
    open();
    send(QStringLiteral("bill.delete"));
    // A payload that is not a bill must be ignored just like a missing one.
    send(QStringLiteral("bill.delete"), QVariant(42));
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 2, 1 }));
    // The bill is still in the table here, so it is the event alone that takes the row out.
    send(QStringLiteral("bill.delete"), QVariant::fromValue(stored(2)));
    EXPECT_EQ(shownIds(), (QList<qint64> { 3, 1 }));
}

TEST_F(HomeBillSubPageV2Test, ANewPeriodAndABookSwitchReload)
{
    open();
    homeTimeProvider().set(DateFilter::create(2024, 2));
    // A new period is loaded asynchronously, so the test waits for the expected rows instead of
    // pumping a fixed number of events.
    waitUntil([&] { return shownIds() == QList<qint64> { 4 }; });
    EXPECT_EQ(shownIds(), (QList<qint64> { 4 }));
    auto *button = tab->findChild<HomeBillDateButton *>(QStringLiteral("home_month_selector"));
    ASSERT_NE(button, nullptr);
    // The expected title comes from the same function the button uses, which keeps the check
    // independent of the language.
    EXPECT_EQ(button->title(), HomeBillSubPageV2::_buildDateTitle(DateFilter::create(2024, 2)));

    // A book switch goes back to the book's default period (this month).
    holdBook(8);
    // The event names no book, so the new current book has to be in place before it is sent. Bill
    // 5 lies in March, so its row also shows that the period has left February.
    send(QStringLiteral("book.switch"));
    waitUntil([&] { return shownIds() == QList<qint64> { 5 }; });
    EXPECT_EQ(shownIds(), (QList<qint64> { 5 }));
    // A sync that changed nothing does not reload; one that did, does.
    putBill(13, 8, localSeconds(2024, 3, 6, 8), 1);
    // Bill 13 was written without a bill.add event, so only a reload can bring it into the list.
    // That makes its absence here, and its arrival after the second event, a reliable sign.
    send(QStringLiteral("bill.on_sync_success"), QVariantList { 0 });
    pumpEvents(20);
    EXPECT_EQ(shownIds(), (QList<qint64> { 5 }));
    send(QStringLiteral("bill.on_sync_success"), QVariantList { 1 });
    waitUntil([&] { return shownIds().size() == 2; });
    EXPECT_EQ(shownIds(), (QList<qint64> { 13, 5 }));
}

TEST_F(HomeBillSubPageV2Test, PeriodTitles)
{
    DateFilter range;
    range.setTimeRangeFilter(
        QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    EXPECT_EQ(HomeBillSubPageV2::_buildDateTitle(DateFilter()), S::all());
    EXPECT_EQ(HomeBillSubPageV2::_buildDateTitle(range), QStringLiteral("--"));
    EXPECT_TRUE(
        HomeBillSubPageV2::_buildDateTitle(DateFilter::create(2024)).contains(QStringLiteral("2024")));
    // The digits of 2024 contain no 3, so a 3 in the title could only come from a month.
    EXPECT_FALSE(HomeBillSubPageV2::_buildDateTitle(DateFilter::create(2024)).contains(QStringLiteral("3")));
}

TEST_F(HomeBillSubPageV2Test, AppBarButtonsFollowTheSwitches)
{
    open();
    struct Case {
        bool minimal, asset;
        QStringList buttons;
    };
    // The statistics button appears only under minimal navigation. The mine button is missing only
    // when the asset tab is on and navigation is not minimal.
    const Case cases[] = {
        { true, true,
            { "home_search_button", "home_calendar_button", "home_statistics_button", "home_mine_button" } },
        { false, false, { "home_search_button", "home_calendar_button", "home_mine_button" } },
        { false, true, { "home_search_button", "home_calendar_button" } },
    };
    auto &switches = HomeSwitchProviders::instance();
    for (const Case &c : cases) {
        // The switches change while the tab is open, so the bar has to rebuild itself without a
        // new tab.
        switches.minimalBottomNavigationProvider.set(c.minimal);
        switches.assetSwitchProvider.set(c.asset);
        pumpEvents(2);
        QStringList shown;
        // The names are looked up in a fixed order, so this checks which buttons exist and not how
        // they are arranged.
        for (const char *id :
            { "home_search_button", "home_calendar_button", "home_statistics_button", "home_mine_button" })
            if (tab->appBar()->findChild<QWidget *>(QString::fromLatin1(id)))
                shown << QString::fromLatin1(id);
        EXPECT_EQ(shown, c.buttons) << c.minimal << c.asset;
    }
    // The calendar opens on the displayed month.
    QTest::mouseClick(
        tab->appBar()->findChild<QWidget *>(QStringLiteral("home_calendar_button")), Qt::LeftButton);
    pumpEvents(2);
    // value(0) gives an empty string when nothing was pushed, so a dead button fails the check
    // instead of reading past the end.
    EXPECT_EQ(pushed.value(0), Routes::kCalendarHub);
    EXPECT_EQ(lastArgs.value(QStringLiteral("month")).toInt(), 3);
}

TEST_F(HomeBillSubPageV2Test, TheHeaderTapPushesStatisticsUnderMinimalNavigation)
{
    HomeSwitchProviders::instance().minimalBottomNavigationProvider.set(true);
    open();
    auto *card = qobject_cast<MainBillListTopHeaderMobile *>(tab->headCard(kPeriodHeader));
    ASSERT_NE(card, nullptr);
    QWidget *header = card->header();
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, 8));
    pumpEvents(5);
    EXPECT_EQ(pushed, QStringList { Routes::kHomeStatSubV2 });
    EXPECT_TRUE(lastArgs.value(QStringLiteral("showBack")).toBool());
}

TEST_F(HomeBillSubPageV2Test, RowsOpenTheDetailSheetAndALongPressStartsTheSelection)
{
    open();
    QWidget *viewport = tab->listView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(rowOf(2)));
    // The detail sheet uses its real route and leaves no entry in pushed, so the navigator's top
    // page is checked instead.
    waitUntil([&] { return nav->top() && nav->top()->name() == Routes::kBillPreviewSheetV2; });
    ASSERT_TRUE(nav->top());
    EXPECT_EQ(nav->top()->name(), Routes::kBillPreviewSheetV2);
    nav->pop();
    // Depth 1 means only the tab is left, and the next click can reach the list again.
    waitUntil([&] { return nav->depth() == 1; });

    // A day header opens a new expense on its day at the current time.
    int group = -1;
    // Stops at the first header, which belongs to the newest day, 10 March.
    for (int r = 0; r < tab->model()->rowCount() && group < 0; ++r)
        if (tab->model()->rowAt(r).isGroup())
            group = r;
    ASSERT_GE(group, 0);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(group));
    pumpEvents(2);
    EXPECT_EQ(pushed.value(0), Routes::kSubmitBill);
    EXPECT_EQ(lastArgs.value(QStringLiteral("billTime")).toLongLong(), localSeconds(2024, 3, 10, 12));
    nav->pop();
    pumpEvents(2);

    // The hook is called directly, which spares the test from holding the mouse down for the
    // length of a long press.
    tab->batchHook()->longPress(tab->listView()->model()->index(rowOf(1), 0));
    ASSERT_TRUE(billBatchProvider().state().isSelectionMode());
    // The footer grows from 88 to 96 while a selection is active.
    EXPECT_EQ(tab->findChild<QWidget *>(QStringLiteral("home_bill_footer"))->height(), 96);
    // While selecting, a tap toggles instead of opening.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(rowOf(3)));
    pumpEvents(2);
    // The long press had already selected bill 1, so the tap on bill 3 makes two.
    EXPECT_EQ(billBatchProvider().state().bills().size(), 2);
    EXPECT_EQ(nav->depth(), 1);
    // Select all over the tab's rows, then again ends the selection.
    tab->batchHook()->onSelectAll();
    // With all three bills selected, the same call works as its own opposite: it clears the
    // selection and leaves the mode.
    EXPECT_EQ(billBatchProvider().state().selectedCount(), 3);
    tab->batchHook()->onSelectAll();
    EXPECT_FALSE(billBatchProvider().state().isSelectionMode());
}

TEST_F(HomeBillSubPageV2Test, ScrollingFadesTheTopGradientIn)
{
    // The remainder spreads the 40 bills over 1 to 12 March, which adds day headers as well as
    // rows and makes the page long enough to scroll.
    for (int i = 0; i < 40; ++i)
        putBill(100 + i, 7, localSeconds(2024, 3, 1 + i % 12, 8), 1);
    open();
    QScrollBar *bar = tab->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    EXPECT_DOUBLE_EQ(tab->overlay()->progress(), 0);
    bar->setValue(36);
    // The fade grows evenly with the scroll position: 36 gives one half, so it is complete at 72
    // and larger values stay at 1.
    EXPECT_DOUBLE_EQ(tab->overlay()->progress(), 0.5);
    bar->setValue(500);
    EXPECT_DOUBLE_EQ(tab->overlay()->progress(), 1);
    bar->setValue(0);
    EXPECT_DOUBLE_EQ(tab->overlay()->progress(), 0);
}

TEST_F(HomeBillSubPageV2Test, ASignedOutEmptyPeriodShowsTheWelcomeOnce)
{
    NamedRoutes::define(Routes::kWelcomeV2, [this](const QVariantMap &) {
        pushed << Routes::kWelcomeV2;
        return pageRoute(Routes::kWelcomeV2, new QLabel);
    });
    // The user and the period are set before the tab opens, because the welcome is decided by what
    // the first load finds.
    useSessionUser(QString(), std::nullopt);
    homeTimeProvider().set(DateFilter::create(2023, 1));
    open();
    pumpEvents(5);
    EXPECT_EQ(pushed, QStringList { Routes::kWelcomeV2 });
    // Without a user the sync and weekly cards are gone, and the empty period adds the hint.
    EXPECT_EQ(tab->headItems(), (QList<int> { kPeriodHeader, kBudget, kEmptyHint }));
    // A second tab in the same process must not push the welcome again, so the fact that it was
    // shown has to outlive the first tab.
    host.reset();
    pumpEvents(5);
    open();
    pumpEvents(5);
    EXPECT_EQ(pushed, QStringList { Routes::kWelcomeV2 });
}

} // namespace
