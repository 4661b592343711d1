// The statistics page, the single statistics page and the calendar hub,
// opened by their routes over a scratch database and driven by clicks.
#include "../../billlist/pack_row_taps.h"
#include "../stat_ui_fixture.h"
#include "common/records/record_services.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/calendarhub/calendar_hub_rules.h"
#include "core/config/user_api_configs.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/period/category_date_provider.h"
#include "core/routes/route_names.h"
#include "core/search/bill_image_loader.h"
#include "core/startup/service_wiring.h"
#include "core/statistics/single_stat_providers.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/await.h"
#include "support/bill_rows.h"
#include "ui/base/dv_tappable.h"
#include "ui/batch/bill_batch_operation_panel.h"
#include "ui/billfilter/bill_list_by_bill_flag.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/calendarhub/calendar_item_with_detail_widget.h"
#include "ui/gallery/bill_image_gallery_page.h"
#include "ui/home/mobile/sub_cate_stat_list_sheet_v2.h"
#include "ui/search/filter_dim_layer.h"
#include "ui/statistics/category/category_date_filter_panel.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/category/single_stat_time_bar_chart.h"
#include "ui/statistics/controls/stat_top_items_cell_widget.h"
#include "ui/statistics/page/bill_stat_page.h"
#include "ui/statistics/page/stat_top_items_widget.h"
#include "ui/statistics/ranking/category_stat_widget.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Animations run for real while it lives; tests land at once again after.
struct RealAnimations {
    RealAnimations() { Animations::setInstant(false); }
    // The destructor sets instant mode instead of restoring an earlier value, so two of these must
    // not be nested: the end of the inner one would stop the animations of the outer one. It also
    // runs when a failed ASSERT returns from the test, which keeps the next test instant.
    ~RealAnimations() { Animations::setInstant(true); }
};

// Opens pages through their named routes over stored bills. A test writes bills with save(), opens
// a page with pushed() or statPageFor(), and then polls with pumpUntil(), because loading ends
// some turns of the event loop later. The waits have a time limit, so a page that never loads
// fails the test instead of hanging it.
class StatPagesTest : public StatUiFixture {
protected:
    void SetUp() override
    {
        StatUiFixture::SetUp();
        // Bill rows name their kinds through the wired texts, as the app does.
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        SingleStatProviders::instance().resetForTest();
        // Category 10 is a top-level one: level 1, with -1 for no parent. bill() and food() refer
        // to the same id, so the three must stay in step.
        Json row = Json::object();
        row["id"] = 10;
        row["name"] = "Food";
        row["type"] = 0;
        row["bookid"] = 1;
        row["parentid"] = -1;
        row["level"] = 1;
        row["userid"] = uid.toStdString();
        putRow(QStringLiteral("category"), row);
    }

    void TearDown() override
    {
        // The base teardown runs while the text hook is still wired. Only then is the hook
        // dropped, so it does not outlive this test.
        StatUiFixture::TearDown();
        RecordServices::reset();
    }

    Bill bill(qint64 id, int type, double money, qint64 time)
    {
        Bill b = billAt(id, uid, 1, type, money, time, Bill::StatusSynced);
        // Only type 0 gets category 10. Tests that need a category on another type, or a
        // sub-category, set cateid on the returned bill themselves.
        b.cateid = type == 0 ? std::optional<qint64>(10) : std::nullopt;
        return b;
    }
    // Blocks until the write is done, so a page opened on the next line finds the bills.
    void save(std::vector<Bill> bills) { awaitTask(BillDao().saveAll(std::move(bills))); }

