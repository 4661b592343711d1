/*
 * Checks the calendar month, the weekly chart and the budget card from stored bills and budgets up
 * to the values they show. The calendar and weekly tests save bills, build the expected sums per
 * local date from the same list and compare them with what the loaders return. The later tests
 * drive the shared providers through period changes, bill events and overlapping loads. Those
 * providers outlive a single test, so the fixture resets them on both sides, and each test sets
 * the current time before it loads anything.
 */
#include "common/money/decimal.h"
#include "core/budget/budget_db_fixture.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/calendar_dashboard_rules.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "generated/l10n/s.h"

#include <QMap>

namespace {

// The calendar and weekly figures over a scratch database, in Berlin time,
// checked against sums over the very bills stored.
class HomeDashboardFiguresTest : public BudgetDbFixture {
protected:
    void SetUp() override
    {
        BudgetDbFixture::SetUp();
        HomeTimeProvider::resetForTest();
        WeeklyEntryStatNotifier::resetForTest();
        homeBudgetEnableProvider().resetForTest();
    }
    // The providers are reset while the base fixture is still up, in the reverse of the order in
    // SetUp.
    void TearDown() override
    {
        WeeklyEntryStatNotifier::resetForTest();
        homeBudgetEnableProvider().resetForTest();
        HomeTimeProvider::resetForTest();
        BudgetDbFixture::TearDown();
    }

