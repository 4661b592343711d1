/*
 * Checks how the texts typed into the saving plan form become either a rule or a refusal, and how
 * the hint below the fields is worded. The check functions return a RuleCheck that holds a refusal
 * text or a rule, and the tests read the rule through toJson(). Hints and refusals are compared as
 * displayed text, so the fixture loads US English and turns on thousands separators first. The
 * order of the checks matters, since one refusal is reported even when several fields are wrong.
 */
#include "core/savingplan/saving_plan_form.h"

#include "core/core/l10n/text_state_guard.h"
#include "core/l10n/app_locale.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

namespace {

using SavingPlanForm::checkCustom;
using SavingPlanForm::checkFixed;
using SavingPlanForm::checkIncreasing;
using SavingPlanForm::dayStart;
using SavingPlanForm::defaultInitialAmount;
using SavingPlanForm::fixedHint;
using SavingPlanForm::frequencyName;
using SavingPlanForm::increasingHint;
using SavingPlanForm::PeriodEntry;
using SavingPlanForm::readPeriod;
using SavingPlanForm::RuleCheck;

// Each test starts from the same language, money format and start day. The separator switch lives
// in the shared SessionContext instance, so TearDown turns it off again; otherwise later tests in
// the same process would format 1000 as 1,000.
class SavingPlanFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S::load(AppLocale::of("en", QStringLiteral("US")));
        DVMoneyFormatter::initFromNative();
        SessionContext::instance().setThousandsEnabled(true);
    }
    void TearDown() override { SessionContext::instance().setThousandsEnabled(false); }
    TextStateGuard texts;
    // Local midnight in seconds, the unit in which the rules keep their start.
    const qint64 start = QDate(2025, 3, 5).startOfDay().toSecsSinceEpoch();
};