    template<typename W> W *topPage() const { return nav->top() ? nav->top()->findChild<W *>() : nullptr; }
    template<typename W> W *pushed(RouteName name, const QVariantMap &args = {})
    {
        // Pushes the route, then polls for up to 3 seconds until a page of type W is under the
        // host. The result is null when none appears, so callers check it. A page that is found
        // may still be loading its data.
        NamedRoutes::push(name, args, nav);
        pumpEvents(20);
        W *page = nullptr;
        pumpUntil([&] { return (page = findPage<W>()) != nullptr; }, 3000);
        return page;
    }
    // The single statistics page of one subject once it shows; null, and a
    // failure, when it does not.
    SingleStatPage *statPageFor(const char *subject, const QVariant &value)
    {
        // The subject is both the key of the route argument and the word in the failure text, so
        // it must be a key the route reads, such as category or tagGroup.
        const QVariantMap args { { QString::fromLatin1(subject), value } };
        auto *page = pushed<SingleStatPage>(Routes::kSingleStat, args);
        if (!page) {
            // A fatal ASSERT only works in a function returning void, so the failure is added by
            // hand and null tells the caller to stop.
            ADD_FAILURE() << "no page for the " << subject;
            return nullptr;
        }
        if (!pumpUntil([&] { return page->state() == SingleStatPage::State::Shown; }, 5000)) {
            ADD_FAILURE() << "the page for the " << subject << " never shows";
            return nullptr;
        }
        return page;
    }
    // The spending category 10 the bills of type 0 are in.
    Category food() const
    {
        // The id, book, user and name repeat the row written in SetUp(), so a filter on this
        // object matches the stored bills.
        Category c(0);
        c.id = 10;
        c.bookId = 1;
        c.userid = uid;
        c.name = QStringLiteral("Food");
        return c;
    }
    template<typename W> W *findPage() const
    {
        for (W *w : host->findChildren<W *>())
            return w;
        return nullptr;
    }
};

TEST_F(StatPagesTest, TheStatisticsPageStartsOnItsPeriodAndItsRowsOpenTheBills)
{
    // February holds 10 + 20.5 = 30.5 of spending and 100 of income. The bill of 99 on 1 March is
    // just outside the period, so a wrong upper bound would turn the first cell into 129.5.
    save({ bill(1, 0, 10, localSeconds(2026, 2, 3, 9)), bill(2, 0, 20.5, localSeconds(2026, 2, 4, 9)),
        bill(3, 1, 100, localSeconds(2026, 2, 5, 9)), bill(4, 0, 99, localSeconds(2026, 3, 1, 9)) });
    auto *page = pushed<BillStatPage>(
        Routes::kBillStat, { { "dateFilter", QVariant::fromValue(DateFilter::create(2026, 2)) } });
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return page->statistics().bills.has_value(); }, 5000));
    EXPECT_EQ(statFilters().dateFilter(), DateFilter::create(2026, 2)) << "the period from the home screen";

    QStringList values;
    for (StatTopItemsCellWidget *cell : page->topItems()->cellWidgets())
        values << cell->accessibleName();
    ASSERT_GE(values.size(), 3);
    EXPECT_TRUE(values[0].contains(QStringLiteral("30.5"))) << values[0].toStdString();
    EXPECT_TRUE(values[1].contains(QStringLiteral("100"))) << values[1].toStdString();
    EXPECT_EQ(page->findChildren<CategoryStatWidget *>().size(), 1);

    tap(find<QWidget>(QStringLiteral("stat_all_records")));
    ASSERT_NE(nav->top(), nullptr);
    EXPECT_EQ(nav->top()->name(), QStringLiteral("stat_date_sheet"));
}