    // Stores the bills and gives the expected spend and income per local date.
    struct Sums {
        double spend = 0;
        double income = 0;
    };
    // Deleted bills and bills of other books are saved too but left out of the sums, so a loader
    // that fails to filter them shows up as a difference. They create no map entry either, so
    // their day counts as empty. Decimal::add keeps the sums free of binary drift: 0.1 and 0.2
    // give 0.3.
    QMap<QDate, Sums> storeAndSum(const std::vector<Bill> &bills)
    {
        save(bills);
        QMap<QDate, Sums> sums;
        for (const Bill &b : bills) {
            if (b.status == Bill::StatusDeleted || b.bookId != 1)
                continue;
            Sums &s = sums[QDateTime::fromSecsSinceEpoch(b.time).date()];
            if (b.type == Bill::Spend)
                s.spend = Decimal::add(s.spend, b.money);
            else if (b.type == Bill::Income)
                s.income = Decimal::add(s.income, b.money);
        }
        return sums;
    }
    Bill inBook(Bill b, qint64 bookId)
    {
        b.bookId = bookId;
        return b;
    }
    Bill deleted(Bill b)
    {
        b.status = Bill::StatusDeleted;
        return b;
    }
    // Runs the load to its end. The result is null for the hidden code, so callers check it before
    // use.
    std::shared_ptr<WeeklyEntryData> weekly(int code)
    {
        return awaitTask(WeeklyEntryHelper::loadData(code, 1));
    }
    // Weekdays count as in QDate: 1 is Monday, 6 Saturday and 7 Sunday. It has to be saved before
    // a range is asked for, since the range call takes only the code.
    void setWeekStart(int week)
    {
        Json c = Json::object();
        c["week"] = week;
        UserApiConfigs::saveConfigsNow(c);
    }
};

TEST_F(HomeDashboardFiguresTest, MonthCalendarHoldsEachCalendarDaysSums)
{
    setNow(2024, 3, 14);
    // A custom month start of the 10th must not move the calendar month.
    const std::vector<Bill> bills {
        bill(1, Bill::Spend, 12.3, at(2024, 3, 1, 0, 0)),
        bill(2, Bill::Spend, 0.07, at(2024, 3, 1, 18)),
        bill(3, Bill::Income, 2500, at(2024, 3, 9, 8)),
        bill(4, Bill::Spend, 30, at(2024, 3, 10, 8)),
        bill(5, Bill::Income, 12.5, at(2024, 3, 10, 9)),
        // The 23-hour day: both ends of it are the 31st.
        bill(6, Bill::Spend, 0.1, at(2024, 3, 31, 0, 30)),
        bill(7, Bill::Spend, 0.2, at(2024, 3, 31, 23, 30)),
        bill(8, Bill::Spend, 99, at(2024, 2, 29, 23, 59)), // the month before
        bill(9, Bill::Spend, 98, at(2024, 4, 1, 0, 0)), // the month after
        inBook(bill(10, Bill::Spend, 97, at(2024, 3, 5)), 2),
        deleted(bill(11, Bill::Spend, 96, at(2024, 3, 5))),
    };
    QMap<QDate, Sums> expected = storeAndSum(bills);
    const QMap<int, StatSet> days = awaitTask(CalendarDashboardRules::loadMonthDays(
        uid, book(1, QStringLiteral("m10")), DateFilter::create(2024, 3)));

    // The days that must be present, here 1, 9, 10 and 31. QMap iterates in key order, so the list
    // is ascending like days.keys(), and the comparison also fails if a day without counted bills
    // gets an entry.
    QList<int> want;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (it.key().year() == 2024 && it.key().month() == 3)
            want << it.key().day();
    EXPECT_EQ(days.keys(), want);
    for (const int d : want) {
        SCOPED_TRACE(d);
        const Sums &s = expected[QDate(2024, 3, d)];
        EXPECT_DOUBLE_EQ(days[d].totalSpend(), s.spend);
        EXPECT_DOUBLE_EQ(days[d].totalIncome(), s.income);
    }
    EXPECT_DOUBLE_EQ(days[31].totalSpend(), 0.3);
    // The cell lines of the 10th: -30 over +12.50.
    const auto lines = CalendarDashboardRules::dayValueLines(days[10].totalSpend(), days[10].totalIncome());
    ASSERT_EQ(lines.size(), 2);
    // A whole amount drops its decimals and any other here gets two, so 30 and 12.5 are written
    // differently.
    EXPECT_EQ(lines[0].text, QStringLiteral("-30"));
    EXPECT_EQ(lines[1].text, QStringLiteral("+12.50"));
}

TEST_F(HomeDashboardFiguresTest, CalendarGridAndSteps)
{
    // Friday is day 5, so the blanks are (5 - weekStart + 7) % 7: 4 from Monday, 5 from Sunday and
    // 6 from Saturday.
    struct Blank {
        int weekStart;
        int blanks;
    };
    // 1 March 2024 is a Friday.
    for (const Blank &b : { Blank { 1, 4 }, Blank { 7, 5 }, Blank { 6, 6 } })
        EXPECT_EQ(CalendarDashboardRules::leadingBlanks(2024, 3, b.weekStart), b.blanks) << b.weekStart;
    EXPECT_EQ(CalendarDashboardRules::orderedWeekLabels(7).first(), S::week_sunday());
    EXPECT_EQ(CalendarDashboardRules::orderedWeekLabels(6).last(), S::week_friday());

    const QDate today(2024, 3, 14);
    struct Step {
        DateFilter from;
        bool back;
        DateFilter to;
    };
    // A month step carries over the year's end in both directions, and a year filter moves by a
    // whole year.
    const Step steps[] = {
        { DateFilter::create(2024, 1), true, DateFilter::create(2023, 12) },
        { DateFilter::create(2024, 12), false, DateFilter::create(2025, 1) },
        { DateFilter::newYearFilter(2024), true, DateFilter::newYearFilter(2023) },
        { DateFilter(), true, DateFilter::create(2024, 2) }, // all time: next to this month
        { DateFilter(), false, DateFilter::create(2024, 4) },
    };
    for (const Step &s : steps)
        EXPECT_EQ(CalendarDashboardRules::movePeriod(s.from, s.back, today), s.to)
            << s.from.getValue().toStdString();

    struct Ratio {
        double width;
        double ratio;
    };
    // The ratio changes in steps: 929 and 930 stand on either side of one, and 930 already belongs
    // to the wider side.
    for (const Ratio &r : { Ratio { 929, 0.7 }, Ratio { 930, 0.75 }, Ratio { 1000, 0.85 },
             Ratio { 1101, 1.0 }, Ratio { 1301, 1.1 }, Ratio { 1501, 1.35 } })
        EXPECT_DOUBLE_EQ(CalendarDashboardRules::cellAspectRatio(r.width), r.ratio) << r.width;
    // Unlike the cell lines, this text keeps at least one decimal, even for zero.
    EXPECT_EQ(CalendarDashboardRules::plainAmount(0), QStringLiteral("0.0"));
    EXPECT_EQ(CalendarDashboardRules::plainAmount(12.5), QStringLiteral("12.5"));
}

// Both ranges, in the week that ends on Berlin's 25-hour day and the week
// after it, each day against the sums of its own bills.
TEST_F(HomeDashboardFiguresTest, WeeklyRowsAreCalendarDaysAcrossTheLongDay)
{
    const std::vector<Bill> bills {
        bill(1, Bill::Spend, 10, at(2024, 10, 21, 9)),
        bill(2, Bill::Income, 100, at(2024, 10, 23, 9)),
        bill(3, Bill::Spend, 0.1, at(2024, 10, 27, 0, 30)),
        bill(4, Bill::Spend, 0.2, at(2024, 10, 27, 23, 30)), // the 25-hour day's last hour
        bill(5, Bill::Spend, 7.5, at(2024, 10, 28, 0, 30)),
        bill(6, Bill::Income, 3, at(2024, 10, 29, 12)),
        bill(7, Bill::Spend, 40, at(2024, 10, 20, 23, 59)), // the Sunday before
        inBook(bill(8, Bill::Spend, 5, at(2024, 10, 24, 9)), 2),
        deleted(bill(9, Bill::Spend, 6, at(2024, 10, 24, 9))),
    };
    const QMap<QDate, Sums> sums = storeAndSum(bills);
    struct Case {
        const char *what;
        QDate now;
        int weekStart;
        int code;
        QDate first;
    };
    // Codes 1, 12, 13 and 14 cover the week that holds the current day, starting at the configured
    // weekday. Codes 2 and 24 cover the seven days ending on the current day and ignore the week
    // start: with starts of 1 and 7, 29 October gives the 23rd both times.
    const Case cases[] = {
        { "this week from Monday, on Sunday", QDate(2024, 10, 27), 1, 1, QDate(2024, 10, 21) },
        { "this week's income", QDate(2024, 10, 23), 1, 12, QDate(2024, 10, 21) },
        { "this week's balance from Sunday", QDate(2024, 10, 23), 7, 13, QDate(2024, 10, 20) },
        { "this week from Saturday", QDate(2024, 10, 29), 6, 14, QDate(2024, 10, 26) },
        { "the last 7 days after the long day", QDate(2024, 10, 29), 1, 2, QDate(2024, 10, 23) },
        { "the last 7 days, both", QDate(2024, 10, 29), 7, 24, QDate(2024, 10, 23) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setNow(c.now.year(), c.now.month(), c.now.day());
        setWeekStart(c.weekStart);
        const auto range = WeeklyEntryHelper::getWeeklyDateRange(c.code);
        EXPECT_EQ(range[0], QDateTime(c.first, QTime(0, 0)));
        // The end comes from calendar days, not from adding hours. Across 27 October a fixed 7 *
        // 24 hours would end one hour early.
        EXPECT_EQ(range[1], QDateTime(c.first.addDays(6), QTime(23, 59, 59)));
        const auto data = weekly(c.code);
        ASSERT_TRUE(data);
        // A day can have two rows when spend and income are both shown, so the rows are grouped by
        // index. There must be seven groups even when some days have no bills.
        std::map<int, std::vector<WeeklyChartRow>> byIndex;
        for (const auto &r : data->chartData)
            byIndex[r.index].push_back(r);
        ASSERT_EQ(byIndex.size(), 7u);
        for (int j = 0; j < 7; ++j) {
            const QDate date = c.first.addDays(j);
            // value() gives zero sums for a date without counted bills and, unlike operator[],
            // adds no entry.
            const Sums s = sums.value(date);
            const auto &rows = byIndex[j];
            SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front().day, date.dayOfWeek());
            switch (WeeklyEntryHelper::statOf(c.code)) {
            case 0:
                EXPECT_DOUBLE_EQ(rows.front().value, s.spend);
                break;
            case 1:
                EXPECT_DOUBLE_EQ(rows.front().value, s.income);
                break;
            case 2:
                // The balance may be negative: 20 October has only a spend of 40, so its row is
                // -40.
                EXPECT_DOUBLE_EQ(rows.front().value, Decimal::sub(s.income, s.spend));
                break;
            default: {
                // Expense and income: one zero spend row on a day without either.
                std::vector<WeeklyChartRow> want;
                // The zero row keeps an empty day on the axis. 24 October has only a deleted bill
                // and one of another book, so it gets a single spend row of 0, while the 23rd with
                // its income of 100 gets only an income row.
                if (s.spend > 0 || s.income <= 0)
                    want.push_back({ j, QStringLiteral("spend"), s.spend, date.dayOfWeek() });
                if (s.income > 0)
                    want.push_back({ j, QStringLiteral("income"), s.income, date.dayOfWeek() });
                EXPECT_EQ(rows, want);
            }
            }
        }
    }
}

TEST_F(HomeDashboardFiguresTest, WeeklyTotalsAndTheHiddenAndUnknownCodes)
{
    setNow(2024, 10, 23);
    save({ bill(1, Bill::Spend, 1234.5, at(2024, 10, 22)), bill(2, Bill::Income, 100, at(2024, 10, 23)) });
    const auto both = weekly(14);
    EXPECT_EQ(
        WeeklyEntryHelper::totalLine(14, both.get()), QStringLiteral("Total Income 100.00，Expense 1234.50"));
    EXPECT_EQ(WeeklyEntryHelper::totalLine(1, nullptr), QStringLiteral("Total 0.00")); // while loading
    // The hidden code yields no data at all, while an unknown code yields an object without rows,
    // whose title and total line are empty.
    EXPECT_FALSE(weekly(WeeklyEntryHelper::kHidden));
    const auto unknown = weekly(0);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->chartData.empty());
    EXPECT_TRUE(WeeklyEntryHelper::titleOf(0).isEmpty());
    EXPECT_TRUE(WeeklyEntryHelper::totalLine(0, unknown.get()).isEmpty());
}

