/*
 * Shows the budget and weekly cards beside their settings sheets and checks how a choice travels
 * from one to the other. A tap on a sheet's switch changes the sheet, and for the budget also a
 * temporary setting the card follows at once; _onConfirm() stores the choice. Card and sheet are
 * never connected by the tests: they meet in process-wide providers, which is why the fixture
 * resets those before and after each test. Where a card reacts through a background load, the
 * tests pump events until it has caught up.
 */
#include "common/time/local_date.h"
#include "core/budget/budget_entry_settings.h"
#include "core/budget/home_budget_loader.h"
#include "core/functions.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "database/book_dao.h"
#include "database/user_budget_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/home/budget/budget_entry_for_mobile.h"
#include "ui/home/weekly/weekly_entry_widget.h"
#include "ui/widget/switch_button.h"

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The narrow home's budget and weekly cards with their settings sheets, over
// a scratch database: book 7 current, a month budget of 500, Berlin time.
class HomeCardsTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // The clock takes milliseconds while localSeconds() gives seconds.
        clock->clock->setMs(localSeconds(2024, 3, 14, 12) * 1000);
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
        HomeTimeProvider::resetForTest();
        WeeklyEntryStatNotifier::resetForTest();
        homeBudgetEnableProvider().resetForTest();
        Book book(7, uid);
        book.name = QStringLiteral("Book");
        awaitTask(BookDao().update(book));
        // The book is stored before it becomes the current one, and the budget below is saved
        // under the same id 7.
        bookManager().switchBook(book, false);
        const DateFilter march = DateFilter::create(2024, 3);
        UserBudget full(
            7, 1, UserBudget::buildTypeByFilter(march), UserBudget::buildTypeInfo(march), uid, 500);
        full.budgetId = 1;
        std::vector<UserBudget> list { full };
        EXPECT_TRUE(awaitTask(UserBudgetDao().saveBudgetList(7, march, std::move(list))));
        // No server fetch: the period was fetched just now.
        recordExpire(HomeBudgetLoader::homeBudgetRefreshKey(march, book));
        // Set last, when the budget and its fetch mark are already in place for any load that the
        // new period starts.
        homeTimeProvider().set(march);
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        WeeklyEntryStatNotifier::resetForTest();
        homeBudgetEnableProvider().resetForTest();
        HomeTimeProvider::resetForTest();
        PresenterFixture::TearDown();
    }
    // Calls the switch's handler directly, so the sheets need not be shown or laid out; `index`
    // counts the choices from 0.
    static void tap(SwitchButton *s, int index) { s->handleTap(index); }

    // A member is built before SetUp() runs, so the local times worked out there already fall in
    // this zone.
    ScopedTimeZone zone { kBerlinTz };
    QStringList shown;
};

TEST_F(HomeCardsTest, BudgetSheetPreviewsAtOnceAndStoresOnConfirm)
{
    BudgetEntryForMobile card;
    card.resize(360, 120);
    card.show();
    // hasFull turns true once the stored budget has been read. The fixture saves no bills, so
    // nothing is spent and all 500 are left.
    ASSERT_TRUE(pumpUntil([&] { return card.isVisible() && card.figures().hasFull; }, 5000));
    EXPECT_EQ(card.figures().leftLineShort, S::common_money_left() + QStringLiteral(":500.00"));

    BudgetEntrySettingSheet sheet;
    // Style 1 means shown and 0 hidden, while the switch counts the other way: its index 1 is
    // "Hide".
    EXPECT_EQ(sheet.style(), 1);
    // "Hide" hides the card before anything is stored, and the Type row goes.
    tap(sheet.findChild<SwitchButton *>(QStringLiteral("budget_entry_style")), 1);
    EXPECT_TRUE(pumpUntil([&] { return !card.isVisible(); }, 5000));
    // Still the stored value: the card is hidden by the temporary setting alone.
    EXPECT_EQ(enableBudgetEntry(7).style, 1);
    EXPECT_FALSE(sheet.findChild<SwitchButton *>(QStringLiteral("budget_entry_type")));

    sheet._onConfirm();
    // Confirming drops the temporary setting. The card then depends on the stored style, which
    // must be 0 by now, or it would come back.
    ASSERT_TRUE(pumpUntil([&] { return !homeBudgetTempSettingProvider().value(); }, 5000));
    EXPECT_EQ(enableBudgetEntry(7).style, 0);
    EXPECT_TRUE(shown.contains(S::budget_hide_hint()));
    EXPECT_FALSE(card.isVisible());
}