TEST_F(StatPagesTest, AParentCategoryOpensItsSubCategoryBreakdown)
{
    Json sub = Json::object();
    sub["id"] = 11;
    sub["name"] = "Lunch";
    sub["type"] = 0;
    sub["bookid"] = 1;
    sub["parentid"] = 10;
    sub["level"] = 2;
    sub["userid"] = uid.toStdString();
    putRow(QStringLiteral("category"), sub);
    // bill() puts a type 0 bill in category 10, so the sub-category is set afterwards. Bill 1
    // stays on the parent itself.
    Bill lunch = bill(5, 0, 8, localSeconds(2026, 2, 6, 12));
    lunch.cateid = 11;
    save({ bill(1, 0, 10, localSeconds(2026, 2, 3, 9)), lunch });
    auto *page = pushed<BillStatPage>(
        Routes::kBillStat, { { "dateFilter", QVariant::fromValue(DateFilter::create(2026, 2)) } });
    ASSERT_NE(page, nullptr);
    // Bill 5 in category 11 counts under its parent, so two bills in two categories still make one
    // row.
    ASSERT_TRUE(pumpUntil([&] { return page->findChildren<CategoryStatWidget *>().size() == 1; }, 5000));
    tap(page->findChildren<CategoryStatWidget *>().first());
    ASSERT_TRUE(
        pumpUntil([&] { return nav->top() && nav->top()->name() == Routes::kSubCateStatListSheetV2; }, 3000));
    auto *sheet = nav->top()->findChild<SubCateStatListSheetV2 *>();
    ASSERT_NE(sheet, nullptr);
    // The category's own part and its one sub-category.
    ASSERT_EQ(sheet->rows().size(), 2);
    tap(sheet->rows().last());
    ASSERT_TRUE(pumpUntil([&] { return nav->top() && nav->top()->name() == "stat_category_sheet"; }, 3000));
}

TEST_F(StatPagesTest, TheSummaryFoldsFromFiveCellsAndKeepsItsFoldAcrossResults)
{
    // An empty result has three cells, as the end of the test shows. The transfer and the
    // addCreditHuanKuan() amount add one each, which makes five and brings up the arrow.
    TimeRangeStatistics s;
    s.statSet.addPureSpend(10);
    s.statSet.addTransfer(5);
    s.statSet.addCreditHuanKuan(3);
    auto *top = showPage(new StatTopItemsWidget(s));
    ASSERT_EQ(top->cellWidgets().size(), 5);
    ASSERT_TRUE(top->toggle()->isVisibleTo(top));
    tap(top->toggle());
    EXPECT_TRUE(top->collapsed());
    EXPECT_EQ(top->cellWidgets().size(), 4);
    top->refresh(s);
    EXPECT_EQ(top->cellWidgets().size(), 4) << "a new result keeps the fold";
    TimeRangeStatistics few;
    top->refresh(few);
    EXPECT_FALSE(top->toggle()->isVisibleTo(top)) << "three cells: no arrow row";
}

TEST_F(StatPagesTest, TheSingleStatisticsPageShowsItsBarWhileLoadingAndAWayBackWhenTheReadFails)
{
    Tag t;
    t.id = QStringLiteral("t1");
    t.name = QStringLiteral("Trip");
    // No events are pumped between construction and these checks, so the page has no result yet.
    // It has no parent and is never shown, hence the delete by hand below.
    auto *page = new SingleStatPage(SingleStatFilter::ofTag(t));
    EXPECT_EQ(page->state(), SingleStatPage::State::Loading);
    EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("single_stat_title")), nullptr)
        << "the app bar is there before the first result";
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("single_stat_loading")), nullptr);
    delete page;

    showPage(new QWidget); // the page to go back to
    // Dropping the bill table makes the page's read fail inside the database itself. The drop is
    // awaited so that it is over before the page starts reading.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DROP TABLE user_bill")); }));
    auto *failing = pushed<SingleStatPage>(Routes::kSingleStat, { { "tag", QVariant::fromValue(t) } });
    ASSERT_NE(failing, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return failing->state() == SingleStatPage::State::Failed; }, 5000));
    ASSERT_NE(nav->top(), nullptr);
    EXPECT_EQ(nav->top()->name(), Routes::kSingleStat);
    tap(find<QWidget>(QStringLiteral("single_stat_error_back")));
    ASSERT_TRUE(pumpUntil([&] { return !nav->top() || nav->top()->name() != Routes::kSingleStat; }, 3000))
        << "the way back leaves the page";
}

