// Pictures of the statistics period charts: daily, monthly and yearly cards
// in bars and lines, and the period bar view with a touched group, each with
// typical, empty and extreme data.
#include "common/time/local_date.h"
#include "core/kv/kv.h"
#include "preview_registry.h"
#include "ui/statistics/charts/base_chart_wrapper.h"
#include "ui/statistics/charts/period_bar_view.h"

#include <QTemporaryDir>

namespace {
// Points the key-value store at a file in a temporary directory, once per run. Later calls change
// nothing, so values saved by one card are still there for the next. The directory is static
// because its destructor deletes it, and the store needs the path until the end.
void scratchStore()
{
    static QTemporaryDir dir;
    static bool done = false;
    if (!done) {
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        done = true;
    }
}

// Places a row in March 2026, the month the daily pictures filter on. The year and month are fixed
// here and in those filters, and the two must change together.
std::shared_ptr<TimeGroupStat> dayRow(int d, double spend, double income)
{
    auto s = std::make_shared<DayStat>();
    s->time = localSeconds(2026, 3, d, 12);
    s->statSet.addPureSpend(spend);
    s->statSet.addPureIncome(income);
    return s;
}

// Takes the days in ascending order and returns them newest first, so kMarch goes in as 1 to 31
// and comes out as 31 to 1. The month and year helpers below return the same order.
PeriodRows days(const std::vector<std::tuple<int, double, double>> &values)
{
    std::vector<std::shared_ptr<TimeGroupStat>> out;
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        out.push_back(dayRow(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it)));
    return out;
}

// The position in the list decides the month: values[0] is January, and m - 1 turns the month back
// into an index. Two entries give February, then January.
PeriodRows months(const std::vector<std::pair<double, double>> &values)
{
    std::vector<std::shared_ptr<TimeGroupStat>> out;
    for (int m = static_cast<int>(values.size()); m >= 1; --m) {
        auto s = std::make_shared<MonthStat>();
        s->year = 2026;
        s->month = m;
        s->statSet.addPureSpend(values[m - 1].first);
        s->statSet.addPureIncome(values[m - 1].second);
        out.push_back(s);
    }
    return out;
}

// The first pair belongs to the year `first`, so five pairs from 2022 come out as 2026 down to
// 2022.
PeriodRows years(int first, const std::vector<std::pair<double, double>> &values)
{
    std::vector<std::shared_ptr<TimeGroupStat>> out;
    // The size is cast to int because an unsigned counter would never fall below 0 and the loop
    // would not end.
    for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i) {
        auto s = std::make_shared<YearStat>();
        s->year = first + i;
        s->statSet.addPureSpend(values[i].first);
        s->statSet.addPureIncome(values[i].second);
        out.push_back(s);
    }
    return out;
}

// Builds one card in a given chart mode. A touch needs three steps in order: build the card, give
// its chart a size, then touch the centre of a group.
template<typename Card>
QWidget *card(int type, PeriodRows rows, DateFilter filter, int mode, std::optional<int> touchGroup = {})
{
    scratchStore();
    // The mode travels through the store and not through the fields, so it must be saved before
    // the card is constructed. The next card overwrites it, which lets one board mix bars (1) and
    // lines (0).
    KV::saveSysInt(QStringLiteral("stat_chart_mode"), mode);
    ChartWrapperFields f;
    f.initialType = type;
    f.dateFilter = std::move(filter);
    f.rows = std::move(rows);
    auto *c = new Card(f);
    c->setFixedWidth(380);
    c->adjustSize();
    if (touchGroup) {
        // The chart has not been laid out yet, so it is sized by hand, 24 less than the card's
        // width. The centre of a group depends on that size.
        c->chart()->resize(356, c->chart()->heightForWidth(356));
        // The cast yields null when the card shows lines, so a touch group is simply ignored
        // there.
        if (auto *bars = qobject_cast<PeriodBarView *>(c->chart()))
            bars->touchAt(bars->groupCentre(*touchGroup));
    }
    return c;
}

// Day, expense, income. Days without bills are left out and not listed as zero. The 15th has the
// largest expense, 310, and the 5th the smallest, 12.8; pictures below touch both.
const std::vector<std::tuple<int, double, double>> kMarch { { 1, 32.5, 0 }, { 2, 128, 0 }, { 4, 86, 5200 },
    { 5, 12.8, 0 }, { 8, 240, 0 }, { 9, 15, 0 }, { 12, 99.9, 300 }, { 15, 310, 0 }, { 18, 45, 0 },
    { 20, 120, 0 }, { 23, 66, 0 }, { 25, 180, 120 }, { 28, 75, 0 }, { 31, 20, 0 } };

// Expense and income from January to December. March gives a negative balance, 5200 - 8600 =
// -3400, and June is zero on both sides, so the balance charts cross the axis and have a gap.
const std::vector<std::pair<double, double>> kYear { { 3200, 5000 }, { 1280.5, 5000 }, { 8600, 5200 },
    { 2400, 0 }, { 1500, 5000 }, { 0, 0 }, { 9900, 6100 }, { 3100, 5000 }, { 4500, 5000 }, { 1200, 5400 },
    { 7000, 5000 }, { 2050, 9000 } };

