/*
 * Checks the text and numbers of the budget card and the layout of the weekly chart, from fixed
 * inputs without a database or server. The card tests build a budget set, pass it to figuresOf
 * with a chosen time and compare each figure. The chart tests pass rows, weekday names and a
 * canvas size to the layout and check coordinates, where y grows downwards.
 */
#include "bean/budget/budget_set_v2.h"
#include "common/time/local_date.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/home_page/home_budget_figures.h"
#include "core/home_page/weekly_chart_geometry.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

class HomeBudgetFiguresTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale::of("en", QStringLiteral("US"))); }

    // Builds a set with one whole-book budget, or none for nullopt. The pair is the limit, then
    // the amount used. The used amounts are filled in before refresh hands the budget to the set.
    static BudgetSetV2 setOf(const DateFilter &filter, std::optional<std::pair<double, double>> full)
    {
        BudgetSetV2 set(filter);
        if (!full)
            return set;
        UserBudget b(1, 1, UserBudget::buildTypeByFilter(filter), UserBudget::buildTypeInfo(filter),
            QStringLiteral("u"), full->first);
        b.used = full->second;
        b.totalCateUsed = full->second;
        set.refresh(QList<UserBudget> { b });
        return set;
    }

    TextStateGuard texts;
    ScopedTimeZone zone { kBerlinTz };
};