TEST_F(StatPagesTest, ACategorysFlagCellOpensTheFlaggedBillsOnItsKind)
{
    Bill kept = bill(1, 0, 10, localSeconds(2026, 3, 3, 9));
    kept.setFlag(2); // kept out of budgets
    save({ kept, bill(2, 0, 5, localSeconds(2026, 3, 4, 9)) });
    auto *page = statPageFor("category", QVariant::fromValue(food()));
    ASSERT_NE(page, nullptr);
    StatTopItemsCellWidget *cell = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (StatTopItemsCellWidget *w : page->findChildren<StatTopItemsCellWidget *>())
                if (w->accessibleName().contains(S::bill_flag_not_budget_short()))
                    cell = w;
            return cell != nullptr;
        },
        3000));
    tap(cell);
    ASSERT_TRUE(
        pumpUntil([&] { return nav->top() && nav->top()->name() == "single_stat_flag_sheet"; }, 3000));
    // The flagged-bills list, on the not-in-budget kind.
    auto *sheet = static_cast<BillListByBillFlag *>(nav->top()->content());
    // The sheet opens on mode 2, the same number as the flag on bill 1. Bill 2 has no flag set
    // here and must stay out, which leaves one item.
    EXPECT_EQ(sheet->mode(), 2);
    ASSERT_TRUE(pumpUntil([&] { return sheet->itemCount() == 1; }, 3000));
    EXPECT_EQ(sheet->items().first().id, 1);
}

TEST_F(StatPagesTest, ATagGroupWithoutTagsShowsNoBillsAndHalfARangeIsRefused)
{
    // This bill has no tag. If an empty group were taken as no filter, the list would hold it and
    // the size would be 1 instead of 0.
    save({ bill(1, 0, 10, localSeconds(2026, 3, 3, 9)) });
    TagGroup group;
    group.id = QStringLiteral("g1");
    group.name = QStringLiteral("Travel");
    auto *page = statPageFor("tagGroup", QVariant::fromValue(group));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownModel()->list().bills().size(), 0) << "not every bill of the user";
    EXPECT_NE(find<QWidget>(QStringLiteral("single_stat_empty")), nullptr);

    // Kept for comparison: a range with one end missing must leave this state as it was, and only
    // a complete one may change it.
    const DateFilter before = categoryDateProvider().state();
    tap(page->filterAction());
    EXPECT_TRUE(page->showFilterPanel());
    // With the start alone, the confirm button is shown but must refuse: a message appears, the
    // panel stays open and the provider is left alone.
    page->datePanel()->pickStart(QDate(2026, 1, 1));
    pumpEvents(5);
    ASSERT_TRUE(page->datePanel()->confirmButton()->isVisibleTo(page->datePanel()));
    tap(page->datePanel()->confirmButton());
    EXPECT_EQ(categoryDateProvider().state(), before) << "not applied as all time";
    EXPECT_TRUE(page->datePanel()->message()->isVisibleTo(page->datePanel()));
    EXPECT_TRUE(page->showFilterPanel());

    page->datePanel()->pickEnd(QDate(2026, 3, 31));
    pumpEvents(5);
    tap(page->datePanel()->confirmButton());
    EXPECT_TRUE(categoryDateProvider().state().start.has_value());
    EXPECT_FALSE(page->showFilterPanel()) << "a complete range closes the panel";
}

