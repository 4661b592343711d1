/*
 * Tests the statistics cards that show a period's rows as bars or lines, along with the builders
 * and painters beneath them. A card takes its mode from a stored setting when it is created, and
 * its mode button writes that setting, so a later card follows it while an open one stays as it
 * is. The last two tests skip the cards: they build chart inputs directly, then paint them into an
 * image or query the computed layout.
 */
#include "ui/statistics/charts/base_chart_wrapper.h"

#include "account/account_manager.h"
#include "common/time/local_date.h"
#include "core/kv/kv.h"
#include "core/statistics/period_rows.h"
#include "generated/l10n/s.h"
#include "support/scoped_time_zone.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/dv_tappable.h"
#include "ui/statistics/charts/period_bar_view.h"
#include "ui/statistics/charts/period_chart_painting.h"
#include "ui/statistics/charts/period_line_view.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/switch_button.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Stored settings and the signed-in account are global state, so both are reset around each test.
// The store lives in a temporary folder owned by the fixture, which keeps a mode saved in one test
// from choosing the chart in another.
class ChartWrapperTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        KV::resetForTest(dir.filePath("kv.json"));
        AccountManager::resetForTest();
    }
    void TearDown() override
    {
        AccountManager::resetForTest();
        KitFixture::TearDown();
        KV::resetForTest();
    }
    // Builds and shows a card at a fixed width of 380. The card has a parent, yet the returned
    // pointer owns it: it is destroyed when the test's scope ends, and Qt then takes it off the
    // parent's child list.
    template<typename Card> std::unique_ptr<Card> card(int type, PeriodRows rows, DateFilter date)
    {
        ChartWrapperFields f;
        f.initialType = type;
        f.dateFilter = std::move(date);
        f.rows = std::move(rows);
        auto c = std::make_unique<Card>(f, home);
        c->resize(380, c->sizeHint().height());
        c->show();
        return c;
    }
    // Two days, newest first, spending 10 and 20, plus an average row of 1. The average is there
    // to be told apart from real days: a sum that wrongly included it would give 31 instead of 30.
    static PeriodRows june()
    {
        auto avg = std::make_shared<DayStat>();
        avg->isAverage = true;
        avg->statSet.addPureSpend(1);
        return std::vector<std::shared_ptr<TimeGroupStat>> { dayRow(localSeconds(2024, 6, 2), 10, 4),
            dayRow(localSeconds(2024, 6, 1), 20), avg };
    }
    static PeriodRows year()
    {
        return std::vector<std::shared_ptr<TimeGroupStat>> { monthRow(2024, 7, 40, 100),
            monthRow(2024, 3, 300) };
    }

    // Declared as a member so that the zone is in force before any test turns a local date into
    // seconds.
    ScopedTimeZone tz { kBerlinTz };
    QTemporaryDir dir;
};

TEST_F(ChartWrapperTest, ModeIsSharedThroughTheSettingAndTheYearlyCardIgnoresIt)
{
    // Signed out, nothing stored: bars.
    auto daily = card<DailyChartWrapper>(0, june(), DateFilter::newMonthFilter(2024, 6));
    EXPECT_EQ(daily->chartMode(), 1);
    EXPECT_TRUE(qobject_cast<PeriodBarView *>(daily->chart()));
    // The button is named after the form a tap leads to, not the one on show: bars offer the line
    // chart, and lines offer the bar chart.
    EXPECT_EQ(daily->modeButton()->accessibleName(), S::a11y_stat_chart_line());
    tap(daily->modeButton());
    EXPECT_EQ(daily->chartMode(), 0);
    EXPECT_TRUE(qobject_cast<PeriodLineView *>(daily->chart()));
    EXPECT_EQ(daily->modeButton()->accessibleName(), S::a11y_stat_chart_bar());
    EXPECT_EQ(KV::getSysInt(ChartMode::kKey), 0);

    // A user registered long ago would default to lines; the stored mode wins
    // anyway since it is not per user. An open card keeps its mode.
    ASSERT_TRUE(AccountManager::instance().onPreLogin(
        Json { { "id", "u1" }, { "time", localSeconds(2022, 12, 12) + 1 } }, QStringLiteral("tok")));
    auto monthly = card<MonthChartWrapper>(0, year(), DateFilter::newYearFilter(2024));
    EXPECT_EQ(monthly->chartMode(), 0);
    EXPECT_TRUE(qobject_cast<PeriodLineView *>(monthly->chart()));
    tap(monthly->modeButton());
    EXPECT_EQ(daily->chartMode(), 0) << "nothing is broadcast";

    // The tap on the monthly card switched the setting away from lines. Storing lines again makes
    // the next check meaningful, since a yearly card that obeyed the setting would now show lines.
    KV::saveSysInt(ChartMode::kKey, 0);
    auto yearly = card<YearChartWrapper>(
        -1, std::vector<std::shared_ptr<TimeGroupStat>> { std::make_shared<YearStat>() }, DateFilter());
    EXPECT_FALSE(yearly->modeButton());
    EXPECT_TRUE(qobject_cast<PeriodBarView *>(yearly->chart()));
    EXPECT_EQ(yearly->chartType(), -1);
}

