/*
 * Checks the figures worked out from a stored saving plan: percent, remaining amount, total,
 * colour, date range and list kind. Two helpers build a SavingPlan around a raw JSON rule, and the
 * tests pass it straight to SavingPlanFigures, with no database or server involved. The mode
 * decides which keys of the rule count. Tests that compare dates fix the time zone before they
 * compute a start, because both the stored seconds and the printed day depend on local midnight.
 */
#include "core/savingplan/saving_plan_figures.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

SavingPlan plan(SavingsMode mode, Json rule, double saved = 0)
{
    SavingPlan p;
    p.name = QStringLiteral("p");
    p.mode = mode;
    p.rule = std::move(rule);
    p.savedAmount = saved;
    return p;
}

// Custom mode takes its total straight from the rule, so a test can pick the saved share freely:
// custom(3000, 1000) is one third full.
SavingPlan custom(double total, double saved)
{
    return plan(SavingsMode::custom, Json { { "total", total }, { "start", 0 } }, saved);
}

TEST(SavingPlanFigures, PercentRemainingAndBarShare)
{
    struct Case {
        double saved;
        double total;
        const char *percent;
        double remaining;
        double share;
    };
    // Only the percent and the share are capped. Saving 3500 of 3000 shows 100% and a full bar,
    // yet remaining goes down to -500.
    const Case cases[] = {
        { 1000, 3000, "33.33%", 2000, 1.0 / 3 },
        { 1500, 3000, "50%", 1500, 0.5 },
        { 3500, 3000, "100%", -500, 1 },
        // Nothing to reach: an empty bar, nothing left.
        { 0, 0, "0%", 0, 0 },
    };
    for (const Case &c : cases) {
        const SavingPlan p = custom(c.total, c.saved);
        EXPECT_EQ(SavingPlanFigures::percentText(p), QString::fromLatin1(c.percent)) << c.saved;
        EXPECT_DOUBLE_EQ(SavingPlanFigures::remaining(p), c.remaining) << c.saved;
        EXPECT_NEAR(SavingPlanFigures::progress(p, false), c.share, 1e-9) << c.saved;
    }
}

TEST(SavingPlanFigures, TotalsOfTheRules)
{
    EXPECT_DOUBLE_EQ(
        SavingPlanFigures::totalAmount(plan(SavingsMode::fixedAmount,
            Json { { "amount", 100.0 }, { "start", 1 }, { "period", 36 }, { "frequency", "month" } })),
        3600);
    EXPECT_DOUBLE_EQ(SavingPlanFigures::totalAmount(
                         plan(SavingsMode::fixedAmount12, Json { { "amount", 50.0 }, { "start", 1 } })),
        600);
    // Deposits run 1, 2, 3 up to 365: the initial amount 365 times, plus the increment times 364 ×
    // 365 / 2 = 66430.
    EXPECT_DOUBLE_EQ(SavingPlanFigures::totalAmount(plan(
                         SavingsMode::daily365, Json { { "initialAmount", 1.0 }, { "increment", 1.0 } })),
        365 + 66430);
    // The same sum over 52 weeks: 52 × 10, plus 10 × (51 × 52 / 2) = 13260.
    EXPECT_DOUBLE_EQ(SavingPlanFigures::totalAmount(plan(SavingsMode::weekly52,
                         Json { { "initialAmount", 10.0 }, { "increment", 10.0 }, { "start", 1 } })),
        520 + 13260);
    // Amounts below zero count as nothing.
    EXPECT_DOUBLE_EQ(SavingPlanFigures::totalAmount(plan(SavingsMode::reverseWeekly52,
                         Json { { "initialAmount", 30.0 }, { "increment", 10.0 }, { "start", 1 } })),
        60);
    // Random mode knows only a range for each deposit, so there is no total to give and the result
    // is 0.
    EXPECT_DOUBLE_EQ(
        SavingPlanFigures::totalAmount(plan(SavingsMode::random, Json { { "min", 1.0 }, { "max", 2.0 } })),
        0);
}

