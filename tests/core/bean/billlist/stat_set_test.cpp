#include "bean/billlist/stat_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct AdderCase {
    const char *name;
    void (StatSet::*add)(double);
    double StatSet::*field;
    qint64 StatSet::*count; // nullptr: the adder counts nothing
    enum Rule { anySign, anySignCounted, positiveOnly, nonNegativeOnly } rule;
};

const AdderCase kAdders[] = {
    { "addSpendOut", &StatSet::addSpendOut, &StatSet::spendOut, nullptr, AdderCase::anySign },
    { "addZhaiwuDebtIn", &StatSet::addZhaiwuDebtIn, &StatSet::zhaiwuDebtIn, nullptr, AdderCase::anySign },
    { "addCoupon", &StatSet::addCoupon, &StatSet::coupon, nullptr, AdderCase::anySign },
    { "addPureSpend", &StatSet::addPureSpend, &StatSet::pureSpend, &StatSet::spendCount,
        AdderCase::anySignCounted },
    { "addTransferFee", &StatSet::addTransferFee, &StatSet::transferFee, &StatSet::spendCount,
        AdderCase::anySignCounted },
    { "addTransfer", &StatSet::addTransfer, &StatSet::transfer, &StatSet::transferCount,
        AdderCase::anySignCounted },
    { "addCreditHuanKuan", &StatSet::addCreditHuanKuan, &StatSet::creditHuanKuan,
        &StatSet::creditHuanKuanCount, AdderCase::anySignCounted },
    { "addRefund", &StatSet::addRefund, &StatSet::refund, &StatSet::refundCount, AdderCase::anySignCounted },
    { "addPureIncome", &StatSet::addPureIncome, &StatSet::pureIncome, &StatSet::incomeCount,
        AdderCase::positiveOnly },
    { "addBaoxiaoIncome", &StatSet::addBaoxiaoIncome, &StatSet::baoxiaoIncome, &StatSet::incomeCount,
        AdderCase::positiveOnly },
    { "addRefundIncome", &StatSet::addRefundIncome, &StatSet::refundIncome, &StatSet::incomeCount,
        AdderCase::positiveOnly },
    { "addZhaiwuLixiIncome", &StatSet::addZhaiwuLixiIncome, &StatSet::zhaiwuLixiIncome, &StatSet::incomeCount,
        AdderCase::positiveOnly },
    { "addRefundSpend", &StatSet::addRefundSpend, &StatSet::refundSpend, &StatSet::spendCount,
        AdderCase::positiveOnly },
    { "addBaoxiaoSpend", &StatSet::addBaoxiaoSpend, &StatSet::baoxiaoSpend, &StatSet::spendCount,
        AdderCase::positiveOnly },
    { "addZhaiwuLixiSpend", &StatSet::addZhaiwuLixiSpend, &StatSet::zhaiwuLixiSpend, &StatSet::spendCount,
        AdderCase::positiveOnly },
    { "addTotalBaoXiao", &StatSet::addTotalBaoXiao, &StatSet::totalBaoXiao, &StatSet::totalBaoXiaoCount,
        AdderCase::nonNegativeOnly },
    { "addNotBaoXiao", &StatSet::addNotBaoXiao, &StatSet::notBaoXiao, &StatSet::notBaoXiaoCount,
        AdderCase::nonNegativeOnly },
};

TEST(StatSetTest, EachAdderFollowsItsSignRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const AdderCase &c : kAdders) {
        for (double amount : { -5.0, 0.0, 5.0, nan }) {
            StatSet s;
            (s.*c.add)(amount);
            const bool added = c.rule == AdderCase::anySign || c.rule == AdderCase::anySignCounted
                || (c.rule == AdderCase::positiveOnly && amount > 0)
                || (c.rule == AdderCase::nonNegativeOnly && amount >= 0);
            const bool counted = c.rule == AdderCase::anySignCounted ? amount > 0
                : c.rule == AdderCase::positiveOnly                  ? amount > 0
                : c.rule == AdderCase::nonNegativeOnly               ? amount >= 0
                                                                     : false;
            const double got = s.*c.field;
            if (!added) {
                EXPECT_EQ(got, 0.0) << c.name << " " << amount;
            } else if (std::isnan(amount)) {
                EXPECT_TRUE(std::isnan(got)) << c.name;
            } else {
                EXPECT_EQ(got, amount) << c.name << " " << amount;
            }
            if (c.count) {
                EXPECT_EQ(s.*c.count, counted ? 1 : 0) << c.name << " " << amount;
            }
        }
    }
}