TEST_F(StatPagesTest, ACategoryPageGroupsItsYearByMonthAndReloadsOnABillEvent)
{
    save({ bill(1, 0, 10, localSeconds(2026, 2, 3, 9)), bill(2, 0, 5, localSeconds(2026, 3, 3, 9)) });
    auto *page = statPageFor("category", QVariant::fromValue(food()));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->showDateFilter().isYearFilter()) << "a new page starts at the current year";
    EXPECT_EQ(page->shownModel()->list().bills().size(), 2);
    EXPECT_NE(page->statBlock(), nullptr);

    save({ bill(3, 0, 7, localSeconds(2026, 3, 4, 9)) });
    // Read before the event goes out, so a higher count can only come from a later load. The list
    // size is checked as well, because the count alone does not say that bill 3 has arrived.
    const int loads = page->loads();
    eventBus().sendEvent(QStringLiteral("bill.add"));
    ASSERT_TRUE(pumpUntil(
        [&] { return page->loads() > loads && page->shownModel()->list().bills().size() == 3; }, 5000));
}

// Selecting a bill on either page brings up the shared batch panel, and
// ending the selection takes it away again.
TEST_F(StatPagesTest, SelectingBillsShowsTheBatchPanelOnTheSingleStatisticsPageAndTheCalendarHub)
{
    const Bill first = bill(1, 0, 10, localSeconds(2026, 3, 5, 9));
    save({ first, bill(2, 0, 5, localSeconds(2026, 3, 5, 10)) });
    const auto visiblePanel = [](QWidget *page) {
        for (BillBatchOperationPanel *p : page->findChildren<BillBatchOperationPanel *>()) {
            if (p->isVisibleTo(page))
                return true;
        }
        return false;
    };

    auto *page = statPageFor("category", QVariant::fromValue(food()));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(visiblePanel(page));
    // Selection is held by one shared provider and not by a page, so the test starts it there and
    // the page has to follow.
    billBatchProvider().enterSelectionMode(first);
    ASSERT_TRUE(pumpUntil([&] { return visiblePanel(page); }, 3000));
    // Selection has to end before the hub opens: the hub follows the same provider, and the test
    // wants to see it start without a panel.
    billBatchProvider().exitSelectionMode();
    ASSERT_TRUE(pumpUntil([&] { return !visiblePanel(page); }, 3000));

    auto *hub = pushed<CalendarHubPage>(Routes::kCalendarHub, { { "year", 2026 }, { "month", 3 } });
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return hub->ready() && !hub->data().dayMap().isEmpty(); }, 5000));
    EXPECT_FALSE(visiblePanel(hub));
    billBatchProvider().enterSelectionMode(first);
    ASSERT_TRUE(pumpUntil([&] { return visiblePanel(hub); }, 3000));
    billBatchProvider().exitSelectionMode();
    ASSERT_TRUE(pumpUntil([&] { return !visiblePanel(hub); }, 3000));
}

// A category's list folds reimbursement records of one pack into a row: two
// or more open the pack's page, one acts as its record.
TEST_F(StatPagesTest, TheSingleStatisticsPacksOpenThePackPageOrTheirOneRecord)
{
    // bill() gives a category to type 0 only, so category 10 is set here to bring the record into
    // the category's list. packId decides which records fold together.
    const auto record = [&](qint64 id, qint64 pack, qint64 time) {
        Bill b = bill(id, Bill::BaoxiaoRecord, 10, time);
        b.cateid = 10;
        b.packId = pack;
        return b;
    };
    save({ record(1, 91, localSeconds(2026, 3, 5, 10)), record(2, 91, localSeconds(2026, 3, 5, 10)),
        record(3, 92, localSeconds(2026, 3, 5, 9)) });
    auto *page = statPageFor("category", QVariant::fromValue(food()));
    ASSERT_NE(page, nullptr);
    QListView *view = page->listView();
    // A fatal failure inside the helper returns only from the helper, so this wrapper is needed to
    // stop the test here.
    ASSERT_NO_FATAL_FAILURE(tapPackRow(view, nav, 91, "BaoxiaoPackDetailPage", "SingleStatPage"));
    ASSERT_NO_FATAL_FAILURE(tapPackRow(view, nav, 92, "BillPreviewSheetV2", "SingleStatPage"));
}