TEST_F(ChartWrapperTest, TypeSwitchSelectsAndRebuildsOnlyOnChange)
{
    // Type -2 is the balance, which the daily switch lacks, so the card falls back to its option
    // at index 2.
    auto daily = card<DailyChartWrapper>(-2, june(), DateFilter::newMonthFilter(2024, 6));
    EXPECT_EQ(daily->typeSwitch()->selectedIndex(), 2) << "balance is not offered daily: All";
    const int builds = daily->buildCount();
    daily->typeSwitch()->handleTap(0);
    EXPECT_EQ(daily->chartType(), 0);
    EXPECT_EQ(daily->buildCount(), builds + 1);
    daily->typeSwitch()->handleTap(0);
    EXPECT_EQ(daily->buildCount(), builds + 1) << "the selected option again: no rebuild";

    auto monthly = card<MonthChartWrapper>(0, year(), DateFilter::newYearFilter(2024));
    // The same index 2 means the balance on a monthly card, so an index can't be read as a type
    // without knowing the card.
    monthly->typeSwitch()->handleTap(2);
    EXPECT_EQ(monthly->chartType(), -2);
    EXPECT_EQ(monthly->typeSwitch()->selectedIndex(), 2);

    // New rows keep the chosen type.
    ChartWrapperFields f;
    // Deliberately different from the current type: initialType counts when a card is created, not
    // when it gets new fields.
    f.initialType = 0;
    f.dateFilter = DateFilter::newYearFilter(2024);
    f.rows = std::vector<std::shared_ptr<TimeGroupStat>> { monthRow(2024, 1, 5) };
    monthly->setFields(f);
    EXPECT_EQ(monthly->chartType(), -2);
}

TEST_F(ChartWrapperTest, SpokenSummaryLeavesTheAverageOut)
{
    auto daily = card<DailyChartWrapper>(0, june(), DateFilter::newMonthFilter(2024, 6));
    EXPECT_EQ(daily->chartContainer()->accessibleName(),
        S::a11y_stat_chart_summary(
            S::stat_title_daily() + QStringLiteral("，") + S::spend(), A11ySemantics::spokenMoney(30)));
    // Absent rows, unlike a list of zeros, give the empty placeholder chart, yet the spoken
    // summary still states a total of zero.
    auto none = card<MonthChartWrapper>(1, std::nullopt, DateFilter::newYearFilter(2024));
    EXPECT_EQ(none->chartSemanticsLabel(),
        S::a11y_stat_chart_summary(
            S::stat_title_month() + QStringLiteral("，") + S::income(), A11ySemantics::spokenMoney(0)));
    EXPECT_EQ(none->chart()->objectName(), QStringLiteral("stat_chart_empty"));
}

TEST_F(ChartWrapperTest, TouchingABarRaisesItAndTheTouchStaysOnNewInput)
{
    auto daily = card<DailyChartWrapper>(0, june(), DateFilter::newMonthFilter(2024, 6));
    auto *bars = qobject_cast<PeriodBarView *>(daily->chart());
    ASSERT_TRUE(bars);
    bars->resize(356, bars->heightForWidth(356));
    // Group centres depend on the width, so this is read after the resize. Groups run in date
    // order although the rows came newest first, so index 1 is 2 June.
    const double second = bars->groupCentre(1);
    QTest::mousePress(bars, Qt::LeftButton, {}, QPoint(qRound(second), 10));
    EXPECT_EQ(bars->touchedIndex(), 1);
    EXPECT_DOUBLE_EQ(bars->groups()[1].rods[0].drawn, 11) << "10 raised by the lift of 1";
    EXPECT_EQ(bars->tooltipText(), QStringLiteral("2024-06-02\nExpense 10.00"));
    bars->setInput(bars->input());
    EXPECT_EQ(bars->touchedIndex(), 1);
    // touchAt() reports whether the touched group changed. The same spot gives false, while a
    // position left of the chart clears the touch and gives true.
    EXPECT_FALSE(bars->touchAt(second)) << "same group: no rebuild";
    EXPECT_TRUE(bars->touchAt(-1));
    EXPECT_EQ(bars->touchedIndex(), -1);
}

