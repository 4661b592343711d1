/*
 * Checks what the saving plan widgets work out from a plan or its entries: percentages, bar
 * shares, date lines, grid columns, colours and header counts. Most checks call static functions
 * on hand-built SavingPlan and SavingTransaction values, so no widget is needed; the confetti
 * panel is built and shown, because showing it is what plays the burst. The fixture loads the
 * English texts and sets up the money formatter before each test, since the expected strings are
 * written out in English with two decimals. Its builders fill a few fields and leave the others at
 * their defaults.
 */
#include "core/l10n/app_locale.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/savingplan/details/deposit_level_confetti_widget.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/saving_plan_style.h"
#include "ui/savingplan/sort/saving_plan_sort_page.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/savingplan/widget/saving_transaction_items.h"
#include "utils/money/dv_money_formatter.h"

#include <QApplication>
#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class SavingPlanWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expected words such as "None" and "Congratulations!" are English literals, so the locale
        // has to be fixed before a text is read.
        S::load(AppLocale::of("en", QStringLiteral("US")));
        DVMoneyFormatter::initFromNative();
    }
    static SavingPlan plan(SavingsMode mode, Json rule, double saved = 0)
    {
        SavingPlan p;
        p.planid = QStringLiteral("p1");
        p.name = QStringLiteral("Trip");
        p.mode = mode;
        p.rule = std::move(rule);
        p.savedAmount = saved;
        return p;
    }
    // The start of 0 and the absent end matter: CardTextsAndModeNames counts on such a plan having
    // no date range.
    static SavingPlan flexible(double total, double saved)
    {
        return plan(SavingsMode::custom, Json { { "total", total }, { "start", 0 } }, saved);
    }
    // Without a transid the entry stands for a planned deposit; with one the tests below expect it
    // to be treated as recorded.
    static SavingTransaction entry(qint64 time, double amount, const char *transid = nullptr)
    {
        SavingTransaction t;
        if (transid)
            t.transid = QString::fromLatin1(transid);
        t.time = time;
        t.amount = amount;
        return t;
    }
};