TEST_F(StatPagesTest, TheCalendarHubShowsTheMonthAndHonoursTheChosenWeekStart)
{
    UserApiConfigs::saveConfigsNow(Json { { "week", 6 } });
    save({ bill(1, 0, 12.5, localSeconds(2026, 3, 5, 9)), bill(2, 1, 100, localSeconds(2026, 3, 5, 10)) });
    auto *hub = pushed<CalendarHubPage>(Routes::kCalendarHub, { { "year", 2026 }, { "month", 3 } });
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return hub->ready() && !hub->data().dayMap().isEmpty(); }, 5000));
    EXPECT_EQ(hub->weekStart(), 6);
    EXPECT_EQ(hub->data().selectedDate().date(), QDate(2026, 3, 14));

    CalendarItemWithDetailWidget *fifth
        = find<CalendarItemWithDetailWidget>(QStringLiteral("calendar_day_5"));
    ASSERT_NE(fifth, nullptr);
    // Day 5 holds spending of 12.5 and income of 100: the day number is padded to two digits,
    // spending shows two decimals and income here shows none.
    EXPECT_EQ(fifth->lines(), (QStringList { "05", "-12.50", "+100" }));
    tap(fifth);
    ASSERT_TRUE(pumpUntil([&] { return hub->data().dayBills().size() == 2; }, 5000));
    EXPECT_EQ(hub->data().selectedDate().date(), QDate(2026, 3, 5));
    EXPECT_TRUE(hub->guideDismissed());

    const int weeklyCounter = weeklyEntryParamProvider().params().counter;
    hub->_setStartOfWeek(1);
    EXPECT_EQ(hub->weekStart(), 1) << "the stored week 6 does not override the choice";
    EXPECT_EQ(weeklyEntryParamProvider().params().counter, weeklyCounter + 1)
        << "the home's weekly card reloads";
    // The choice is also written back to the configuration, where it replaces the 6 saved above.
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
    CalendarItemWithDetailWidget *first
        = find<CalendarItemWithDetailWidget>(QStringLiteral("calendar_day_1"));
    ASSERT_NE(first, nullptr);
    // With the week starting on Monday at column 0, Sunday falls in the last column, 6.
    EXPECT_EQ(first->fields().pos.column, 6) << "1 March 2026 is a Sunday";

    hub->chooseMonth(2026, 2);
    EXPECT_EQ(hub->data().selectedDate().date(), QDate(2026, 2, 5));
    // The labels load after the month turns, one for each of the 28 days of February 2026. Both
    // bills are in March, so no day of this month has an entry.
    ASSERT_TRUE(pumpUntil([&] { return hub->data().lunarLabels().size() == 28; }, 5000));
    EXPECT_TRUE(hub->data().dayMap().isEmpty());
}

