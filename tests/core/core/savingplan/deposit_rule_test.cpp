/*
 * Checks the deposit rules of saving plans: how a rule is read from a server map or a table row
 * and written back, which dates and amounts it plans, and whether its total and dates agree with
 * SavingPlanFigures. The reading tests build a whole plan through read(), because the plan's mode
 * decides which form its rule takes. The schedule tests fill the fields of a rule directly. Tests
 * that compare dates set the Berlin zone first, since their expected days and hours are local
 * ones.
 */
#include "core/savingplan/deposit_rule.h"

#include "common/time/local_date.h"
#include "core/savingplan/saving_plan_figures.h"
#include "support/json_text.h"
#include "support/scoped_time_zone.h"
#include "utils/date_utils.h"

#include <gtest/gtest.h>

namespace {

// Puts a mode and a rule into an otherwise valid plan map, so that an empty result can be blamed
// on the rule. The rule may be an object or a string holding JSON text.
std::optional<SavingPlan> read(const char *mode, Json rule)
{
    Json map = j(R"({"planid":"p1","userid":"u1","name":"x","createtime":1700000000})");
    map["mode"] = mode;
    map["rule"] = std::move(rule);
    return SavingPlan::fromJson(map);
}

// Reduces a schedule to its local days. The time of day is lost here, so hours need a check of
// their own.
std::vector<QString> datesOf(const QList<SavingTransaction> &list)
{
    std::vector<QString> out;
    for (const SavingTransaction &t : list)
        out.push_back(time2Date(t.time));
    return out;
}

// Every form read from the server's map writes its own form back, and the
// plan comes back the same through the server map and through the row.
TEST(DepositRule, EveryFormRoundTripsThroughServerMapAndRow)
{
    struct Case {
        const char *mode;
        const char *rule;
        const char *written;
    };
    // The written column shows what reading normalises: numbers in quotes become numbers, amounts
    // become floating point (100 turns into 100.0), an end of 0 becomes null, and the fixed
    // lengths 52 and 365 replace a given period, such as the 9 in the weekly52 case.
    const Case cases[] = {
        { "fixedAmount", R"({"amount":100,"start":1700000000,"period":24,"frequency":"week"})",
            R"({"amount":100.0,"start":1700000000,"period":24,"frequency":"week"})" },
        // The 12- and 36-month forms ignore what the map says of period and frequency.
        { "fixedAmount12", R"({"amount":50.5,"start":1700000000,"period":3,"frequency":"day"})",
            R"({"amount":50.5,"start":1700000000,"period":12,"frequency":"month"})" },
        { "fixedAmount36", R"({"amount":100,"start":1700000000})",
            R"({"amount":100.0,"start":1700000000,"period":36,"frequency":"month"})" },
        { "daily365", R"({"initialAmount":1,"increment":0.5,"start":1700000000})",
            R"({"initialAmount":1.0,"increment":0.5,"period":365,"start":1700000000})" },
        { "daily365", R"({"start":1700000000})",
            R"({"initialAmount":0.0,"increment":0.0,"period":365,"start":1700000000})" },
        { "weekly52", R"({"initialAmount":"10","increment":10,"start":1700000000,"period":9})",
            R"({"initialAmount":10.0,"increment":10.0,"period":52,"start":1700000000})" },
        { "reverseWeekly52", R"({"initialAmount":52,"increment":1,"start":1700000000})",
            R"({"initialAmount":52.0,"increment":1.0,"period":52,"start":1700000000})" },
        { "random", R"({"min":1,"max":9.5})", R"({"min":1.0,"max":9.5})" },
        { "custom", R"({"total":"500","start":"1700000000","end":0})",
            R"({"total":500.0,"start":1700000000,"end":null})" },
        { "custom", R"({"total":500,"start":1700000000,"end":1800000000})",
            R"({"total":500.0,"start":1700000000,"end":1800000000})" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.rule);
        // The same rule is read once as an object and once as a string with its JSON text, the
        // form in which toDbJson stores it. Both must give the same plan.
        for (const Json &rule : { j(c.rule), Json(std::string(c.rule)) }) {
            const auto plan = read(c.mode, rule);
            ASSERT_TRUE(plan);
            // Comparing the dumped text, not the parsed values, also pins the order of the keys
            // and the difference between 100 and 100.0.
            EXPECT_EQ(plan->toJson()["rule"].dump(), c.written);
            EXPECT_EQ(plan->toDbJson()["rule"], Json(std::string(c.written)));
            for (const Json &form : { plan->toJson(), plan->toDbJson() }) {
                // Going through text and back makes sure that nothing depends on the types the
                // Json object held in memory.
                const auto back = SavingPlan::fromJson(Json::parse(form.dump()));
                ASSERT_TRUE(back);
                EXPECT_EQ(back->toJson(), plan->toJson());
                EXPECT_EQ(back->toDbJson(), plan->toDbJson());
            }
        }
    }
}

TEST(DepositRule, RequiredKeysOfAFormDecideWhetherThereIsAPlan)
{
    struct Case {
        const char *mode;
        const char *rule;
        bool read;
    };
    // A value that cannot be read as a number counts like a missing key: "abc" as amount gives no
    // plan, although the quoted "10" in the round trip test is read as 10.
    const Case cases[] = {
        { "fixedAmount", R"({"amount":1,"start":1,"period":2})", false },
        { "fixedAmount", R"({"amount":"abc","start":1,"period":2,"frequency":"day"})", false },
        { "fixedAmount12", R"({"amount":1})", false },
        { "weekly52", R"({"initialAmount":1,"start":1})", false },
        { "reverseWeekly52", R"({"initialAmount":1,"increment":1})", false },
        { "random", R"({"min":1})", false },
        // The lenient forms read what they can and count the rest as 0.
        { "daily365", R"({})", true },
        { "daily365", R"({"initialAmount":"x"})", true },
        { "custom", R"({})", true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(c.mode, j(c.rule)).has_value(), c.read) << c.mode << " " << c.rule;
}

TEST(DepositRule, FixedSchedulesStepFromTheDateBefore)
{
    // Has to be set before the case table is built, because localSeconds works out its values
    // there.
    ScopedTimeZone tz(kBerlinTz);
    struct Case {
        const char *what;
        const char *frequency;
        qint64 start;
        int period;
        std::vector<QString> dates;
    };
    // Stepping from the previous date is what keeps a cut month end cut: 31 January gives 29
    // February, and that gives 29 March, where counting from the start would give 31 March. Years
    // differ from months here: a missing 29 February moves on to 1 March instead of back to the
    // 28th.
    const Case cases[] = {
        { "a cut month end stays cut", "month", localSeconds(2024, 1, 31, 9), 4,
            { "2024-01-31", "2024-02-29", "2024-03-29", "2024-04-29" } },
        { "quarters over the year end", "quarter", localSeconds(2024, 11, 30), 3,
            { "2024-11-30", "2025-02-28", "2025-05-28" } },
        { "29 February rolls into March", "year", localSeconds(2024, 2, 29), 2,
            { "2024-02-29", "2025-03-01" } },
        { "weeks", "week", localSeconds(2024, 12, 25), 3, { "2024-12-25", "2025-01-01", "2025-01-08" } },
        { "an unknown frequency keeps the start", "fortnight", localSeconds(2024, 5, 5), 3,
            { "2024-05-05", "2024-05-05", "2024-05-05" } },
        { "no periods", "month", localSeconds(2024, 5, 5), 0, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FixedAmountDepositRule r;
        r.amount = 25;
        r.startSec = c.start;
        r.period = c.period;
        r.frequency = QString::fromLatin1(c.frequency);
        const QList<SavingTransaction> schedule = r.calculateAllTransactions();
        EXPECT_EQ(datesOf(schedule), c.dates);
        for (const SavingTransaction &t : schedule) {
            EXPECT_EQ(t.amount, 25);
            // Planned deposits carry neither a record nor a plan id; this is how a merged list can
            // tell them from stored ones.
            EXPECT_FALSE(t.hasRecord());
            EXPECT_EQ(t.planid, QString());
        }
        // The end is the time of the last planned deposit. With no periods it is the value 0, not
        // an empty optional, which would not compare equal to 0.
        EXPECT_EQ(r.getEndInSec(), schedule.isEmpty() ? 0 : schedule.last().time);
        // The total counts periods, not distinct dates: the unknown frequency plans three deposits
        // on one day and still adds up to 75.
        EXPECT_EQ(r.calculateTotalAmount(), 25.0 * c.period);
    }

    // The first deposit keeps its time of day; calendar steps land on midnight.
    FixedAmountDepositRule monthly;
    monthly.startSec = localSeconds(2024, 1, 31, 9);
    monthly.period = 2;
    monthly.frequency = QStringLiteral("month");
    // The start is 31 January at 09:00, but the second deposit is expected at 00:00 on 29
    // February.
    EXPECT_EQ(monthly.calculateAllTransactions()[1].time, localSeconds(2024, 2, 29));
    // A day is 86,400 seconds of elapsed time: across the spring change the
    // local hour moves with it.
    monthly.frequency = QStringLiteral("day");
    // Berlin changes to summer time on 31 March 2024. Noon on the 30th plus 86,400 seconds is
    // therefore 13:00 on the 31st.
    monthly.startSec = localSeconds(2024, 3, 30, 12);
    EXPECT_EQ(fromSeconds(monthly.nextPeriodDate(monthly.startSec)).time().hour(), 13);
}

TEST(DepositRule, IncreasingSchedulesAndTotals)
{
    ScopedTimeZone tz(kBerlinTz);
    const qint64 start = localSeconds(2024, 1, 1, 8);
    DepositRule52WeekReverse reverse;
    reverse.initialAmount = 52;
    reverse.increment = 2;
    reverse.startSec = start;
    const QList<SavingTransaction> down = reverse.calculateAllTransactions();
    ASSERT_EQ(down.size(), 52);
    EXPECT_EQ(down[0].amount, 52);
    // The amount falls by 2 a week: 52 - 25 × 2 = 2 at index 25, and 0 at index 26.
    EXPECT_EQ(down[25].amount, 2);
    EXPECT_EQ(down[26].amount, 0);
    // Amounts stop at 0. Without that floor the last week would be 52 - 51 × 2 = -50 and would
    // pull the total down.
    EXPECT_EQ(down[51].amount, 0);
    EXPECT_EQ(down[1].time - down[0].time, 604800);
    EXPECT_EQ(reverse.calculateTotalAmount(), 702.0); // 52 + 50 + ... + 2
    // The last deposit lies 51 weeks after the first, not 52: 51 × 604,800 = 30,844,800 seconds.
    EXPECT_EQ(reverse.getEndInSec(), start + 30844800);

    DepositRule52Week up;
    up.initialAmount = 10;
    up.increment = 0.1;
    up.startSec = start;
    // 10 + 51 × 0.1 = 15.1, compared exactly. Adding 0.1 week after week could leave an error in
    // the last digits and fail here.
    EXPECT_EQ(up.calculateAllTransactions()[51].amount, 15.1);
    EXPECT_EQ(up.calculateTotalAmount(), 652.6); // 52 × 10 + 1,326 × 0.1

    DepositRule365Daily daily;
    daily.initialAmount = 1;
    daily.increment = 0.1;
    daily.startSec = start;
    const QList<SavingTransaction> days = daily.calculateAllTransactions();
    ASSERT_EQ(days.size(), 365);
    // The last of 365 days has index 364, so 364 increments apply: 1 + 364 × 0.1 = 37.4.
    EXPECT_EQ(days[364].amount, 37.4);
    EXPECT_EQ(days[364].time, start + 364 * 86400);
    EXPECT_EQ(daily.calculateTotalAmount(), 7008.0); // 365 × 1 + 66,430 × 0.1
    EXPECT_EQ(daily.getEndInSec(), start + 31449600);
    // Without a start there is no end to work out: the result is 0 and not 364 days after 0.
    daily.startSec = 0;
    EXPECT_EQ(daily.getEndInSec(), 0);

    EXPECT_TRUE(RandomDepositRule().calculateAllTransactions().isEmpty());
    // A random rule has no total, so the optional itself is empty. This is different from a total
    // of 0.
    EXPECT_FALSE(RandomDepositRule().calculateTotalAmount());
    EXPECT_TRUE(CustomDepositRule().calculateAllTransactions().isEmpty());
}

// The cards read the total and the dates from the plan's map; the schedule
// comes from the rule. Both must tell the same plan.
TEST(DepositRule, AgreesWithWhatTheCardsShow)
{
    ScopedTimeZone tz(kBerlinTz);
    // The start is 31 January 2024 in Berlin, so the monthly plans meet the cut month ends. The
    // reverse plan runs out early: 30 - 42 × 0.7 = 0.6 is its last amount above 0, and the
    // remaining nine weeks must count as 0 in both totals.
    const char *plans[][2] = {
        { "fixedAmount", R"({"amount":12.34,"start":1706684400,"period":7,"frequency":"month"})" },
        { "fixedAmount", R"({"amount":5,"start":1706684400,"period":1024,"frequency":"quarter"})" },
        { "fixedAmount", R"({"amount":5,"start":1706684400,"period":1025,"frequency":"day"})" },
        { "fixedAmount12", R"({"amount":99.99,"start":1706684400})" },
        { "daily365", R"({"initialAmount":0.01,"increment":0.01,"start":1706684400})" },
        { "weekly52", R"({"initialAmount":3.3,"increment":3.3,"start":1706684400})" },
        { "reverseWeekly52", R"({"initialAmount":30,"increment":0.7,"start":1706684400})" },
        { "custom", R"({"total":800,"start":1706684400,"end":1738306800})" },
        { "random", R"({"min":1,"max":2})" },
    };
    for (const auto &p : plans) {
        SCOPED_TRACE(p[1]);
        const auto plan = read(p[0], j(p[1]));
        ASSERT_TRUE(plan);
        const auto rule = SavingPlanRules::ruleOf(*plan);
        ASSERT_TRUE(rule);
        // The figures have no empty total: where the rule gives none, they are expected to say 0.
        EXPECT_EQ(rule->calculateTotalAmount().value_or(0), SavingPlanFigures::totalAmount(*plan));
        const QList<SavingTransaction> schedule = rule->calculateAllTransactions();
        // Random and custom plans have no schedule, so there is no last deposit to compare the end
        // with.
        if (!schedule.isEmpty()) {
            EXPECT_EQ(rule->getEndInSec(), schedule.last().time);
        }
        const qint64 end = rule->getEndInSec().value_or(0);
        const std::optional<QString> range = SavingPlanFigures::dateRange(*plan);
        // Times below 1 count as not set. With both ends the text is, for the custom plan,
        // "2024-01-31~2025-01-31"; with a start alone it is that one date; with neither there is
        // no range.
        if (rule->start() >= 1 && end >= 1)
            EXPECT_EQ(range, time2Date(rule->start()) + QStringLiteral("~") + time2Date(end));
        else if (rule->start() >= 1)
            EXPECT_EQ(range, time2Date(rule->start()));
        else
            EXPECT_FALSE(range);
    }
}

} // namespace