TEST_F(HomeDashboardFiguresTest, WeeklyCardFollowsThePeriodAndKeepsTheSheetsChoice)
{
    setNow(2024, 10, 23);
    auto &n = weeklyEntryParamProvider();
    // The code is stored before the period is set, because the period change is what brings it
    // into the parameters.
    WeeklyEntryHelper::setWeeklyEntry(1, 2);
    homeTimeProvider().set(DateFilter::create(2024, 10));
    EXPECT_EQ(n.params().code, 2);
    // A period without today hides the card and keeps the stored code.
    homeTimeProvider().set(DateFilter::create(2024, 9));
    EXPECT_EQ(n.params().code, WeeklyEntryHelper::kHidden);
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(1), 2);
    homeTimeProvider().set(DateFilter::create(2024, 10));
    EXPECT_EQ(n.params().code, 2);

    // The user configuration wins at a period change; a choice in the sheet
    // then has to survive the next one.
    Json c = Json::object();
    c["weeklyentry"] = 13;
    UserApiConfigs::saveConfigsNow(c);
    // The year 2024 contains the current day, so the card stays visible and the change takes the
    // code 13 from the configuration over the stored 2.
    homeTimeProvider().set(DateFilter::newYearFilter(2024));
    EXPECT_EQ(n.params().code, 13);
    n.choose(22);
    EXPECT_EQ(n.params().code, 22);
    homeTimeProvider().set(DateFilter::create(2024, 10));
    EXPECT_EQ(n.params().code, 22);
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(1), 22);

    // refreshType with the same code changes nothing; refresh counts up.
    const WeeklyEntryStatParams before = n.params();
    n.refreshType(22);
    EXPECT_EQ(n.params(), before);
    n.refresh();
    EXPECT_EQ(n.params().counter, before.counter + 1);
}

