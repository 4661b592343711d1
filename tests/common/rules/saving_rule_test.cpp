/*
 * Checks how a saving plan's stored JSON becomes typed fields, depending on its mode. `read` has
 * three outcomes: the fields, no value when the mode or the shape of the rule does not fit, and a
 * `JsonFormatError` when a needed field is absent or unusable. A separate test pins the limit on
 * the number of periods.
 */
#include "common/json/json_field.h"
#include "common/rules/saving_rule.h"

#include <gtest/gtest.h>

using SavingRule::DepositFields;

// What the plan list reads from a stored rule, and what makes it unreadable:
// the server stores only what reads here.
TEST(SavingRule, ReadsEachModeAsTheListDoes)
{
    const auto read = [](const char *mode, const Json &rule) {
        return SavingRule::read(QString::fromLatin1(mode), rule);
    };

    // Numbers may be stored as text or as JSON numbers; both forms are mixed here and read alike.
    auto f = read("fixedAmount",
        Json { { "amount", "50.5" }, { "start", "1735689600" }, { "period", 10 }, { "frequency", "week" } });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->amount, 50.5);
    EXPECT_EQ(f->start, 1735689600);
    EXPECT_EQ(f->period, 10);
    EXPECT_EQ(f->frequency, QStringLiteral("week"));

    // The 12- and 36-month plans are monthly whatever the map says.
    f = read(
        "fixedAmount36", Json { { "amount", 100 }, { "start", 1 }, { "period", 5 }, { "frequency", "day" } });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->period, 36);
    EXPECT_EQ(f->frequency, QStringLiteral("month"));

    // The 365-day and custom plans read loosely: garbage is 0.
    f = read("daily365", Json { { "initialAmount", "x" }, { "increment", "0.5" } });
    ASSERT_TRUE(f);
    // The value "x" gives 0 here, while the fixed modes refuse an amount that is no number.
    EXPECT_EQ(f->initialAmount, 0);
    EXPECT_EQ(f->increment, 0.5);
    EXPECT_EQ(f->period, 365);
    f = read("custom", Json { { "total", "5000" }, { "end", 0 } });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->total, 5000);
    // An end of 0 means that the plan has no end date.
    EXPECT_FALSE(f->end);

    f = read("reverseWeekly52", Json { { "initialAmount", 520 }, { "increment", "10" }, { "start", 7 } });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->increment, 10);
    // The mode sets the 52 periods; the rule holds none.
    EXPECT_EQ(f->period, 52);

    EXPECT_FALSE(read("fixedamount12", Json { { "amount", 1 }, { "start", 1 } })) << "modes match exactly";
    // A list in place of an object gives no value and does not throw.
    EXPECT_FALSE(read("random", Json::array()));

    // Each row lacks one field that its mode needs or holds it in the wrong form. These throw, so
    // a caller has to catch as well as test for no value.
    const struct {
        const char *what;
        const char *mode;
        Json rule;
    } unreadable[] = {
        { "fixed without frequency", "fixedAmount",
            Json { { "amount", 1 }, { "start", 1 }, { "period", 3 } } },
        { "fixed without period", "fixedAmount",
            Json { { "amount", 1 }, { "start", 1 }, { "frequency", "day" } } },
        { "amount no number", "fixedAmount12", Json { { "amount", "ten" }, { "start", 1 } } },
        { "52 weeks without start", "weekly52", Json { { "initialAmount", 1 }, { "increment", 1 } } },
        { "random bound a list", "random", Json { { "min", Json::array() }, { "max", 2 } } },
    };
    for (const auto &c : unreadable)
        EXPECT_THROW(read(c.mode, c.rule), JsonFormatError) << c.what;
}

TEST(SavingRule, OnePeriodLimit)
{
    EXPECT_EQ(SavingRule::scheduledPeriods(SavingRule::kMaxPeriods), 1024);
    // One period over the limit gives 0, not the limit itself, so a plan that is too long
    // schedules nothing.
    EXPECT_EQ(SavingRule::scheduledPeriods(1025), 0);
    EXPECT_EQ(SavingRule::scheduledPeriods(-1), 0);
    EXPECT_EQ(SavingRule::scheduledPeriods(0), 0);
}
