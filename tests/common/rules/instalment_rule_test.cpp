/*
 * Checks how an instalment plan is cut into periods, dated, billed and counted against a card. The
 * split works in whole cents, so the share that does not divide evenly has to land on one period,
 * and the plan's total must survive it. `planPeriods` is the centre: the tests look at its
 * principal, fee and time in turn, then at `owedAfter` for what is left after some periods. The
 * card helpers at the end work in currency units held as doubles, not in cents.
 */
#include "common/rules/instalment_rule.h"

#include "common/time/local_date.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace InstalmentRule;

// The principal of every period, as the plan's bills carry it.
std::vector<qint64> principals(int count, const char *leftType, qint64 cents)
{
    // Start date, fee type and a fee of 0 are fixed, so a difference in the result can come only
    // from the count, the remainder type or the amount.
    std::vector<qint64> out;
    for (const Period &p : planPeriods(count, localSeconds(2025, 1, 10), QString::fromLatin1(leftType),
             QStringLiteral("ave"), cents, 0))
        out.push_back(p.principal);
    return out;
}

// Gives `count` equal amounts with the odd one at the first or last place. The count must be at
// least 1, because one element is always overwritten. periods(1670, 1666, 6) adds up to 1670 + 5 ×
// 1666 = 10000.
std::vector<qint64> periods(qint64 odd, qint64 rest, int count, bool oddLast = false)
{
    std::vector<qint64> out(size_t(count), rest);
    out[oddLast ? size_t(count - 1) : 0] = odd;
    return out;
}

} // namespace

// One period takes what the equal shares leave over. With 10000 over 6, "first" and "last" cut
// 1666.67 to 1666 and leave 1670, while "rndf" and "rnd" round it to 1667 and leave 1665. The
// types "first", "rndf" and "intf" put the odd amount on the first period, the other three on the
// last.
TEST(InstalmentRule, RemainderRules)
{
    // "intf" and "intl" cut the share to whole hundreds of cents: 10000 over 6 gives 1600 and
    // leaves 2000. An exact division comes before that, so 1000 over 4 stays at 250 each. For 100
    // over 150, rounding up to 1 would need 149 for the other periods, so the share falls to 0 and
    // one period carries the whole 100.
    const struct {
        int count;
        const char *type;
        qint64 cents;
        std::vector<qint64> expected;
    } cases[] = {
        { 3, "first", 10000, { 3334, 3333, 3333 } }, { 3, "last", 10000, { 3333, 3333, 3334 } },
        { 3, "rndf", 10000, { 3334, 3333, 3333 } }, { 3, "rnd", 10000, { 3333, 3333, 3334 } },
        { 3, "intf", 10000, { 3400, 3300, 3300 } }, { 3, "intl", 10000, { 3300, 3300, 3400 } },
        { 6, "first", 10000, periods(1670, 1666, 6) }, { 6, "last", 10000, periods(1670, 1666, 6, true) },
        { 6, "rndf", 10000, periods(1665, 1667, 6) }, { 6, "rnd", 10000, periods(1665, 1667, 6, true) },
        { 6, "intf", 10000, periods(2000, 1600, 6) }, { 6, "intl", 10000, periods(2000, 1600, 6, true) },
        { 7, "first", 100000, periods(14290, 14285, 7) }, { 7, "rndf", 100000, periods(14284, 14286, 7) },
        { 7, "intf", 100000, periods(14800, 14200, 7) },
        { 7, "intl", 100000, periods(14800, 14200, 7, true) },
        // Whole cents that divide exactly give equal shares for every type.
        { 4, "first", 10000, periods(2500, 2500, 4) }, { 4, "intf", 1000, periods(250, 250, 4) },
        { 4, "intl", 1000, periods(250, 250, 4) }, { 7, "intl", 203, periods(29, 29, 7) },
        { 3, "rnd", 9, periods(3, 3, 3) }, { 9, "last", 117, periods(13, 13, 9) },
        { 1, "rndf", 9999, { 9999 } }, { 1, "last", 1, { 1 } },
        // The rounded share would leave a negative rest: the cut rule applies.
        { 150, "rndf", 100, periods(100, 0, 150) }, { 150, "rnd", 100, periods(100, 0, 150, true) },
        { 3, "rndf", 5, periods(1, 2, 3) }, // 2 × 2 leaves 1, still not below 0
    };
    for (const auto &c : cases)
        EXPECT_EQ(principals(c.count, c.type, c.cents), c.expected)
            << c.cents << " over " << c.count << " by " << c.type;
}

