#include "common/time/local_date.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "support/scoped_time_zone.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/dv_tappable.h"
#include "ui/v2/charts/chart_painter.h"
#include "ui/v2/charts/time_chart_v2.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/switch_button.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {
class TimeChartV2Test : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        KV::resetForTest(dir.filePath("kv.json"));
        A11ySemantics::setAnnouncer([this](QWidget *, const QString &m) { announced << m; });
    }
    void TearDown() override
    {
        A11ySemantics::setAnnouncer({});
        KitFixture::TearDown();
        KV::resetForTest();
    }
    std::unique_ptr<TimeChartV2> chart(TimeChartV2Fields f)
    {
        auto c = std::make_unique<TimeChartV2>(std::move(f));
        c->resize(360, c->sizeHint().height());
        c->show();
        return c;
    }
    static std::shared_ptr<const TimeGroupList> balanceYear()
    {
        auto groups = std::make_shared<TimeGroupList>();
        auto jan = std::make_shared<MonthStat>();
        jan->year = 2026;
        jan->month = 1;
        jan->statSet.addPureSpend(50);
        auto feb = std::make_shared<MonthStat>();
        feb->year = 2026;
        feb->month = 2;
        feb->statSet.addPureIncome(150);
        groups->push_back(jan);
        groups->push_back(feb);
        return groups;
    }
    QTemporaryDir dir;
    QStringList announced;
};
} // namespace

TEST_F(TimeChartV2Test, ModeButtonFlipsAndStoresTheModeAndAnnouncesItsOldLabel)
{
    auto c = chart({ 0, DateFilter::newYearFilter(2026), nullptr, nullptr, true });
    EXPECT_EQ(c->chartMode(), 1); // bars by default
    EXPECT_EQ(c->modeButton()->accessibleName(), S::a11y_stat_chart_line());
    tap(c->modeButton());
    EXPECT_EQ(c->chartMode(), 0);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("stat_chart_mode")), 0);
    EXPECT_EQ(announced, QStringList { S::a11y_stat_chart_line() });
    EXPECT_EQ(c->modeButton()->accessibleName(), S::a11y_stat_chart_bar());
    tap(c->modeButton());
    EXPECT_EQ(KV::getSysInt(QStringLiteral("stat_chart_mode")), 1);
    // A new chart starts in the stored mode.
    KV::saveSysInt(QStringLiteral("stat_chart_mode"), 0);
    EXPECT_EQ(chart({ 0, DateFilter::newYearFilter(2026), nullptr, nullptr, true })->chartMode(), 0);
}

TEST_F(TimeChartV2Test, BalanceTurnsToExpenseWhenTheCallerSwitchesToDaily)
{
    auto c = chart({ 0, DateFilter::newYearFilter(2026), nullptr, balanceYear(), true });
    ASSERT_EQ(c->typeSwitch()->segment(3) != nullptr, true);
    tap(c->typeSwitch()->segment(2));
    EXPECT_EQ(c->curBillType(), kChartBalance);
    EXPECT_EQ(c->range(), (ChartRange { -70, 170 }));
    EXPECT_EQ(c->summaryLabel(),
        S::a11y_stat_chart_summary(
            S::stat_title_month() + QStringLiteral("，") + S::balance(), A11ySemantics::spokenMoney(100)));
    c->setFields({ 0, DateFilter::newMonthFilter(2026, 2), nullptr, nullptr, false });
    EXPECT_EQ(c->curBillType(), kChartExpense);
    EXPECT_EQ(c->points().size(), 28u);
    EXPECT_NE(c->typeSwitch()->segment(2), nullptr);
    EXPECT_EQ(c->typeSwitch()->segment(3), nullptr);
}

TEST_F(TimeChartV2Test, DraggingSelectsPointByPointAndAnnouncesEachOnce)
{
    auto c = chart({ 0, DateFilter::newYearFilter(2026), nullptr, balanceYear(), true });
    QWidget *area = c->chartArea();
    const double w = area->width();
    const double slot = (w - 25 - 32) / 12;
    auto at = [&](int i) { return QPoint(static_cast<int>(25 + 16 + slot * i + slot / 2), 100); };
    QTest::mousePress(area, Qt::LeftButton, {}, at(0));
    EXPECT_EQ(c->selectedIndex(), 0);
    QTest::mouseMove(area, at(0) + QPoint(1, 0));
    QTest::mouseMove(area, at(1));
    QTest::mouseRelease(area, Qt::LeftButton, {}, at(1));
    EXPECT_EQ(c->selectedIndex(), 1);
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced[0],
        QStringLiteral("1，") + S::spend() + QStringLiteral("，") + A11ySemantics::spokenMoney(50));
    // The same point again says nothing; the Y label band clears the selection.
    c->updateSelectionFromOffset(at(1), w);
    EXPECT_EQ(announced.size(), 2);
    c->updateSelectionFromOffset(QPointF(20, 100), w);
    EXPECT_FALSE(c->selectedIndex());
}

TEST_F(TimeChartV2Test, BothKindsAnnounceExpenseAndIncome)
{
    auto c = chart({ kChartBoth, DateFilter::newYearFilter(2026), nullptr, balanceYear(), true });
    const double w = c->chartArea()->width();
    c->updateSelectionFromOffset(QPointF(25 + 16 + (w - 57) / 12 * 1.5, 50), w);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0],
        QStringLiteral("2，") + S::all() + QStringLiteral("，") + S::spend() + QLatin1Char(' ')
            + A11ySemantics::spokenMoney(0) + QStringLiteral("，") + S::income() + QLatin1Char(' ')
            + A11ySemantics::spokenMoney(150));
    // New data from the caller clears the selection.
    c->setFields({ kChartBoth, DateFilter::newYearFilter(2026), nullptr, balanceYear(), true });
    EXPECT_FALSE(c->selectedIndex());
}