TEST_F(SavingPlanWidgetsTest, CardPercentageAndBarShares)
{
    using Shares = SavingPlanProgressWidget::Shares;
    struct Case {
        const char *name;
        double saved;
        double total;
        const char *percent; // none: no percentage row
        bool done;
        Shares shares;
    };
    // Shares hold the filled part, a flag and the rest, and the two parts add up to 100. The
    // filled part is cut down, not rounded: 997 of 1000 is 99.7 percent, so 99 and 1, while the
    // text still says 99.70%. By the same cut, 1 of 200 gives a share of 0 beside the text 0.50%.
    // The flag is true just in the rows where both parts are above zero.
    const Case cases[] = {
        { "nothing saved", 0, 200, nullptr, false, { 0, false, 100 } },
        { "under one percent", 1, 200, "0.50%", false, { 0, false, 100 } },
        { "a whole share", 50, 200, "25.00%", false, { 25, true, 75 } },
        { "a share cut down", 997, 1000, "99.70%", false, { 99, true, 1 } },
        { "all of it", 200, 200, "100.00%", true, { 100, false, 0 } },
        { "beyond the total", 300, 200, "100.00%", true, { 100, false, 0 } },
        { "no target", 0, 0, nullptr, false, { 0, false, 100 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SavingPlan p = flexible(c.total, c.saved);
        const auto row = SavingPlanItemWidget::progressRow(p);
        EXPECT_EQ(SavingPlanProgressWidget::shares(p), c.shares);
        // With nothing saved or no target there is no row, hence no text to compare.
        if (!c.percent) {
            EXPECT_FALSE(row);
            continue;
        }
        // Ends the test when the row is missing, since the lines below read through it.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->first, QString::fromLatin1(c.percent));
        if (c.done) {
            EXPECT_EQ(row->second, S::status_done());
        } else {
            EXPECT_TRUE(row->second.startsWith(S::common_money_left() + QStringLiteral(": ")))
                << row->second.toStdString();
        }
    }
    // 200 less the 50 saved leaves 150.00.
    EXPECT_TRUE(
        SavingPlanItemWidget::progressRow(flexible(200, 50))->second.endsWith(QStringLiteral("150.00")));
}

TEST_F(SavingPlanWidgetsTest, CardTextsAndModeNames)
{
    SavingPlan p = flexible(100, 0);
    EXPECT_FALSE(SavingPlanItemWidget::periodLine(p)) << "start 0 and no end: no range";
    p.remark = QStringLiteral("for the car");
    EXPECT_EQ(SavingPlanItemWidget::periodLine(p), QStringLiteral("for the car"));
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    // A null end leaves the range open: the start date stands alone, followed by the remark.
    p.rule = Json { { "total", 100 }, { "start", start }, { "end", nullptr } };
    EXPECT_EQ(SavingPlanItemWidget::periodLine(p), QStringLiteral("2024-01-01 for the car"));
    EXPECT_EQ(SavingPlanModeWidget::text(SavingsMode::random), QStringLiteral("None"));
    EXPECT_EQ(SavingPlanModeWidget::text(SavingsMode::custom), S::saving_plan_custom_simple());
    EXPECT_EQ(SavingPlanModeWidget::text(SavingsMode::fixedAmount12), S::saving_plan_12m_simple());
    EXPECT_TRUE(SavingPlanItemWidget::totalText(p).startsWith(S::total() + QStringLiteral(": ")));
}

TEST_F(SavingPlanWidgetsTest, GridColumnsByWindowClass)
{
    struct Case {
        QSizeF window;
        int columns;
        double ratio;
    };
    // The ratio does not grow with the columns: 4 columns go with 2.8 but 8 with 2.4, so each pair
    // is checked as a whole.
    const Case cases[] = {
        { { 360, 640 }, 2, 1.6 }, // small phone
        { { 414, 896 }, 3, 2.2 }, // other phones
        { { 1024, 768 }, 6, 2.5 }, // tablet, landscape
        { { 800, 1100 }, 4, 2.8 }, // tablet, portrait
        { { 1400, 900 }, 8, 2.4 }, // desktop
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        const auto [columns, ratio] = SavingPlanDetailPage::gridColumns(c.window);
        EXPECT_EQ(columns, c.columns);
        EXPECT_DOUBLE_EQ(ratio, c.ratio);
    }
}

TEST_F(SavingPlanWidgetsTest, RecordItemDatesColoursAndHeader)
{
    const qint64 t = QDateTime(QDate(2025, 3, 5), QTime(9, 0)).toSecsSinceEpoch();
    // The two plans differ in mode and frequency and date the same entry: the grid cell gives the
    // day for the weekly plan and the month alone for the monthly one.
    const SavingPlan weekly = plan(SavingsMode::fixedAmount,
        Json { { "amount", 10.0 }, { "start", t }, { "period", 4 }, { "frequency", "week" } });
    const SavingPlan monthly = plan(SavingsMode::fixedAmount12,
        Json { { "amount", 10.0 }, { "start", t }, { "period", 12 }, { "frequency", "month" } });
    const SavingTransaction planned = entry(t, 10);
    EXPECT_EQ(SavingTransactionGridItemWidget::dateText(weekly, planned), QStringLiteral("2025-03-05"));
    EXPECT_EQ(SavingTransactionListItemWidget::dateText(weekly, planned), QStringLiteral("2025-03"))
        << "a list row shows the day only for daily fixed plans";
    EXPECT_EQ(SavingTransactionGridItemWidget::dateText(monthly, planned), QStringLiteral("2025-03"));
    EXPECT_EQ(SavingTransactionListItemWidget::dateText(monthly, planned), QStringLiteral("2025-03"));
    EXPECT_EQ(
        SavingTransactionListItemWidget::dateText(flexible(1, 0), planned), QStringLiteral("2025-03-05"));

    // The id turns the check mark on; the amount's colour comes from the plan when it has one.
    const auto recorded = SavingTransactionGridItemWidget::lookOf(entry(t, 10, "t1"), std::nullopt);
    EXPECT_TRUE(recorded.check);
    EXPECT_EQ(recorded.amount, QColor(0x32, 0x6B, 0xEB)) << "no plan colour: the default blue";
    EXPECT_FALSE(SavingTransactionGridItemWidget::lookOf(planned, QColor(Qt::red)).check);
    EXPECT_EQ(
        SavingTransactionGridItemWidget::lookOf(entry(t, 10, "t1"), QColor(Qt::red)).amount, QColor(Qt::red));
    // This entry has an id and the planned one has none, so the equal heights also show that being
    // recorded adds no line.
    SavingTransaction blank = entry(t, 10, "t1");
    blank.remark = QString();
    EXPECT_DOUBLE_EQ(
        SavingTransactionListItemWidget::height(blank), SavingTransactionListItemWidget::height(planned))
        << "an empty remark adds no line";
    blank.remark = QStringLiteral("gift");
    EXPECT_GT(
        SavingTransactionListItemWidget::height(blank), SavingTransactionListItemWidget::height(planned));

    // One of the three entries has an id, hence (1/3). The flexible plan gets the bare title,
    // without figures.
    QList<SavingTransaction> entries { entry(t, 10, "t1"), planned, planned };
    EXPECT_EQ(SavingPlanDetailPage::recordHeader(weekly, entries), S::saving_transaction_record() + " (1/3)");
    EXPECT_EQ(SavingPlanDetailPage::recordHeader(flexible(1, 0), entries), S::saving_transaction_record());
}

TEST_F(SavingPlanWidgetsTest, SortRowAmounts)
{
    EXPECT_EQ(SavingPlanSortWidget::amountText(flexible(500, 0)), QStringLiteral("500.00"));
    EXPECT_EQ(SavingPlanSortWidget::amountText(flexible(500, 125)), QStringLiteral("125.00/500.00"));
}

TEST_F(SavingPlanWidgetsTest, ConfettiPanelSplitsItsMessageAndPlaysOnce)
{
    // The switch is global, so its old value is put back at the end. Only EXPECT checks lie
    // between, and those do not return early.
    const bool wasInstant = Animations::instant();
    Animations::setInstant(true);
    DepositLevelConfettiWidget plain(QStringLiteral("Well done"));
    // A message with nothing to split off is all title and leaves the body empty.
    EXPECT_EQ(plain.title(), QStringLiteral("Well done"));
    EXPECT_EQ(plain.body(), QString());
    DepositLevelConfettiWidget panel(S::saving_plan_level_5_a());
    EXPECT_EQ(panel.title(), QStringLiteral("Congratulations!"));
    // Building the panel does not start the burst; show() does, and the size is set before it.
    EXPECT_FALSE(panel.hasPlayed());
    panel.resize(320, 320);
    panel.show();
    EXPECT_TRUE(panel.hasPlayed());
    EXPECT_FALSE(panel.isPlaying()) << "the instant switch lands the burst on its end";
    EXPECT_EQ(panel.particleCount(), 0);
    Animations::setInstant(wasInstant);
}

} // namespace