TEST_F(HomeDashboardFiguresTest, WeeklyBillEventsReloadOnlyForTheirRange)
{
    setNow(2024, 10, 23);
    homeTimeProvider().set(DateFilter::create(2024, 10));
    auto &n = weeklyEntryParamProvider();
    n.refreshType(1);
    // The load started by refreshType has to settle first, so that the counter and the loading
    // flag below belong to the bill events alone.
    pumpUntil([&] { return !n.loading(); }, 5000);
    const int counter = n.params().counter;
    // Neither of these two bills is saved; the unchanged counter alone shows that they were
    // ignored.
    n.onBillAdded(inBook(bill(1, Bill::Spend, 1, at(2024, 10, 22)), 2)); // another book
    n.onBillAdded(bill(2, Bill::Spend, 1, at(2024, 10, 1))); // outside the week
    EXPECT_EQ(n.params().counter, counter);
    const Bill inside = bill(3, Bill::Spend, 8, at(2024, 10, 22));
    // The bill is saved before it is announced, because the event carries no total: the reload
    // sums what the database holds, here 8.
    save({ inside });
    n.onBillAdded(inside);
    EXPECT_EQ(n.params().counter, counter + 1);
    pumpUntil([&] { return !n.loading(); }, 5000);
    ASSERT_TRUE(n.data());
    EXPECT_DOUBLE_EQ(n.data()->dayList->totalSpend(), 8);
    // The row itself is still stored. Only the request for a new load is checked, not its result.
    n.onBillDeleted(inside);
    EXPECT_EQ(n.params().counter, counter + 2);
}

