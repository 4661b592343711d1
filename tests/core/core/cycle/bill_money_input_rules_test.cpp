/*
 * Tests the rules behind the money input of a repeating bill: which inputs a type offers, whether
 * the typed texts are accepted, and how stored amounts fill the inputs again. Coupon and fee share
 * one signed number, the extra, which is negative for a coupon and positive for a fee. Confirming
 * produces that number and prefilling splits it up again, so the two must agree on the sign.
 */
#include "core/cycle/repeattask/bill_money_input_rules.h"

#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

namespace {
using BillMoneyInputRules::confirm;
using BillMoneyInputRules::Layout;
using BillMoneyInputRules::layoutFor;
using BillMoneyInputRules::Outcome;
using BillMoneyInputRules::Prefill;
using BillMoneyInputRules::prefill;
using Kind = Outcome::Kind;

// Money texts read with the platform's separators, as after start-up.
class BillMoneyInputRulesTest : public ::testing::Test {
protected:
    void SetUp() override { DVMoneyFormatter::initFromNative(); }
    void TearDown() override { DVMoneyFormatter::resetForTest(); }
};

TEST_F(BillMoneyInputRulesTest, TypesOfferTheirInputs)
{
    struct Case {
        int type;
        bool coupon, fee, help, subtitle;
    };
    // In each row help goes with having at least one of the two extra inputs, and the subtitle
    // with having both.
    for (const Case &c :
        std::vector<Case> { { 0, true, false, true, false }, { 1, false, false, false, false },
            { 2, true, true, true, true }, { 3, true, true, true, true }, { 5, true, false, true, false } }) {
        const Layout l = layoutFor(c.type);
        EXPECT_EQ(l.coupon, c.coupon) << c.type;
        EXPECT_EQ(l.fee, c.fee) << c.type;
        EXPECT_EQ(l.help(), c.help) << c.type;
        EXPECT_EQ(l.subtitle(), c.subtitle) << c.type;
    }
}

TEST_F(BillMoneyInputRulesTest, ConfirmChecksTotalThenFeeThenCoupon)
{
    struct Case {
        int type;
        const char *total, *coupon, *fee;
        Kind kind;
        double extra;
    };
    // A coupon of 1 on 100 gives an extra of -1, and a fee of 3 gives 3. Empty, zero and negative
    // totals all count as no money. Text that is not a number, such as "x", counts as no coupon,
    // and a coupon typed for type 1 is ignored even when it exceeds the total.
    const std::vector<Case> cases {
        { 1, "100", "", "", Kind::Ok, 0 },
        { 0, "100", "1", "", Kind::Ok, -1 },
        { 0, "", "", "", Kind::NoMoney, 0 },
        { 0, "0", "", "", Kind::NoMoney, 0 },
        { 0, "-5", "", "", Kind::NoMoney, 0 },
        { 2, "3", "", "5", Kind::FeeOverTotal, 0 },
        { 2, "3", "", "3", Kind::Ok, 3 }, // a fee equal to the total is allowed
        { 2, "10", "", "-2", Kind::Ok, 0 }, // a negative fee counts as none
        { 2, "10", "0", "0", Kind::Ok, 0 },
        { 0, "10", "11", "", Kind::CouponOverTotal, 0 },
        { 1, "10", "11", "", Kind::Ok, 0 }, // income has no coupon
        { 0, "10", "x", "", Kind::Ok, 0 },
        { 3, "1000", "4", "", Kind::Ok, -4 },
    };
    for (const Case &c : cases) {
        const Outcome o = confirm(
            c.type, QString::fromLatin1(c.total), QString::fromLatin1(c.coupon), QString::fromLatin1(c.fee));
        EXPECT_EQ(o.kind, c.kind) << c.type << " " << c.total << "/" << c.coupon << "/" << c.fee;
        // The extra has meaning only for an accepted input.
        if (o.ok()) {
            EXPECT_DOUBLE_EQ(o.extra, c.extra) << c.type << " " << c.total;
        }
        // Every refusal must carry a message, and an accepted input must not.
        EXPECT_EQ(o.message().isEmpty(), o.ok());
    }
}

TEST_F(BillMoneyInputRulesTest, PrefillShowsTheExtraWhereTheTypeHasIt)
{
    const Prefill transfer = prefill(2, 100, 2);
    EXPECT_EQ(transfer.total, "100");
    EXPECT_EQ(transfer.fee, "2");
    EXPECT_TRUE(transfer.coupon.isEmpty());
    // The sign only selects the input, so -1.5 appears as 1.50 under coupon; whole amounts are
    // shown without decimals.
    const Prefill coupon = prefill(2, 100, -1.5);
    EXPECT_EQ(coupon.coupon, "1.50");
    EXPECT_TRUE(coupon.fee.isEmpty());
    // An expense has no fee input: a fee it carries is not shown.
    EXPECT_TRUE(prefill(0, 100, 2).fee.isEmpty());
    // A zero total leaves the input empty and does not show "0".
    EXPECT_TRUE(prefill(0, 0, 0).total.isEmpty());
}
} // namespace