// Groups are counted from 0, so touching 14 means the 15th. The types follow the captions: 0 is
// expense and -1 is both kinds; the monthly cards add -2 for the balance.
QWidget *dailyCharts()
{
    const DateFilter march = DateFilter::newMonthFilter(2026, 3);
    return previewBoard({
        { "expense bars, 15th touched", card<DailyChartWrapper>(0, days(kMarch), march, 1, 14) },
        { "expense lines", card<DailyChartWrapper>(0, days(kMarch), march, 0) },
        { "both kinds, bars", card<DailyChartWrapper>(-1, days(kMarch), march, 1) },
        { "empty month, bars", card<DailyChartWrapper>(0, std::nullopt, march, 1) },
        { "one day of 10^9, lines", card<DailyChartWrapper>(0, days({ { 9, 1e9, 0 } }), march, 0) },
        { "one day of 10^9, bars", card<DailyChartWrapper>(0, days({ { 9, 1e9, 0 } }), march, 1) },
    });
}

// "No rows" passes nullopt and "all zero" passes two real rows. They are different inputs, and
// both have to draw.
QWidget *monthCharts()
{
    const DateFilter y = DateFilter::newYearFilter(2026);
    return previewBoard({
        { "expense bars, March touched", card<MonthChartWrapper>(0, months(kYear), y, 1, 2) },
        { "both kinds, lines", card<MonthChartWrapper>(-1, months(kYear), y, 0) },
        { "balance bars", card<MonthChartWrapper>(-2, months(kYear), y, 1) },
        { "balance lines", card<MonthChartWrapper>(-2, months(kYear), y, 0) },
        { "no rows", card<MonthChartWrapper>(0, std::nullopt, y, 1) },
        { "all zero", card<MonthChartWrapper>(0, months({ { 0, 0 }, { 0, 0 } }), y, 1) },
    });
}

QWidget *yearCharts()
{
    std::vector<std::pair<double, double>> many;
    // The remainders by 5 and by 7 drift apart, so the balance changes sign. For 2010 it is 26000
    // - 20000 = 6000; for 2024, where i is 14, it is 26000 - 32000 = -6000.
    for (int i = 0; i < 16; ++i)
        many.push_back({ 20000.0 + 3000 * (i % 5), 26000.0 + 1500 * (i % 7) });
    return previewBoard({
        { "both kinds, 2022 to 2026",
            card<YearChartWrapper>(-1,
                years(2022,
                    { { 42000, 60000 }, { 51000, 58000 }, { 39000, 65000 }, { 47000, 70500 },
                        { 12000, 21000 } }),
                DateFilter(), 0) },
        { "balance, 2010 to 2025", card<YearChartWrapper>(-2, years(2010, many), DateFilter(), 1) },
        { "one year", card<YearChartWrapper>(0, years(2026, { { 3500, 0 } }), DateFilter(), 1) },
        { "no rows", card<YearChartWrapper>(0, std::nullopt, DateFilter(), 1) },
    });
}

// A negative index means no touch. The size is fixed first because groupCentre depends on it. The
// height follows the same ratio of 3 given to the view: a width of 340 gives 113 after the cast.
QWidget *bars(PeriodBarInput in, int touched, double width = 340)
{
    auto *view = new PeriodBarView(std::move(in), 3.0, 0);
    view->setFixedSize(static_cast<int>(width), static_cast<int>(width / 3.0));
    if (touched >= 0)
        view->touchAt(view->groupCentre(touched));
    return view;
}

// The monthly and yearly builders return something that has to be dereferenced, so these samples
// must pass rows that yield a chart. The low day is index 4, the 5th, and index 2 of the balance
// is March with -3400.
QWidget *periodBars()
{
    const DateFilter march = DateFilter::newMonthFilter(2026, 3);
    ChartConfigs home = ChartConfigs::dailyHome();
    return previewBoard({
        { "daily, tallest touched",
            bars(DailyChartBuilderBar::buildDailyChart(march, std::nullopt, days(kMarch), 0), 14) },
        { "daily, a low day touched (raised)",
            bars(DailyChartBuilderBar::buildDailyChart(march, std::nullopt, days(kMarch), 0), 4) },
        { "daily, home options, both kinds",
            bars(DailyChartBuilderBar::buildDailyChart(march, std::nullopt, days(kMarch), -1, home), -1) },
        { "monthly balance, negative touched",
            bars(*MonthChartBuilderBar::buildChart(DateFilter::newYearFilter(2026), months(kYear), -2), 2) },
        { "daily, every value 0",
            bars(DailyChartBuilderBar::buildDailyChart(march, std::nullopt, days({ { 3, 0, 0 } }), 0), 2) },
        { "yearly, 45 years",
            bars(*YearChartBuilderBar::buildChart(
                     years(1981, std::vector<std::pair<double, double>>(45, { 10, 0 })), 0),
                -1) },
    });
}

// Adding a picture takes a function returning a new widget and one entry here.
PreviewRegistrar registrar({
    { "stat_charts_daily", dailyCharts, {} },
    { "stat_charts_monthly", monthCharts, {} },
    { "stat_charts_yearly", yearCharts, {} },
    { "stat_charts_period_bars", periodBars, {} },
});
} // namespace