TEST(InstalmentRule, UnknownTypesSplitIntoNothing)
{
    // The split still gives even shares, but no period of an unknown type bills them.
    EXPECT_EQ(splitCents(4, QStringLiteral("other"), 10000).first, 2500);
    // Types match by case, so "FIRST" is not "first".
    for (const char *type : { "other", "FIRST", "" }) {
        // 10000 does not divide by 3, so the type has to decide and both shares come out as 0.
        // Over 4 it would divide evenly, yet the periods below still carry nothing.
        const Shares s = splitCents(3, QString::fromLatin1(type), 10000);
        EXPECT_EQ(s.first + s.second, 0) << type;
        EXPECT_EQ(principals(4, type, 10000), periods(0, 0, 4)) << type;
        EXPECT_FALSE(knownLeftType(QString::fromLatin1(type))) << type;
    }
    // A count of 0 gives zero shares, and below no periods, in place of a division by zero.
    EXPECT_EQ(splitCents(0, QStringLiteral("first"), 100).first, 0);
    EXPECT_TRUE(planPeriods(0, 0, QStringLiteral("first"), QStringLiteral("ave"), 100, 0).empty());
    EXPECT_TRUE(knownFeeType(QStringLiteral("ave")));
    // Fee types are a set of their own: "rnd" is good for the principal but not for the fee.
    EXPECT_FALSE(knownFeeType(QStringLiteral("rnd")));
}

// Principal and fee add up to the plan's for every rule, and the fee falls
// where its type says.
TEST(InstalmentRule, PeriodsAddUpToThePlan)
{
    // The amounts include 1 cent over 120 periods, where the equal share is 0, and counts of 1,
    // where one period is both first and last.
    for (const char *left : { "first", "last", "rndf", "rnd", "intf", "intl" })
        for (const char *fee : { "ave", "first", "last" })
            for (int count : { 1, 2, 3, 7, 12, 36, 120 })
                for (qint64 money : { 1, 99, 203, 123456, 9999999 }) {
                    // A fee of 789 does not divide by 2, 7, 12, 36 or 120, so the even spread has
                    // a remainder to place as well.
                    const std::vector<Period> p = planPeriods(count, localSeconds(2025, 12, 15),
                        QString::fromLatin1(left), QString::fromLatin1(fee), money, 789);
                    qint64 principal = 0, interest = 0;
                    for (const Period &x : p)
                        principal += x.principal, interest += x.fee;
                    EXPECT_EQ(principal, money) << left << fee << count;
                    EXPECT_EQ(interest, 789) << left << fee << count;
                }
    const std::vector<Period> first = planPeriods(
        3, localSeconds(2024, 3, 1), QStringLiteral("last"), QStringLiteral("first"), 30000, 3000);
    EXPECT_EQ(first[0].fee, 3000);
    EXPECT_EQ(first[2].fee, 0);
    const std::vector<Period> last = planPeriods(
        3, localSeconds(2024, 3, 1), QStringLiteral("first"), QStringLiteral("last"), 30000, 3000);
    EXPECT_EQ(last[0].fee, 0);
    EXPECT_EQ(last[2].fee, 3000);
}

TEST(InstalmentRule, DatesFollowTheStartDayThroughShortMonths)
{
    // Summer time begins in March in the one zone and ends in April in the other.
    for (const char *zone : { kBerlinTz, kAucklandTz, "CST-8" }) {
        // Has to stand before the `localSeconds` calls below, so the start and the expected times
        // are worked out in the same zone.
        ScopedTimeZone tz(zone);
        for (int year : { 2024, 2025 }) {
            const std::vector<Period> p = planPeriods(5, localSeconds(year, 1, 31, 10, 30),
                QStringLiteral("first"), QStringLiteral("ave"), 50000, 0);
            // The first period keeps the start's 10:30 and later ones carry no time of day. Each
            // day is taken from the start's 31st and cut to the month's length, not stepped from
            // the period before; otherwise March would stay on the 28th or 29th.
            const qint64 expected[]
                = { localSeconds(year, 1, 31, 10, 30), localSeconds(year, 2, year == 2024 ? 29 : 28),
                      localSeconds(year, 3, 31), localSeconds(year, 4, 30), localSeconds(year, 5, 31) };
            // Stops here on a wrong size, because the loop below indexes five periods.
            ASSERT_EQ(p.size(), 5u);
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ(p[i].time, expected[i]) << zone << " " << year << " period " << i + 1;
        }
        const std::vector<Period> december = planPeriods(
            2, localSeconds(2024, 12, 15, 9), QStringLiteral("first"), QStringLiteral("ave"), 20000, 0);
        // The month wraps into the next year, and the start's nine o'clock is dropped.
        EXPECT_EQ(december[1].time, localSeconds(2025, 1, 15)) << zone;
    }
}