TEST(StatSetTest, NewSetIsAllZero)
{
    const StatSet s;
    EXPECT_EQ(s.totalSpend(), 0.0);
    EXPECT_EQ(s.totalIncome(), 0.0);
    EXPECT_EQ(s.jieYu(), 0.0);
    EXPECT_EQ(s.totalFlagCount(), 0.0);
    EXPECT_EQ(s.spendCount + s.incomeCount + s.imageCount + s.transferCount, 0);
}

TEST(StatSetTest, TotalsRoundAfterEachAddition)
{
    StatSet s;
    s.pureSpend = 0.125;
    s.baoxiaoSpend = 0.125;
    EXPECT_EQ(s.totalSpend(), 0.26); // 0.13 after the first addition, not 0.25 at the end

    StatSet parts;
    parts.addPureSpend(10.125);
    parts.addRefundSpend(1);
    parts.addTransferFee(2);
    parts.addZhaiwuLixiSpend(3);
    parts.addBaoxiaoSpend(4);
    parts.addPureIncome(100.1);
    parts.addBaoxiaoIncome(0.2);
    parts.addRefundIncome(0.3);
    parts.addZhaiwuLixiIncome(0.4);
    EXPECT_EQ(parts.totalSpend(), 20.13);
    EXPECT_EQ(parts.totalIncome(), 101.0);
    EXPECT_EQ(parts.jieYu(), 80.87);

    // Transfers, repayments, debts and reimbursable spending waiting for
    // its reimbursement are neither spending nor income.
    StatSet other;
    other.addTransfer(50);
    other.addCreditHuanKuan(60);
    other.addZhaiwuDebtIn(70);
    other.addNotBaoXiao(80);
    other.addRefund(90);
    other.addEDBaoxiao(10);
    EXPECT_EQ(other.totalSpend(), 0.0);
    EXPECT_EQ(other.totalIncome(), 0.0);
}

TEST(StatSetTest, FlagCountTakesAbsoluteValuesOfBothAndNotCounted)
{
    StatSet s;
    s.setFlag(-3, 100, 4.5);
    EXPECT_EQ(s.totalFlagBoth, -3.0);
    EXPECT_EQ(s.totalFlagNotBudget, 100.0);
    EXPECT_EQ(s.totalFlagCount(), 7.5);
}

TEST(StatSetTest, CopyCountsPartsAgain)
{
    StatSet from;
    from.pureSpend = 100;
    from.spendCount = 5;
    from.totalBaoXiao = 0; // a reimbursable part of 0 still counts once
    from.pureIncome = -4; // never added by its adder
    from.transfer = 7;
    from.transferCount = 3;
    from.imageCount = 2;
    from.totalFlagNotCount = 9;

    StatSet to;
    to.pureSpend = 1;
    to.copy(from);
    EXPECT_EQ(to.pureSpend, 101.0);
    EXPECT_EQ(to.spendCount, 1);
    EXPECT_EQ(to.totalBaoXiaoCount, 1);
    EXPECT_EQ(to.notBaoXiaoCount, 1);
    EXPECT_EQ(to.pureIncome, 0.0);
    EXPECT_EQ(to.incomeCount, 0);
    EXPECT_EQ(to.transfer, 7.0);
    EXPECT_EQ(to.transferCount, 1);
    EXPECT_EQ(to.imageCount, 2);
    EXPECT_EQ(to.totalFlagNotCount, 9.0);
}

} // namespace