// In the narrow home the card lies in a plain column of a scroll area,
// which asks for no height by width: the chart must keep its ratio there
// rather than shrink to a few pixels.
TEST_F(HomeCardsTest, TheWeeklyChartKeepsItsHeightInAPlainColumn)
{
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    auto *card = new WeeklyEntryWidget(true);
    layout->addWidget(card);
    // The stretch takes the spare height of the column, so the card gets only what it asks for
    // itself and cannot pass by being pulled tall.
    layout->addStretch(1);
    scroll.setWidget(column);
    scroll.resize(480, 900);
    scroll.show();
    auto &n = weeklyEntryParamProvider();
    ASSERT_TRUE(pumpUntil([&] { return !n.loading() && n.data(); }, 5000));
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Looked up again on every round, since the chart may not exist until the data has
            // arrived.
            auto *chart = card->findChild<QWidget *>(QStringLiteral("weekly_chart"));
            return chart && chart->isVisible();
        },
        5000));
    QWidget *area = card->findChild<QWidget *>(QStringLiteral("weekly_entry_chart_area"));
    ASSERT_NE(area, nullptr);
    // The area must be at least its width divided by 3.6 high, less one pixel for rounding: 468
    // wide needs 129.
    ASSERT_TRUE(pumpUntil([&] { return area->height() >= area->width() / 3.6 - 1; }, 5000))
        << area->width() << "x" << area->height();
    auto *chart = card->findChild<QWidget *>(QStringLiteral("weekly_chart"));
    EXPECT_GE(chart->height(), area->height() - 1);
}

TEST_F(HomeCardsTest, WeeklySheetHidesTheCardAndTheTypeRowFollowsTheRange)
{
    WeeklyEntryWidget card(true);
    card.resize(360, 200);
    card.show();
    auto &n = weeklyEntryParamProvider();
    ASSERT_TRUE(pumpUntil([&] { return !n.loading(); }, 5000));
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.title(), S::weekly_stat_title_week_spend());

    // The range switch has index 0 for hidden, 1 for this week and 2 for the last 7 days, so a
    // sheet opened on the current code starts at 1.
    WeeklyEntrySettingSheet sheet(n.params().code, nullptr);
    EXPECT_EQ(sheet.rangeChoice(), 1);
    ASSERT_TRUE(sheet.findChild<SwitchButton *>(QStringLiteral("weekly_stat_type")));
    tap(sheet.findChild<SwitchButton *>(QStringLiteral("weekly_stat_range")), 0);
    EXPECT_FALSE(sheet.findChild<SwitchButton *>(QStringLiteral("weekly_stat_type")));
    sheet._onConfirm();
    EXPECT_TRUE(shown.contains(S::weekly_hide_hint()));
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(7), WeeklyEntryHelper::kHidden);
    // Checked without pumping: the weekly card hides during the confirm itself.
    EXPECT_FALSE(card.isVisible());

    // Back to the last 7 days' income: the card shows again with its title.
    WeeklyEntrySettingSheet again(WeeklyEntryHelper::kHidden, nullptr);
    // The range has to be chosen first. While it is hidden there is no type switch, and
    // findChild() on the next line would give null.
    tap(again.findChild<SwitchButton *>(QStringLiteral("weekly_stat_range")), 2);
    tap(again.findChild<SwitchButton *>(QStringLiteral("weekly_stat_type")), 1);
    again._onConfirm();
    ASSERT_TRUE(pumpUntil([&] { return card.isVisible() && !n.loading(); }, 5000));
    EXPECT_EQ(card.title(), S::weekly_stat_title_latest7days_income());
}

} // namespace