TEST_F(SavingPlanFormTest, FixedChecksRefuseInTheirOrder)
{
    struct Case {
        SavingsMode mode;
        const char *amount;
        std::optional<int> period;
        QString refusal; // empty: accepted
        int periods;
    };
    // The amount is checked before the period: "0" with no period is refused for its amount, and
    // only a valid amount gets as far as the period refusal. The preset modes bring their own
    // count, so fixedAmount12 accepts a missing period and fixedAmount36 stores 36 even though 7
    // was given.
    const Case cases[] = {
        { SavingsMode::fixedAmount, "100", std::nullopt, S::saving_plan_submit_no_fixed_period(), 0 },
        { SavingsMode::fixedAmount, "0", std::nullopt, S::saving_plan_submit_no_fixed_amount(), 0 },
        { SavingsMode::fixedAmount, "", 10, S::saving_plan_submit_no_fixed_amount(), 0 },
        { SavingsMode::fixedAmount, " 12.345 ", 3, QString(), 3 },
        { SavingsMode::fixedAmount12, "50", std::nullopt, QString(), 12 },
        { SavingsMode::fixedAmount36, "50", 7, QString(), 36 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        const RuleCheck check
            = checkFixed(c.mode, QString::fromLatin1(c.amount), QStringLiteral("week"), c.period, start);
        EXPECT_EQ(check.refusal, c.refusal);
        if (c.refusal.isEmpty()) {
            // A fatal check, because the lines below dereference the optional rule.
            ASSERT_TRUE(check.ok());
            const Json rule = check.rule->toJson();
            EXPECT_EQ(rule["period"], c.periods);
            EXPECT_EQ(rule["start"], start);
            // The preset forms are monthly whatever the state says.
            EXPECT_EQ(rule["frequency"], c.mode == SavingsMode::fixedAmount ? "week" : "month");
        }
    }
    // Amounts are rounded to two decimals when the rule is made, so 12.345 is stored as 12.35.
    EXPECT_DOUBLE_EQ(
        checkFixed(SavingsMode::fixedAmount, QStringLiteral("12.345"), QStringLiteral("day"), 1, start)
            .rule->toJson()["amount"]
            .get<double>(),
        12.35);
}

// There are three outcomes: a number in range gives a period, one above 1024 gives a refusal text,
// and zero, negative or non-numeric input gives neither, so nothing is reported for it.
TEST_F(SavingPlanFormTest, PeriodEntryAcceptsOneTo1024)
{
    const std::pair<const char *, std::optional<int>> accepted[] = { { "1", 1 }, { " 1024 ", 1024 } };
    for (const auto &[text, n] : accepted)
        EXPECT_EQ(readPeriod(QString::fromLatin1(text)).period, n) << text;
    EXPECT_EQ(readPeriod(QStringLiteral("1025")).refusal, S::saving_plan_submit_too_large_period());
    EXPECT_FALSE(readPeriod(QStringLiteral("1025")).period);
    for (const char *ignored : { "0", "-3", "abc", "" }) {
        const PeriodEntry e = readPeriod(QString::fromLatin1(ignored));
        EXPECT_FALSE(e.period) << ignored;
        EXPECT_TRUE(e.refusal.isEmpty()) << ignored;
    }
}

TEST_F(SavingPlanFormTest, FixedHintShowsAmountPeriodsAndTotal)
{
    // The total is amount times periods, 100 × 10 = 1,000.00. As long as the amount or the period
    // is unusable the hint stays empty instead of showing an error.
    EXPECT_EQ(fixedHint(SavingsMode::fixedAmount, QStringLiteral("100"), QStringLiteral("month"), 10, start),
        QStringLiteral("Each period you save 100.00, for a total of 10 times, accumulating to 1,000.00."));
    EXPECT_EQ(fixedHint(SavingsMode::fixedAmount, QStringLiteral("100"), QStringLiteral("month"),
                  std::nullopt, start),
        QString());
    EXPECT_EQ(fixedHint(SavingsMode::fixedAmount, QStringLiteral("0"), QStringLiteral("month"), 10, start),
        QString());
    // The preset mode ignores both the "day" frequency and the missing period: 12 × 10 = 120.00.
    EXPECT_EQ(fixedHint(SavingsMode::fixedAmount12, QStringLiteral("10"), QStringLiteral("day"), std::nullopt,
                  start),
        QStringLiteral("Each period you save 10.00, for a total of 12 times, accumulating to 120.00."));
    // An unknown frequency still gets a visible text instead of an empty one.
    EXPECT_EQ(frequencyName(QStringLiteral("fortnight")), QStringLiteral("Wrong"));
}

TEST_F(SavingPlanFormTest, IncreasingHintsFollowTheMode)
{
    struct Case {
        SavingsMode mode;
        const char *initial;
        const char *increment;
        const char *hint;
    };
    // Totals are the sum of the whole series. For weekly52, 52 × 100 + 51 × 52 / 2 = 6,526; the
    // reverse mode subtracts the same 1,326 and gets 3,874; daily365 gives 365 × 10 + 66,430 =
    // 70,080. An increment of 0 is valid and repeats the first amount. A starting amount of 0
    // leaves the hint empty, while a negative increment puts a request to set it in place of the
    // hint.
    const Case cases[] = {
        { SavingsMode::weekly52, "100", "1",
            "Increase 1.00 each time, starting with 100.00 for the first period, 101.00 for the second "
            "period, "
            "102.00 for the third period, totaling 6,526.00 in total" },
        { SavingsMode::reverseWeekly52, "100", "1",
            "Decrease 1.00 each time, starting with 100.00 for the first period, 99.00 for the second "
            "period, "
            "98.00 for the third period, totaling 3,874.00 in total" },
        { SavingsMode::daily365, "10", "1",
            "Increase 1.00 each time, starting with 10.00 for the first period, 11.00 for the second period, "
            "12.00 for the third period, totaling 70,080.00 in total" },
        // Shrinking stops at 0: five deposits of 10, 8, 6, 4, 2.
        { SavingsMode::reverseWeekly52, "10", "2",
            "Decrease 2.00 each time, starting with 10.00 for the first period, 8.00 for the second period, "
            "6.00 for the third period, totaling 30.00 in total" },
        { SavingsMode::weekly52, "5", "0",
            "Increase 0.00 each time, starting with 5.00 for the first period, 5.00 for the second period, "
            "5.00 for the third period, totaling 260.00 in total" },
        { SavingsMode::weekly52, "0", "1", "" },
        { SavingsMode::weekly52, "100", "-1", "Please set the increment amount" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(
            increasingHint(c.mode, QString::fromLatin1(c.initial), QString::fromLatin1(c.increment), start),
            QString::fromLatin1(c.hint));
    }
    EXPECT_EQ(defaultInitialAmount(SavingsMode::daily365), QStringLiteral("10"));
    EXPECT_EQ(defaultInitialAmount(SavingsMode::weekly52), QStringLiteral("100"));
}

TEST_F(SavingPlanFormTest, IncreasingChecksStartingAmountFirst)
{
    // Both fields are wrong here, and the starting amount is the one reported. The next check
    // corrects it to 1, and only then does the increment's refusal appear.
    EXPECT_EQ(
        checkIncreasing(SavingsMode::weekly52, QStringLiteral("0"), QStringLiteral("-1"), start).refusal,
        S::saving_plan_init_amount_empty());
    EXPECT_EQ(
        checkIncreasing(SavingsMode::weekly52, QStringLiteral("1"), QStringLiteral("-1"), start).refusal,
        S::saving_plan_increment_amount_empty());
    const RuleCheck ok
        = checkIncreasing(SavingsMode::daily365, QStringLiteral(" 2 "), QStringLiteral("0"), start);
    ASSERT_TRUE(ok.ok());
    // Comparing the whole object also proves that no other key is written. The period of 365 comes
    // from the mode, and the spaces around the 2 are dropped.
    EXPECT_EQ(ok.rule->toJson(),
        Json({ { "initialAmount", 2.0 }, { "increment", 0.0 }, { "period", 365 }, { "start", start } }));
}

TEST_F(SavingPlanFormTest, FlexibleEndMustBeALaterDay)
{
    const QDate day(2025, 3, 5);
    struct Case {
        const char *target;
        std::optional<QDate> end;
        QString refusal;
    };
    // The target is checked before the end day, so "-5" is refused for its amount although its end
    // day is valid. The end must fall after the start day: the same day is refused, the next one
    // accepted. Having no end at all is valid too.
    const Case cases[] = {
        { "", std::nullopt, S::saving_plan_custom_amount_error() },
        { "0", std::nullopt, S::saving_plan_custom_amount_error() },
        { "-5", day.addDays(1), S::saving_plan_custom_amount_error() },
        { "500", day, S::saving_plan_custom_end_date_error() },
        { "500", day.addDays(-1), S::saving_plan_custom_end_date_error() },
        { "500", day.addDays(1), QString() },
        { "500", std::nullopt, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const RuleCheck check = checkCustom(QString::fromLatin1(c.target), start, c.end);
        EXPECT_EQ(check.refusal, c.refusal);
        if (c.refusal.isEmpty()) {
            const Json rule = check.rule->toJson();
            EXPECT_EQ(rule["total"], 500.0);
            // An open end is stored as an explicit null, so the key is present either way. A
            // chosen day is stored as the seconds of its midnight.
            EXPECT_EQ(rule["end"], c.end ? Json(dayStart(*c.end)) : Json(nullptr));
        }
    }
}

} // namespace
