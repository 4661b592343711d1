// Pictures of the time chart, the pie chart and the share cards with
// typical, empty, single-value and extreme data.
#include "core/kv/kv.h"
#include "preview_registry.h"
#include "ui/v2/charts/time_chart_v2.h"
#include "ui/v2/components/member_item_wrapper_v2.h"
#include "ui/v2/components/single_stat_category_ratio_list_v2.h"
#include "ui/v2/dv_chart/dv_pie_chart.h"

#include <QTemporaryDir>

namespace {
// The chart mode lives in the settings store; keep the preview's own.
void scratchStore()
{
    static QTemporaryDir dir;
    static bool done = false;
    if (!done) {
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        done = true;
    }
}

std::shared_ptr<const TimeGroupList> months(const std::vector<std::pair<double, double>> &values)
{
    auto groups = std::make_shared<TimeGroupList>();
    int m = 1;
    for (auto [spend, income] : values) {
        auto s = std::make_shared<MonthStat>();
        s->year = 2026;
        s->month = m++;
        s->statSet.addPureSpend(spend);
        s->statSet.addPureIncome(income);
        groups->push_back(s);
    }
    return groups;
}

QWidget *timeChart(int type, std::shared_ptr<const TimeGroupList> groups, int mode,
    std::optional<int> select = {}, bool monthly = true, DateFilter filter = DateFilter::newYearFilter(2026))
{
    scratchStore();
    KV::saveSysInt(QStringLiteral("stat_chart_mode"), mode);
    auto *chart = new TimeChartV2({ type, filter, nullptr, std::move(groups), monthly });
    chart->setFixedWidth(380);
    chart->switchType(type);
    if (select) {
        const double w = 380 - 32;
        chart->updateSelectionFromOffset(QPointF(25 + 16 + (w - 57) / 12 * (*select + 0.5), 50), w);
    }
    return chart;
}

const std::vector<std::pair<double, double>> kYear { { 320, 5000 }, { 1280.5, 5000 }, { 860, 5200 },
    { 2400, 0 }, { 150, 5000 }, { 0, 0 }, { 990, 6100 }, { 3100, 5000 }, { 450, 5000 }, { 1200, 5400 },
    { 700, 5000 }, { 2050, 9000 } };

QWidget *timeCharts()
{
    DateFilter oneDay;
    oneDay.setTimeRangeFilter(
        QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QDateTime(QDate(2026, 3, 5), QTime(23, 59)));
    return previewBoard({
        { "expense, bars, point 3 selected", timeChart(0, months(kYear), 1, 3) },
        { "expense and income, lines", timeChart(-1, months(kYear), 0, 11) },
        { "empty year", timeChart(0, nullptr, 1) },
        { "single day", timeChart(0, nullptr, 0, std::nullopt, false, oneDay) },
        { "balance with negatives", timeChart(-2, months(kYear), 1, 1) },
        { "10^9 in one month, lines", timeChart(0, months({ { 1e9, 0 }, { 5, 0 } }), 0, 0) },
    });
}

QWidget *pie(std::vector<DVPieData> data, double gap = 0.03)
{
    DVPieOptions o;
    o.sectorGap = gap;
    auto *chart = new DVPieChart(std::move(data), o);
    chart->setFixedSize(340, 200);
    return chart;
}

QWidget *pieCharts()
{
    std::vector<DVPieData> many;
    const char *names[] = { "Food", "Rent and utilities", "Transport", "Shopping", "Health", "Gifts",
        "Travel", "Books", "Pets", "Games", "Coffee" };
    const double values[] = { 30, 22, 12, 9, 7, 5, 4, 4, 3, 2, 0.5 };
    double total = 0;
    for (double v : values)
        total += v;
    for (int i = 0; i < 11; ++i) {
        many.push_back({ values[i], chartPaletteColor(0, i), QString::fromLatin1(names[i]),
            formatSharePercent(values[i] / total) });
    }
    return previewBoard({
        { "eleven slices", pie(many) },
        { "one slice", pie({ { 120, chartPaletteColor(0, 0), "Food", "100.00%" } }) },
        { "no amount: grey ring", pie({ { 0, QColor(0xEE, 0xEE, 0xEE), "", "" } }, 0) },
        { "10^9 and a tiny slice",
            pie({ { 1e9, chartPaletteColor(0, 4), "Mortgage", "99.99%" },
                { 1e5, chartPaletteColor(0, 1), "Coffee", "0.01%" } }) },
    });
}

CategoryStat cat(const char *name, int type, double amount)
{
    Category c(type);
    c.name = QString::fromUtf8(name);
    CategoryStat s(c);
    if (type == 0)
        s.statSet.addPureSpend(amount);
    else
        s.statSet.addPureIncome(amount);
    return s;
}

QWidget *sized(QWidget *w)
{
    w->setFixedWidth(380);
    return w;
}

QWidget *shareCards()
{
    CategoryStatsByType both;
    OrderedMap<qint64, CategoryStat> expense, income;
    expense.insert(1, cat("Food", 0, 320));
    expense.insert(2, cat("Rent and utilities of the flat", 0, 1e9));
    expense.insert(3, cat("Transport", 0, 80));
    income.insert(4, cat("Salary", 1, 5000));
    both.insert(0, expense);
    both.insert(1, income);
    StatSet totals;
    totals.addPureSpend(1e9 + 400);
    totals.addPureIncome(5000);

    CategoryStatsByType single;
    OrderedMap<qint64, CategoryStat> one;
    one.insert(1, cat("Food", 0, 320));
    single.insert(0, one);
    StatSet zero;

    auto statistics = std::make_shared<TimeRangeStatistics>();
    statistics->statSet = totals;
    std::vector<MemberStat> members;
    const char *people[] = { "Ann", "😀 Bo", "" };
    const double spends[] = { 1e9, 400, 0 };
    for (int i = 0; i < 3; ++i) {
        MemberStat m;
        m.userid = QString::number(i);
        m.userName = QString::fromUtf8(people[i]);
        m.statSet.addPureSpend(spends[i]);
        members.push_back(m);
    }
    statistics->memberStats = members;
    return previewBoard({
        { "categories, both kinds, 10^9", sized(new SingleStatCategoryRatioListV2(both, totals, 0, {}, {})) },
        { "one category, total 0", sized(new SingleStatCategoryRatioListV2(single, zero, 0, {}, {})) },
        { "members", sized(new MemberItemWrapperV2(statistics, {}, nullptr)) },
    });
}

PreviewRegistrar registrar({
    { "charts_time", timeCharts, {} },
    { "charts_pie", pieCharts, {} },
    { "charts_share_cards", shareCards, {} },
});
} // namespace
