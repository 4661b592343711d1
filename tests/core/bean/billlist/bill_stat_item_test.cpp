/*
 * Checks how one bill is divided into the amounts and counts of a StatSet. A table pairs a bill
 * builder with the fields expected to change; the loop runs fromBill2 on each bill and compares
 * the whole set, so an unexpected field fails the row too. The same bill then goes through split,
 * whose result must hold the same amounts with the counts left at zero. A second test ties
 * fromBill to budget mode off.
 */
#include "bean/billlist/bill_stat_item.h"

#include "bill_list_env.h"
#include "stat_set_compare.h"

#include <functional>

namespace {

class BillStatItemTest : public BillListEnv { };

// One table row. The bill is built by a function when the loop reaches the row, and want fills in
// only the fields that differ from a fresh StatSet.
struct ItemCase {
    const char *name;
    std::function<Bill()> bill;
    bool budgetMode;
    // Without a value the bill's own money is used; with one, the amount is taken in that currency
    // from the bill's currency data.
    std::optional<QString> currency;
    std::function<void(StatSet &)> want;
};

TEST_F(BillStatItemTest, SplitsOneBillIntoItsParts)
{
    // The row builders capture these locals, some by reference, so the table must not outlive this
    // function.
    const qint64 t = at(2024, 3, 5);
    const auto spend = [t](double money) { return makeBill(1, Bill::Spend, money, t); };
    const auto reimbursable = [t] { return makeBill(2, Bill::Baoxiao, 100, t); };

    // An expense with both flags, value 3, goes to totalFlagBoth alone and is neither spending nor
    // part of the two single-flag totals.
    const std::vector<ItemCase> cases = {
        { "expense", [&] { return spend(50); }, false, std::nullopt,
            [](StatSet &s) {
                s.pureSpend = 50;
                s.spendCount = 1;
            } },
        { "expense not counted", [&] { return withFlag(spend(50), BillExtra::FlagNotCount); }, false,
            std::nullopt, [](StatSet &s) { s.totalFlagNotCount = 50; } },
        { "expense out of budgets, budget mode off",
            [&] { return withFlag(spend(50), BillExtra::FlagNotBudget); }, false, std::nullopt,
            [](StatSet &s) {
                // With budget mode off the flag only adds information: the 50 is still spending
                // and appears in both totals. With the mode on, the next row, it leaves pureSpend
                // and the count.
                s.pureSpend = 50;
                s.spendCount = 1;
                s.totalFlagNotBudget = 50;
            } },
        { "expense out of budgets, budget mode on",
            [&] { return withFlag(spend(50), BillExtra::FlagNotBudget); }, true, std::nullopt,
            [](StatSet &s) { s.totalFlagNotBudget = 50; } },
        { "expense with both flags", [&] { return withFlag(spend(50), 3); }, false, std::nullopt,
            [](StatSet &s) { s.totalFlagBoth = 50; } },
        { "expense with refunds of 30",
            [&] {
                return withRefunds(spend(100), { 10, 20 });
            },
            false, std::nullopt,
            [](StatSet &s) {
                // Refunds are summed before they are taken off: 100 - (10 + 20) = 70.
                s.pureSpend = 70;
                s.spendCount = 1;
            } },
        { "expense with refunds of 130", [&] { return withRefunds(spend(100), { 130 }); }, false,
            std::nullopt,
            [](StatSet &s) {
                // Refunds above the price turn the expense into income: 130 - 100 = 30, with an
                // income count and no spend count. A refund of exactly 100 leaves neither amount
                // nor count, and a not counted expense drops even the excess.
                s.refundIncome = 30;
                s.incomeCount = 1;
            } },
        { "expense refunded in full", [&] { return withRefunds(spend(100), { 100 }); }, false, std::nullopt,
            [](StatSet &) {} },
        { "not counted expense with excess refunds",
            [&] { return withRefunds(withFlag(spend(100), BillExtra::FlagNotCount), { 130 }); }, false,
            std::nullopt, [](StatSet &) {} },
        { "income with refunds of 130",
            [t] { return withRefunds(makeBill(3, Bill::Income, 100, t), { 130 }); }, false, std::nullopt,
            [](StatSet &s) {
                // The mirror case: paying back 130 of an income of 100 leaves 30 of spending.
                s.refundSpend = 30;
                s.spendCount = 1;
            } },
        { "interest income", [t] { return makeBill(3, Bill::InterestIncome, 8, t); }, false, std::nullopt,
            [](StatSet &s) {
                // Interest has no total of its own here; it joins pure income.
                s.pureIncome = 8;
                s.incomeCount = 1;
            } },
        { "reimbursable with records of 80",
            [&] {
                return withReimbursements(reimbursable(), { 50, 30 });
            },
            false, std::nullopt,
            [](StatSet &s) {
                s.totalBaoXiao = 100;
                s.totalBaoXiaoCount = 1;
                s.baoxiaoWithRefund = 100;
                // The records sum to 50 + 30 = 80. The missing 100 - 80 = 20 becomes spending, and
                // notBaoXiao stays 0 because records exist.
                s.hasBaoXiao = 80;
                s.baoxiaoSpend = 20;
                s.spendCount = 1;
            } },
        { "reimbursable with records of 120", [&] { return withReimbursements(reimbursable(), { 120 }); },
            false, std::nullopt,
            [](StatSet &s) {
                s.totalBaoXiao = 100;
                s.totalBaoXiaoCount = 1;
                s.baoxiaoWithRefund = 100;
                // The reimbursed sum is not capped at the bill's 100; the 20 above it is reported
                // as income as well.
                s.hasBaoXiao = 120;
                s.baoxiaoIncome = 20;
                s.incomeCount = 1;
            } },
        { "reimbursable without records", reimbursable, false, std::nullopt,
            [](StatSet &s) {
                s.totalBaoXiao = 100;
                s.totalBaoXiaoCount = 1;
                s.baoxiaoWithRefund = 100;
                // With no records the whole 100 is still open, and it is not spending, so
                // spendCount stays 0.
                s.notBaoXiao = 100;
                s.notBaoXiaoCount = 1;
            } },
        { "reimbursable refunded beyond its amount", [&] { return withRefunds(reimbursable(), { 110 }); },
            false, std::nullopt,
            [](StatSet &s) {
                // The refund of 110 exceeds the bill by 10, which is income. Nothing remains to be
                // reimbursed, so totalBaoXiao and notBaoXiao are 0.
                s.refundIncome = 10;
                s.incomeCount = 1;
                s.totalBaoXiaoCount = 1; // N is 0, which still counts
                // Keeps the amount before refunds, hence 100 and not 0.
                s.baoxiaoWithRefund = 100;
                s.notBaoXiaoCount = 1;
            } },
        { "reimbursable not counted, reimbursed in part",
            [&] { return withReimbursements(withFlag(reimbursable(), BillExtra::FlagNotCount), { 80 }); },
            false, std::nullopt,
            [](StatSet &s) {
                s.totalBaoXiao = 100;
                s.totalBaoXiaoCount = 1;
                s.baoxiaoWithRefund = 100;
                s.hasBaoXiao = 80;
                // The flag affects only the shortfall: 100 - 80 = 20 goes here instead of to
                // baoxiaoSpend, with no spend count. The reimbursement totals above are the same
                // as for an unflagged bill.
                s.totalFlagNotCount = 20;
            } },
        { "transfer with a coupon", [t] { return withFeeOrCoupon(makeBill(4, Bill::Transfer, 200, t), -3); },
            false, std::nullopt,
            [](StatSet &s) {
                s.transfer = 200;
                s.transferCount = 1;
                // Entered as -3 and stored as a positive amount; the transfer stays 200.
                s.coupon = 3;
            } },
        { "transfer with a fee", [t] { return withFeeOrCoupon(makeBill(4, Bill::Transfer, 200, t), 3); },
            false, std::nullopt,
            [](StatSet &s) {
                s.transfer = 200;
                s.transferCount = 1;
                s.transferFee = 3;
                // The fee makes the transfer count as a spend too, though pureSpend stays 0.
                s.spendCount = 1;
            } },
        { "not counted repayment keeps its amount, drops its fee",
            [t] {
                return withFeeOrCoupon(
                    withFlag(makeBill(5, Bill::CreditRepay, 300, t), BillExtra::FlagNotCount), 2);
            },
            false, std::nullopt,
            [](StatSet &s) {
                // The flag removes the fee of 2 along with its spend count, but the repayment
                // itself stays.
                s.creditHuanKuan = 300;
                s.creditHuanKuanCount = 1;
            } },
        { "refund bill", [t] { return makeBill(6, Bill::Refund, 12, t); }, false, std::nullopt,
            [](StatSet &s) {
                // A refund bill taken alone has its own total and is not income.
                s.refund = 12;
                s.refundCount = 1;
            } },
        { "reimbursement record", [t] { return makeBill(7, Bill::BaoxiaoRecord, 13, t); }, false,
            std::nullopt, [](StatSet &s) { s.edBaoxiao = 13; } },
        { "borrowing flagged not counted", [t] { return withFlag(makeBill(8, Bill::DebtBorrow, 500, t), 1); },
            false, std::nullopt, [](StatSet &) {} },
        { "images",
            [&] {
                Bill b = spend(1);
                b.images = QStringList { "a", "b" };
                return b;
            },
            false, std::nullopt,
            [](StatSet &s) {
                s.pureSpend = 1;
                s.spendCount = 1;
                s.imageCount = 2;
            } },
        { "expense in the statistics currency",
            [&] {
                Bill b = spend(70);
                b.extra = BillExtra();
                b.extra->curr = currencies("USD", 10, "CNY", 70, "CNY", 70);
                return b;
            },
            false, QStringLiteral("USD"),
            [](StatSet &s) {
                // The bill's money is 70, but in USD it is worth 10, and that is what counts.
                s.pureSpend = 10;
                s.spendCount = 1;
            } },
        { "fee converted into the statistics currency",
            [t] {
                Bill b = makeBill(9, Bill::Transfer, 68, t);
                b.extra = BillExtra();
                b.extra->transfee = 1;
                b.extra->curr = currencies("USD", 10, "HKD", 70, "CNY", 68);
                return b;
            },
            false, QStringLiteral("CNY"),
            [](StatSet &s) {
                s.transfer = 68;
                s.transferCount = 1;
                // The fee of 1 is in the first currency, USD, and is converted at the bill's own
                // ratio to CNY: 1 * 68 / 10 = 6.8. The HKD amount plays no part.
                s.transferFee = 6.8;
                s.spendCount = 1;
            } },
    };

    for (const ItemCase &c : cases) {
        const Bill bill = c.bill();
        const BillStatItem item = BillStatItem::fromBill2(bill, c.budgetMode, c.currency);
        StatSet want;
        c.want(want);
        EXPECT_EQ(item.type, bill.type) << c.name;
        // An empty string means the sets agree; otherwise the text shows up in the failure
        // message.
        EXPECT_EQ(statSetDiff(item.statSet, want), "") << c.name;

        // The lists' lean form of the item: the same amounts, no counts.
        BillFigures figures;
        BillStatItem::split(figures, bill, c.budgetMode, c.currency);
        // Works on a copy and clears the counts that the lean form does not carry. imageCount is
        // not cleared, so the lean form has to keep it. A count newly added to the split needs
        // clearing here too, unless BillFigures carries it.
        StatSet amounts = item.statSet;
        amounts.transferCount = amounts.creditHuanKuanCount = amounts.spendCount = amounts.incomeCount = 0;
        amounts.totalBaoXiaoCount = amounts.notBaoXiaoCount = amounts.refundCount = 0;
        EXPECT_EQ(statSetDiff(figures.toStatSet(), amounts), "") << c.name << " (lean form)";
    }
}

TEST_F(BillStatItemTest, PlainFactoryIsBudgetModeOff)
{
    Bill b = withFlag(makeBill(1, Bill::Spend, 50, at(2024, 3, 5)), BillExtra::FlagNotBudget);
    // The same flagged bill tells the modes apart: 50 of spending with the mode off, 0 with it on.
    EXPECT_EQ(BillStatItem::fromBill(b).statSet.pureSpend, 50.0);
    EXPECT_EQ(BillStatItem::fromBill2(b, true).statSet.pureSpend, 0.0);
    // Despite its name, totalFlagCount gives an amount of money, here 50, and not a number of
    // bills.
    EXPECT_EQ(BillStatItem::fromBill(withFlag(b, BillExtra::FlagNotCount)).statSet.totalFlagCount(), 50.0);
}

} // namespace