TEST_F(TimeChartV2Test, DailyChartOfABookMonthStepsByCalendarDay)
{
    ScopedTimeZone zone(kBerlinTz);
    BookFilter books;
    auto c = chart({ 0, DateFilter::newMonthFilter(2024, 10), &books, nullptr, false });
    ASSERT_EQ(c->points().size(), 31u);
    EXPECT_EQ(c->points()[26].label, QStringLiteral("27"));
    EXPECT_EQ(c->points()[27].label, QStringLiteral("28"));
}

namespace {
QImage paintChart(const ChartPainter &painter, QSize size = { 325, 200 })
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    painter.paint(p, QSizeF(size));
    return img;
}

ChartPainterLook testLook()
{
    ChartPainterLook look;
    look.grid = Qt::lightGray;
    look.axis = QColor(0, 0, 255);
    look.yLabel = look.xLabel = Qt::gray;
    look.expense = QColor(255, 0, 0);
    look.income = QColor(0, 160, 0);
    look.balance = QColor(0, 0, 200);
    return look;
}

std::vector<ChartDataPoint> values(std::vector<double> v)
{
    std::vector<ChartDataPoint> out;
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back({ QString::number(i + 1), v[i], 0, QString() });
    return out;
}
} // namespace

TEST(ChartPainterPaint, BalanceBelowZeroDrawsTheZeroLineAndNoBottomAxis)
{
    const ChartPainter painter(
        testLook(), values({ -50, 150 }), ChartType::bar, kChartBalance, std::nullopt, 170, -70);
    const QImage img = paintChart(painter);
    // Plot 300 wide, height 180; zero at 180 - 70/240*180 = 127.5.
    const int zeroY = 127;
    EXPECT_TRUE(img.pixelColor(300, zeroY).red() < 200 || img.pixelColor(300, zeroY + 1).red() < 200);
    EXPECT_GT(img.pixelColor(300, 180).red(), 150); // only the grid line, no axis
    // The negative bar of slot 0 hangs below zero in the balance colour.
    const int barX = 25 + 16 + 67;
    EXPECT_EQ(img.pixelColor(barX, 150), QColor(0, 0, 200));
    EXPECT_EQ(img.pixelColor(barX, 110), QColor(Qt::white));
    const int secondX = 25 + 16 + 134 + 67;
    EXPECT_EQ(img.pixelColor(secondX, 60), QColor(0, 0, 200));
}

TEST(ChartPainterPaint, ExpenseChartHasTheBottomAxisAndNothingForNoPoints)
{
    const QImage axis = paintChart(
        ChartPainter(testLook(), values({ 10 }), ChartType::line, kChartExpense, std::nullopt, 11, 0));
    EXPECT_LT(axis.pixelColor(200, 180).red(), 150);
    const QImage empty
        = paintChart(ChartPainter(testLook(), {}, ChartType::bar, kChartExpense, std::nullopt, 10, 0));
    QImage white(empty.size(), empty.format());
    white.fill(Qt::white);
    EXPECT_EQ(empty, white);
}

TEST(ChartPainterPaint, TooltipBoxIsDrawnOnlyForASelectedPointInRange)
{
    const auto pts = values({ 5, 10 });
    const QColor box = QColor::fromRgba(0xFF282C35);
    const QImage selected
        = paintChart(ChartPainter(testLook(), pts, ChartType::bar, kChartExpense, 1, 11, 0));
    // Point 1 at value 10 sits at y ≈ 16, raised to 50: the box ends at 38.
    const int cx = 25 + 16 + 134 + 67;
    EXPECT_EQ(selected.pixelColor(cx, 34), box);
    const QImage outOfRange
        = paintChart(ChartPainter(testLook(), pts, ChartType::bar, kChartExpense, 7, 11, 0));
    EXPECT_NE(outOfRange.pixelColor(cx, 34), box);
}

TEST(ChartPainterPaint, RepaintTestAndTooltipHeading)
{
    const ChartPainter a(testLook(), values({ 1 }), ChartType::bar, 0, std::nullopt, 10, 0);
    const ChartPainter b(testLook(), a.points(), ChartType::bar, 0, std::nullopt, 10, 0);
    EXPECT_TRUE(b.shouldRepaint(a)); // another list object
    EXPECT_FALSE(a.shouldRepaint(a));

    ScopedTimeZone zone(kBerlinTz);
    auto d = std::make_shared<DayStat>();
    d->time = localSeconds(2026, 3, 5, 13);
    auto m = std::make_shared<MonthStat>();
    m->year = 2026;
    m->month = 3;
    auto y = std::make_shared<YearStat>();
    struct Case {
        ChartDataPoint::Source source;
        const char *heading;
    } cases[] = { { std::shared_ptr<const TimeGroupStat>(d), "2026-03-05" },
        { std::shared_ptr<const TimeGroupStat>(m), "2026-3" }, { QStringLiteral("2026-4"), "2026-4" },
        { std::shared_ptr<const TimeGroupStat>(y), "lbl" } };
    for (const auto &c : cases)
        EXPECT_EQ(ChartPainter::tooltipHeading({ "lbl", 0, 0, c.source }), QString::fromLatin1(c.heading));
}