TEST_F(StatPagesTest, TheSingleStatisticsPanelSlidesOverAFadingScrimAndNewBarsTakeOverFromTheOld)
{
    save({ bill(1, 0, 10, localSeconds(2026, 2, 3, 9)), bill(2, 0, 5, localSeconds(2026, 3, 3, 9)) });
    auto *page = statPageFor("category", QVariant::fromValue(food()));
    ASSERT_NE(page, nullptr);
    CategoryDateFilterPanel *panel = page->datePanel();
    FilterDimLayer *scrim = page->scrim();

    const RealAnimations real;
    // The checks right after the tap look at the first moment of the animation. Waiting before
    // them would let it move on.
    tap(page->filterAction());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_LT(panel->opacity(), 1.0) << "fading in, not shown at once";
    EXPECT_LT(panel->y(), 0) << "sliding down from one panel height above";
    EXPECT_LT(scrim->opacity(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->opacity() == 1.0 && scrim->opacity() == 1.0; }, 5000));
    EXPECT_EQ(panel->y(), 0);
    // Closing is logical first and visual later: the flag drops at once, and the panel and the
    // scrim are hidden when their fade is over.
    tap(scrim);
    EXPECT_FALSE(page->showFilterPanel());
    EXPECT_TRUE(scrim->testAttribute(Qt::WA_TransparentForMouseEvents)) << "taps pass while it fades";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible() && !scrim->isVisible(); }, 5000));

    // New data: the bars start from what was drawn and end on the new figures.
    save({ bill(3, 0, 20, localSeconds(2026, 3, 6, 9)) });
    const int loads = page->loads();
    eventBus().sendEvent(QStringLiteral("bill.add"));
    ASSERT_TRUE(pumpUntil(
        [&] { return page->loads() > loads && page->shownModel()->list().bills().size() == 3; }, 5000));
    auto *bars = page->statBlock()->findChild<SingleStatBarView *>();
    ASSERT_NE(bars, nullptr);
    // Bars are indexed by month from 0, so 2 is March. The exact comparison holds only if the
    // animation ends on the target value itself, not near it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bars->shownChart().bars.at(2).value == 25.0; }, 5000))
        << "March ends on 5 + 20";

    // chart() gives the figures a view is heading for, shownChart() those drawn at the moment. The
    // new view is built with 100 for March but must start from the old 25, and its axis limit
    // moves along, from the old value to 120.
    const SingleStatBarChart before = bars->chart();
    SingleStatBarChart after = before;
    after.bars[2].value = 100;
    after.maxValue = 100;
    after.axisMax = 120;
    SingleStatBarView view(after, false, 2026, -1);
    view.animateFrom(before);
    EXPECT_EQ(view.shownChart().bars.at(2).value, 25.0) << "the change starts from the old bars";
    EXPECT_EQ(view.shownChart().axisMax, before.axisMax);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.shownChart().bars.at(2).value == 100.0; }, 5000));
    EXPECT_EQ(view.shownChart().axisMax, 120.0);
}

TEST_F(StatPagesTest, TheSummaryImageCellOpensTheGalleryOnTheStatisticsFilters)
{
    // The period, the member and the tag are set before the cell is tapped, and they must all turn
    // up in the gallery's arguments. Otherwise the gallery would show images from outside the
    // statistics being looked at.
    StatFilterProviders &filters = statFilters();
    filters.setDateFilter(DateFilter::create(2026, 2));
    ASSERT_NE(filters.memberFilter(), nullptr);
    filters.memberFilter()->addMember(BookMember(1, QStringLiteral("Bob"), QStringLiteral("u-bob")));
    Tag trip;
    trip.id = QStringLiteral("t1");
    trip.name = QStringLiteral("Trip");
    filters.setTagsFilter(TagsFilter::newSingle(trip));
    TimeRangeStatistics s;
    s.statSet.addPureSpend(10);
    s.statSet.addImageCount(3);
    auto *top = showPage(new StatTopItemsWidget(s));
    StatTopItemsCellWidget *images = nullptr;
    for (StatTopItemsCellWidget *cell : top->cellWidgets())
        if (cell->accessibleName().contains(S::a11y_stat_image_count(3)))
            images = cell;
    ASSERT_NE(images, nullptr);
    tap(images);
    auto *gallery = findPage<BillImageGalleryPage>();
    ASSERT_NE(gallery, nullptr);
    const BillImageGalleryArgs &args = gallery->loader()->args();
    EXPECT_EQ(args.dateFilter, DateFilter::create(2026, 2));
    EXPECT_EQ(args.memberIds, QSet<QString> { QStringLiteral("u-bob") });
    ASSERT_TRUE(args.tagsFilter.has_value());
    ASSERT_EQ(args.tagsFilter->tags.size(), 1);
    EXPECT_EQ(args.tagsFilter->tags.first().id, trip.id);
    QList<qint64> books;
    for (const Book &b : args.books)
        books << b.bookId;
    EXPECT_EQ(books, QList<qint64> { filters.bookFilter()->firstId() });
}

