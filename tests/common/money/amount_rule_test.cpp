// The one money rule, on the amounts either program reads, and on every
// amount a bill carries.
#include "common/money/amount_rule.h"
#include "common/records/bill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Checks the limit from both sides: 9999999999.99 is taken and 10000000000.0 is not. Negative
// amounts within the limit pass inRange() but not inRangeNonNegative(). Infinity and NaN must fail
// both; NaN has its own row because every ordering comparison with it is false, so a check that
// only rejects amounts above the limit would let it through.
TEST(AmountRule, TakesFiniteAmountsUpToTheKeypadsLargest)
{
    const struct {
        double amount;
        bool inRange;
        bool nonNegative;
    } cases[] = {
        { 0, true, true },
        { 12.5, true, true },
        { -12.5, true, false },
        { 9999999999.99, true, true },
        { -9999999999.99, true, false },
        { 10000000000.0, false, false },
        { 1e300, false, false },
        { -1e300, false, false },
        { std::numeric_limits<double>::infinity(), false, false },
        { -std::numeric_limits<double>::infinity(), false, false },
        { std::nan(""), false, false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AmountRule::inRange(c.amount), c.inRange) << c.amount;
        EXPECT_EQ(AmountRule::inRangeNonNegative(c.amount), c.nonNegative) << c.amount;
    }
}

// Starts from a bill that passes and spoils one amount at a time, so a failure names the very
// field that billInRange() does not look at.
TEST(AmountRule, HoldsEveryAmountOfABill)
{
    const double huge = 1e300;
    const std::pair<const char *, std::function<void(Bill &)>> faults[] = {
        { "money", [&](Bill &b) { b.money = huge; } },
        { "fee", [&](Bill &b) { b.extra->transfee = huge; } },
        { "old reimbursed amount", [&](Bill &b) { b.extra->baoxiaov = std::nan(""); } },
        { "refunded amount", [&](Bill &b) { b.extra->refundv = -huge; } },
        { "a refund's amount",
            [&](Bill &b) {
                b.extra->rfds = IdAmounts();
                b.extra->rfds->set(7, huge);
            } },
        { "a reimbursement's amount",
            [&](Bill &b) {
                b.extra->bxs = IdAmounts();
                b.extra->bxs->set(7, huge);
            } },
        { "converted value",
            [&](Bill &b) {
                b.extra->curr = CurrencyExtra();
                b.extra->curr->targetValue = std::numeric_limits<double>::infinity();
            } },
    };
    Bill fine;
    fine.money = 12.5;
    // The faults write through the extra, so the base bill must have one.
    fine.extra = BillExtra();
    // An amount that is absent must not count as out of range.
    fine.extra->refundv = std::nullopt;
    EXPECT_TRUE(AmountRule::billInRange(fine));
    // The extra must be tested for presence before its amounts are read.
    Bill bare;
    EXPECT_TRUE(AmountRule::billInRange(bare)) << "a bill without an extra";
    for (const auto &[what, fault] : faults) {
        // A new copy for each fault keeps an earlier bad amount from hiding that the next one goes
        // unnoticed.
        Bill b = fine;
        fault(b);
        EXPECT_FALSE(AmountRule::billInRange(b)) << what;
    }
}

} // namespace