TEST_F(HomeBudgetFiguresTest, CardFiguresFollowLimitUseAndTheDaysLeft)
{
    const DateFilter march = DateFilter::create(2024, 3);
    struct Case {
        const char *what;
        std::optional<std::pair<double, double>> full;
        qint64 now;
        double progress;
        bool over;
        std::optional<double> daily;
        QString left;
    };
    // Progress is the share left while within the limit: 200 used of 300 gives 1/3. Above the
    // limit it turns into used over limit, so 150 of 100 gives 1.5. The daily figure divides what
    // is left by the days left, today included: 1200 over the 20th to the 31st is 1200 / 12 = 100.
    // A past month, an exceeded limit, a limit of 0 and a missing budget have no daily figure.
    const Case cases[] = {
        { "the last day with 100 left", { { 300, 200 } }, localSeconds(2024, 3, 31, 20), 1.0 / 3, false, 100,
            QStringLiteral("Left:100.00") },
        // 31 March is a 23-hour day; the 20th to the 31st are still 12 days.
        { "twelve days to go", { { 1200, 0 } }, localSeconds(2024, 3, 20, 1), 1, false, 100,
            QStringLiteral("Left:1200.00") },
        { "a past month", { { 300, 100 } }, localSeconds(2024, 4, 2), 2.0 / 3, false, std::nullopt,
            QStringLiteral("Left:200.00") },
        { "used above the limit", { { 100, 150 } }, localSeconds(2024, 3, 20), 1.5, true, std::nullopt,
            QStringLiteral("Exceeded:50.00") },
        // The set counts a whole-book budget without category budgets as nothing used.
        { "a limit of 0", { { 0, 20 } }, localSeconds(2024, 3, 20), 0, false, std::nullopt,
            QStringLiteral("Left:0.00") },
        { "no whole-book budget", std::nullopt, localSeconds(2024, 3, 20), 0, false, std::nullopt,
            QStringLiteral("Not Set") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const BudgetCardFigures f = HomeBudgetFigures::figuresOf(setOf(march, c.full), std::nullopt, c.now);
        EXPECT_DOUBLE_EQ(f.progress, c.progress);
        EXPECT_EQ(f.over, c.over);
        EXPECT_EQ(f.dailyBudget.has_value(), c.daily.has_value());
        // A missing value has already failed the check above; this only avoids reading an empty
        // optional.
        if (c.daily && f.dailyBudget) {
            EXPECT_DOUBLE_EQ(*f.dailyBudget, *c.daily);
        }
        EXPECT_EQ(f.leftLineShort, c.left);
        EXPECT_EQ(f.title, QStringLiteral("Monthly Budget"));
    }
    EXPECT_EQ(HomeBudgetFigures::figuresOf(setOf(DateFilter(), std::nullopt), std::nullopt, 0).title,
        S::budget_manage_title_short());
}

TEST_F(HomeBudgetFiguresTest, CompareTooltipSaysLeftOrExceeded)
{
    EXPECT_EQ(
        HomeBudgetFigures::compareTooltip(80, 100), QStringLiteral("支出 80.00\n预算 100.00\n可用 20.00"));
    // 100.1 - 100 is not exactly 0.1 in a double, so the two-decimal text matters here.
    EXPECT_EQ(
        HomeBudgetFigures::compareTooltip(100.1, 100), QStringLiteral("支出 100.10\n预算 100.00\n超额 0.10"));
}

// The weekly chart's geometry on a 700 by 200 canvas.
TEST_F(HomeBudgetFiguresTest, WeeklyChartGeometry)
{
    // Monday comes first, and a row's weekday counts from 1, so weekday 4 picks "Thu" whatever the
    // row's index.
    const QStringList names { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    const auto day = [](int index, const char *type, double value, int weekday) {
        return WeeklyChartRow { index, QString::fromLatin1(type), value, weekday };
    };
    // All zero: the maximum becomes 1, flat bars on the baseline, "0.00" labels.
    std::vector<WeeklyChartRow> zeros;
    for (int i = 0; i < 7; ++i)
        zeros.push_back(day(i, "spend", 0, i + 1));
    WeeklyChartLayout l = WeeklyChartGeometry::layout(zeros, names, 700, 200);
    EXPECT_TRUE(l.empty);
    EXPECT_DOUBLE_EQ(l.maximum, 1);
    EXPECT_DOUBLE_EQ(l.zeroY, 180);
    ASSERT_EQ(l.labels.size(), 7u);
    EXPECT_EQ(l.labels[0].text, QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(l.bars[0].rect.height(), 0);

    // Balances below zero: a band of 30, the zero line in proportion, bars 0.9 down.
    l = WeeklyChartGeometry::layout(
        { day(0, "balance", 100, 4), day(1, "balance", -50, 5) }, names, 700, 200);
    EXPECT_DOUBLE_EQ(l.bottomBand, 30);
    // The 200 high canvas loses 20 at the top and the band of 30 below, which leaves 150. Values
    // run from 100 to -50, a span of 150, so zero lies at 20 + 100 = 120.
    EXPECT_DOUBLE_EQ(l.zeroY, 20 + 150 * 100.0 / 150);
    // One unit is one pixel here, so -50 would be 50 high and the factor 0.9 makes it 45.
    EXPECT_DOUBLE_EQ(l.bars[1].rect.height(), 50.0 / 150 * 150 * 0.9);
    EXPECT_TRUE(l.labels[1].below);
    EXPECT_DOUBLE_EQ(l.labelTop, 170 + 18);
    EXPECT_EQ(l.xLabels.first(), QStringLiteral("Thu")); // a range starting on a Thursday
    // Only negative: the zero line at 20.
    EXPECT_DOUBLE_EQ(WeeklyChartGeometry::layout({ day(0, "balance", -5, 1) }, names, 700, 200).zeroY, 20);

    // Close or small pairs stack over the taller bar, the larger on top.
    struct Pair {
        double spend;
        double income;
        double largest;
        bool stacked;
    };
    // The third amount stands on another day and only sets the scale: 100 and 50 stack against a
    // largest value of 1000 but not against 400.
    for (const Pair &p :
        { Pair { 100, 90, 100, true }, Pair { 100, 50, 1000, true }, Pair { 100, 50, 400, false } }) {
        l = WeeklyChartGeometry::layout(
            { day(0, "spend", p.spend, 1), day(0, "income", p.income, 1), day(1, "spend", p.largest, 2) },
            names, 700, 200);
        ASSERT_GE(l.labels.size(), 2u);
        const auto &income = l.labels[0];
        const auto &spend = l.labels[1];
        // Spend is the larger amount in each pair, so in a stack its label has the smaller y. The
        // unstacked pair is checked by position below.
        EXPECT_EQ(income.y != spend.y && spend.y < income.y && p.stacked, p.stacked) << p.largest;
        if (!p.stacked) {
            EXPECT_DOUBLE_EQ(income.y, l.bars[0].rect.top() - 5 - 2);
        }
    }
    // Bar width by canvas width; value labels in K and M.
    EXPECT_DOUBLE_EQ(WeeklyChartGeometry::layout(zeros, names, 401, 200).barWidth, 15);
    // The wider bars start above 400, so a canvas of exactly 400 still gets the narrow ones.
    EXPECT_DOUBLE_EQ(WeeklyChartGeometry::layout(zeros, names, 400, 200).barWidth, 10);
    EXPECT_EQ(WeeklyChartGeometry::valueText(1234.5), QStringLiteral("1.23K"));
    EXPECT_EQ(WeeklyChartGeometry::valueText(2500000), QStringLiteral("2.50M"));
}

} // namespace