TEST_F(StatPagesTest, ASwipeSlidesTheNextMonthInFromTheSideItComesFrom)
{
    auto *hub = pushed<CalendarHubPage>(Routes::kCalendarHub, { { "year", 2026 }, { "month", 3 } });
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return hub->ready(); }, 5000));
    QWidget *calendar = hub->findChild<QWidget *>(QStringLiteral("calendar_hub_calendar"));
    QWidget *grid = hub->findChild<QWidget *>(QStringLiteral("calendar_hub_month_grid"));
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(grid, nullptr);
    const auto swipe = [&](int dx) {
        const QPoint from = calendar->rect().center();
        QTest::mousePress(calendar, Qt::LeftButton, {}, from);
        QTest::mouseRelease(calendar, Qt::LeftButton, {}, from + QPoint(dx, 0));
    };

    const RealAnimations real;
    struct Case {
        const char *name;
        int dx;
        QDate month;
        int side; // where the new month comes in from: 1 right, -1 left
    };
    // The cases build on each other: the first goes from March to April, the second from April
    // back to March, so they cannot be reordered or run alone.
    const Case cases[] = {
        { "a swipe to the left shows the next month", -200, QDate(2026, 4, 1), 1 },
        { "a swipe to the right shows the previous one", 200, QDate(2026, 3, 1), -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        swipe(c.dx);
        const QDate selected = hub->data().selectedDate().date();
        EXPECT_EQ(QDate(selected.year(), selected.month(), 1), c.month) << "the month turns at once";
        EXPECT_TRUE(hub->monthSliding());
        // Reduces the grid's offset to its sign: right of its place gives 1, left gives -1, and 0
        // would mean the month is already in place.
        EXPECT_EQ(grid->x() > 0 ? 1 : grid->x() < 0 ? -1 : 0, c.side) << "the new month is still coming in";
        // The slide has to end before the next swipe, since input during a slide may be dropped,
        // as the wheel part below shows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->monthSliding(); }, 5000));
        EXPECT_EQ(grid->x(), 0) << "and lands in place";
    }
    // After the swipes the 1st is selected, unlike chooseMonth(), which kept day 5 in the hub test
    // above.
    EXPECT_EQ(hub->data().selectedDate().date(), QDate(2026, 3, 1));

    // A touchpad's stream of sideways turns moves one month per slide.
    for (int i = 0; i < 5; ++i) {
        // Five turns of -120 are sent without a pause, so the last four arrive while the first is
        // still sliding. They must be dropped: the month ends at April and not at August.
        QWheelEvent wheel(QPointF(calendar->rect().center()),
            calendar->mapToGlobal(calendar->rect().center()), QPoint(), QPoint(-120, 0), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(calendar, &wheel);
    }
    EXPECT_EQ(hub->data().selectedDate().date().month(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->monthSliding(); }, 5000));
}

TEST_F(StatPagesTest, TheJumpToTodayButtonFadesInAwayFromTodaysMonthAndOutOnIt)
{
    auto *hub = pushed<CalendarHubPage>(Routes::kCalendarHub, { { "year", 2026 }, { "month", 3 } });
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return hub->ready(); }, 5000));
    DVTappable *jump = hub->jumpToday();
    EXPECT_FALSE(jump->isVisible()) << "today's month needs no way back";

    const RealAnimations real;
    // January is not today's month, so the button must be visible and take taps at once, without
    // waiting for its fade to end.
    hub->chooseMonth(2026, 1);
    EXPECT_TRUE(jump->isVisible());
    EXPECT_TRUE(jump->isEnabled());
    hub->chooseMonth(2026, 3);
    EXPECT_TRUE(jump->isVisible()) << "still fading out";
    EXPECT_FALSE(jump->isEnabled()) << "but no longer tappable";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !jump->isVisible(); }, 5000));
}

} // namespace