TEST(SavingPlanFigures, ColourDatesAndDailyLists)
{
    SavingPlan p = custom(10, 0);
    EXPECT_FALSE(SavingPlanFigures::planColor(p));
    // Six hex digits give an opaque colour with alpha FF; with eight digits the first pair is the
    // alpha.
    p.color = QStringLiteral("12AA9C");
    EXPECT_EQ(SavingPlanFigures::planColor(p)->rgba(), 0xFF12AA9Cu);
    p.color = QStringLiteral("8012AA9C");
    EXPECT_EQ(SavingPlanFigures::planColor(p)->alpha(), 0x80);

    // In this POSIX form the sign is reversed: CST-8 is eight hours ahead of UTC. It has to be in
    // force before startOfDay() is called.
    ScopedTimeZone tz("CST-8");
    const qint64 jan1 = QDate(2024, 1, 1).startOfDay().toSecsSinceEpoch();
    const Json monthly { { "amount", 1.0 }, { "start", jan1 }, { "period", 12 }, { "frequency", "month" } };
    // The range ends on the day of the last deposit, not at the end of its period: twelve monthly
    // deposits from 1 January end on 1 December.
    EXPECT_EQ(SavingPlanFigures::dateRange(plan(SavingsMode::fixedAmount, monthly)),
        QStringLiteral("2024-01-01~2024-12-01"));
    EXPECT_EQ(
        SavingPlanFigures::dateRange(plan(SavingsMode::custom, Json { { "total", 1.0 }, { "start", jan1 } })),
        QStringLiteral("2024-01-01"));
    EXPECT_FALSE(
        SavingPlanFigures::dateRange(plan(SavingsMode::random, Json { { "min", 1.0 }, { "max", 2.0 } })));

    Json weekly = monthly;
    weekly["frequency"] = "week";
    EXPECT_TRUE(SavingPlanFigures::isDailyList(plan(SavingsMode::fixedAmount, weekly)));
    EXPECT_FALSE(SavingPlanFigures::isDailyList(plan(SavingsMode::fixedAmount, monthly)));
    EXPECT_FALSE(SavingPlanFigures::isDailyList(plan(SavingsMode::fixedAmount36, monthly)));
    // The mode outweighs the rule here: the frequency still says month, but weekly52 is a daily
    // list anyway.
    EXPECT_TRUE(SavingPlanFigures::isDailyList(plan(SavingsMode::weekly52, monthly)));
}

TEST(SavingPlanFigures, StoredRulesOutOfRangeGiveNoScheduleInsteadOfAHangOrAWrap)
{
    ScopedTimeZone tz("CST-8");
    const qint64 jan1 = QDate(2024, 1, 1).startOfDay().toSecsSinceEpoch();
    struct Case {
        const char *name;
        Json period;
        Json start;
        double total;
        std::optional<QString> range;
    };
    // A period that can't be used gives a total of 0 and a range cut to the start day alone. A
    // start that can't be used loses the range but keeps the total of 12. At the maximum, the last
    // of 1024 monthly deposits falls 1023 months after January 2024, which is 85 years and 3
    // months later.
    const Case cases[] = {
        { "the form's maximum", SavingPlanFigures::kMaxPeriods, jan1, 1024,
            QStringLiteral("2024-01-01~2109-04-01") },
        { "a count that would take hours", 2000000000, jan1, 0, QStringLiteral("2024-01-01") },
        { "beyond 64 bits", Json(18446744073709551615ull), jan1, 0, QStringLiteral("2024-01-01") },
        { "a float too large for an integer", 1e300, jan1, 0, QStringLiteral("2024-01-01") },
        { "a count as text", "12", jan1, 12, QStringLiteral("2024-01-01~2024-12-01") },
        { "a start too large for an integer", 12, 1e300, 12, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SavingPlan p = plan(SavingsMode::fixedAmount,
            Json {
                { "amount", 1.0 }, { "start", c.start }, { "period", c.period }, { "frequency", "month" } });
        EXPECT_DOUBLE_EQ(SavingPlanFigures::totalAmount(p), c.total);
        EXPECT_EQ(SavingPlanFigures::dateRange(p), c.range);
    }
}

} // namespace