TEST_F(ChartWrapperTest, ChartsPaintTheirDataAndEmptyDataPaintsNoRods)
{
    // Red stands for expense and green for the other types, so counting red pixels measures the
    // expense rods alone. The dark variant would fall below the counter's threshold of 200.
    const PeriodChartLook look { QColor(Qt::gray), [](int type, bool dark) {
                                    return type == 0 ? (dark ? QColor(Qt::darkRed) : QColor(Qt::red))
                                                     : QColor(Qt::green);
                                } };
    const auto countRed = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // The comparison adds 0 or 1. The margins let slightly blended edge pixels count,
                // while white and gray fail on green and blue.
                n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return n;
    };
    const auto render = [&](const PeriodRows &rows) {
        const PeriodBarInput in = DailyChartBuilderBar::buildDailyChart(
            DateFilter::newMonthFilter(2024, 6), std::nullopt, rows, charttype::kExpense);
        QImage img(320, 110, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // Both -1 arguments mean that no group is touched, so no rod is raised.
        paintPeriodBars(p, in, buildBarDataList(in, -1), -1, look, QSizeF(img.size()));
        return img;
    };
    EXPECT_GT(countRed(render(june())), 50);
    EXPECT_EQ(
        countRed(render(std::vector<std::shared_ptr<TimeGroupStat>> { dayRow(localSeconds(2024, 6, 3), 0) })),
        0);

    // The line form of an all-zero month paints without failing either.
    const auto line = MonthChartBuilderLine(0.5).buildChart(DateFilter::newYearFilter(2024),
        std::vector<std::shared_ptr<TimeGroupStat>> { monthRow(2024, 3, 0) }, 0);
    ASSERT_TRUE(line);
    QImage img(320, 110, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPeriodLines(p, *line, 2, look, QSizeF(img.size()));
    const PeriodLineLayout l = layoutLines(*line, QSizeF(img.size()));
    // With only zeros the value range could collapse, and dividing by it would give NaN or
    // infinity, which can paint nothing without any error. The mapped point is therefore checked
    // directly.
    EXPECT_TRUE(std::isfinite(l.map(QPointF(3, 0)).y()));
}

// A year in which every month has spending: the value axis still starts at
// zero, so the cheapest month stands above the bottom instead of on it.
TEST_F(ChartWrapperTest, AYearLineStartsItsValueAxisAtZero)
{
    // Spending rises from 5,400 in January to 9,800 in December, so an axis fitted to the data
    // would put January right on the bottom edge.
    std::vector<std::shared_ptr<TimeGroupStat>> rows;
    for (int m = 1; m <= 12; ++m)
        rows.push_back(monthRow(2024, m, 5000 + m * 400));
    for (const int type : { charttype::kExpense, charttype::kAll }) {
        const auto line = MonthChartBuilderLine(0.5).buildChart(DateFilter::newYearFilter(2024), rows, type);
        ASSERT_TRUE(line) << type;
        const PeriodLineLayout l = layoutLines(*line, QSizeF(320, 110));
        EXPECT_DOUBLE_EQ(l.minY, 0) << type;
        EXPECT_GE(l.maxY, 5000 + 12 * 400) << type;
        // Pixel y grows downwards, so above the middle means a smaller y. From zero, 5,400 of
        // 9,800 is about 55% of the height. The check also limits headroom: a top of 10,800 or
        // more would bring January down to the middle or lower.
        const double cheapest = l.map(QPointF(1, 5400)).y();
        EXPECT_LT(cheapest, l.plot.bottom() - l.plot.height() / 2) << "5,400 of 9,800 is above the middle";
    }
}

} // namespace