// The budget card's load: a server answer of an older run never replaces a
// newer database result.
TEST_F(HomeDashboardFiguresTest, OnlyTheLatestBudgetLoadIsShown)
{
    setNow(2024, 3, 20);
    // The four limits differ so that each shown number names its source: 100 and 200 are the local
    // sets of March and April, 111 and 222 the server's answers for them.
    store(DateFilter::create(2024, 3), { budgetOf(1, 1, std::nullopt, 100, DateFilter::create(2024, 3)) });
    store(DateFilter::create(2024, 4), { budgetOf(2, 1, std::nullopt, 200, DateFilter::create(2024, 4)) });
    budgets->put(uid, 1, QStringLiteral("2024,3"),
        Json::array({ BudgetPeer::budget(77, 1, 1, std::nullopt, 111, "2024,3") }));
    budgets->put(uid, 1, QStringLiteral("2024,4"),
        Json::array({ BudgetPeer::budget(78, 1, 1, std::nullopt, 222, "2024,4") }));
    QStringList shown;
    // This object is the context of the connection, so destroying it ends the recording.
    auto watcher = std::make_unique<QObject>();
    QObject::connect(&homeBudgetDataProvider(), &HomeBudgetDataProvider::changed, watcher.get(), [&] {
        const auto &v = homeBudgetDataProvider().value();
        shown << (v && v->getFullBudget() ? QString::number(v->getFullBudget()->money)
                                          : QStringLiteral("none"));
    });
    homeTimeProvider().set(DateFilter::create(2024, 3));
    // This load is started but not awaited, so that the period can change while it is still under
    // way.
    auto first = HomeBudgetCardLoader::instance().loadData();
    // March's local set shows, then the period moves before its server answer.
    pumpUntil([&] { return !shown.isEmpty(); }, 5000);
    homeTimeProvider().set(DateFilter::create(2024, 4));
    awaitTask(HomeBudgetCardLoader::instance().loadData());
    // The older load is run to its end as well, otherwise a late answer of 111 could arrive after
    // the checks and go unseen.
    awaitTask(std::move(first));
    watcher.reset();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("100"));
    EXPECT_EQ(shown.last(), QStringLiteral("222"));
    // An answer of 111 is allowed as long as March is still shown; it is forbidden once April's
    // local 200 has appeared.
    EXPECT_FALSE(shown.mid(shown.indexOf(QStringLiteral("200"))).contains(QStringLiteral("111")))
        << shown.join(',').toStdString();

    // Hidden: no set and nothing fetched.
    const int calls = budgets->listCalls();
    // With the card switched off the load must clear the value shown before, and the unchanged
    // call count shows that the server's list was not asked for.
    homeBudgetEnableProvider().set({ 0, 0 });
    awaitTask(HomeBudgetCardLoader::instance().loadData());
    EXPECT_FALSE(homeBudgetDataProvider().value());
    EXPECT_EQ(budgets->listCalls(), calls);
}

} // namespace