TEST(InstalmentRule, ALimitShowsTheFirstPeriodsOfTheWholePlan)
{
    // The remainder and the fee of period 130 stay on period 130.
    const std::vector<Period> p = planPeriods(
        130, localSeconds(2024, 1, 10), QStringLiteral("last"), QStringLiteral("last"), 100000, 5000, 120);
    // The split runs over all 130 periods and the limit then shortens the list. So the share is
    // 100000 / 130 cut to 769, where a split over 120 would give 833. Period 130, not shown, holds
    // 100000 - 129 × 769 = 799 and the fee of 5000.
    ASSERT_EQ(p.size(), 120u);
    for (const Period &x : p) {
        EXPECT_EQ(x.principal, 769);
        EXPECT_EQ(x.fee, 0);
    }
}

TEST(InstalmentRule, AmountTexts)
{
    // A part that is 0 is left out along with its plus sign, so two zeros give an empty text. An
    // optional function replaces the usual formatting of cents.
    EXPECT_EQ(periodAmountsText(8337, 506), QStringLiteral("本金 83.37 + 利息 5.06"));
    EXPECT_EQ(periodAmountsText(10000, 0), QStringLiteral("本金 100.00"));
    EXPECT_EQ(periodAmountsText(0, 250), QStringLiteral("利息 2.50"));
    EXPECT_EQ(periodAmountsText(0, 0), QString());
    EXPECT_EQ(periodAmountsText(123456, 0, [](qint64 c) { return QString::number(c); }),
        QStringLiteral("本金 123456"));
    // The sign must survive although the whole part is 0.
    EXPECT_EQ(centsText(-5), QStringLiteral("-0.05"));
    // 2.03 × 100 is slightly below 203 as a double, so cutting would give 202. Half a cent rounds
    // away from zero on both sides.
    EXPECT_EQ(toCents(2.03), 203);
    EXPECT_EQ(toCents(0.005), 1);
    EXPECT_EQ(toCents(-0.005), -1);
}

// A billed period leaves the plan and lands on the card's balance, so the
// card's debt with its plans stays what it was, less nothing but time.
TEST(InstalmentRule, WhatAPlanAndItsBilledPeriodsDoToTheCard)
{
    // 6,000 over 12 periods with 120 of fee spread evenly: 510 a period.
    const qint64 start = localSeconds(2026, 3, 10, 9);
    const auto owed = [&](qint64 billed) {
        return owedAfter(12, start, QStringLiteral("first"), QStringLiteral("ave"), 600000, 12000, billed);
    };
    // The number of billed periods is held between 0 and 12: -1 acts like 0 and 99 like 12. One
    // billed period takes 50000 of principal and 1000 of fee.
    EXPECT_EQ(owed(0).principal, 600000);
    EXPECT_EQ(owed(1).principal, 550000);
    EXPECT_EQ(owed(1).fee, 11000);
    EXPECT_EQ(owed(12).principal, 0);
    EXPECT_EQ(owed(99).fee, 0) << "never more periods than the plan has";
    EXPECT_EQ(owed(-1).principal, 600000);

    // Amounts here are in currency units. `newInstance` has to supply `data`, since the fee
    // setting is reached through it.
    const auto plan = [](double money, double fee, int inCount, int status, bool feeCounts) {
        Installment p = Installment::newInstance();
        p.money = money;
        p.fee = fee;
        p.inCount = inCount;
        p.status = status;
        p.data->setIsFeeInCount(feeCounts);
        return p;
    };
    // A plan weighs on the card when it is counted in and not completed. The fee joins the
    // principal only with its own flag: 300 + 12.5 is 312.5.
    const struct {
        const char *what;
        Installment plan;
        double owed;
    } plans[] = {
        { "principal only", plan(300, 12.5, 1, 1, false), 300 },
        { "fee counted too", plan(300, 12.5, 1, 1, true), 312.5 },
        { "not counted", plan(300, 12.5, 0, 1, true), 0 },
        { "completed", plan(300, 12.5, 1, Installment::statusCompleted, true), 0 },
    };
    for (const auto &c : plans)
        EXPECT_EQ(owedOnCard(c.plan), c.owed) << c.what;

    // The card after its first period: 1,200 less the 510 billed, and the
    // 5,500 the plan still owes.
    const Installment left = plan(5500, 110, 1, 1, false);
    // 690 - 5500 is -4810; the fee of 110 stays out because the plan does not count it. Plans are
    // passed by address, so they must live through the call.
    EXPECT_EQ(balanceWithPlans(690, { &left }), -4810);
    const Installment even = plan(500, 0, 1, 1, false);
    EXPECT_EQ(balanceWithPlans(500.004, { &even }), 0) << "what is within a cent is nothing";
    EXPECT_EQ(balanceWithPlans(-500, {}), -500);
}
