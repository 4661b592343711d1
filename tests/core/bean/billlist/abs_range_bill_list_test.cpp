#include "bean/billlist/abs_range_bill_list.h"

#include "bean/billlist/range_bill_list_day.h"
#include "bean/billlist/range_bill_list_month.h"
#include "bill_list_env.h"
#include "stat_set_compare.h"

#include <algorithm>
#include <functional>

namespace {

class AbsRangeBillListTest : public BillListEnv { };

Asset account(qint64 id, std::optional<QString> currency = std::nullopt)
{
    Asset a;
    a.assetId = id;
    a.name = "Card";
    a.currency = std::move(currency);
    return a;
}

Bill withCategory(Bill b, const Category &c)
{
    b.category = c;
    b.cateid = c.id;
    return b;
}

Bill record(qint64 id, qint64 packId, qint64 assetId, double money, qint64 time)
{
    Bill b = makeBill(id, Bill::BaoxiaoRecord, money, time);
    b.packId = packId;
    b.assetid = assetId;
    return b;
}

// "G" for a header, "B<id>" for a bill, "P<pack id>" for a pack; "*" marks
// the last row of a group.
std::string rowsOf(const BillListCore &list)
{
    std::string out;
    for (const BillListRow &row : list.items()) {
        if (!out.empty())
            out += ' ';
        if (row.isGroup())
            out += "G";
        else if (row.isPack())
            out += "P" + std::to_string(row.bill->packId);
        else
            out += "B" + std::to_string(row.bill->id);
        if (row.bill && row.bill->isLastInGroup)
            out += "*";
    }
    return out;
}

TEST_F(AbsRangeBillListTest, EmptyOrNullBillsGiveNothing)
{
    RangeBillListDay list(false);
    list.refresh(QList<Bill> { makeBill(1, Bill::Spend, 5, at(2024, 3, 5)) });
    list.refresh(std::nullopt);
    EXPECT_TRUE(list.items().empty());
    EXPECT_TRUE(list.categoryStats().isEmpty());
    EXPECT_TRUE(list.typeCounts().isEmpty());
    EXPECT_TRUE(list.dayPositions().isEmpty());
    EXPECT_EQ(statSetDiff(list.statSet(), StatSet()), "");
    EXPECT_FALSE(list.getGroupIndex(at(2024, 3, 5)).has_value());
}

TEST_F(AbsRangeBillListTest, DayListGroupsSortsAndMarksLastRows)
{
    RangeBillListDay list(false);
    const QList<Bill> bills = { makeBill(1, Bill::Spend, 5, at(2024, 3, 4, 9)),
        makeBill(2, Bill::Spend, 6, at(2024, 3, 5, 9)), makeBill(3, Bill::Income, 7, at(2024, 3, 5, 18)),
        makeBill(4, Bill::Spend, 8, at(2024, 3, 4, 20)) };
    list.refresh(bills);
    EXPECT_EQ(rowsOf(list), "G B3 B2* G B4 B1*");
    EXPECT_EQ(list.getGroupIndex(at(2024, 3, 5, 0)), 0);
    EXPECT_EQ(list.getGroupIndex(at(2024, 3, 4, 23)), 3);
    EXPECT_FALSE(list.getGroupIndex(at(2024, 3, 6)).has_value());
    EXPECT_EQ(list.groupAt(0)->statSet.totalSpend(), 6.0);
    EXPECT_EQ(list.groupAt(0)->statSet.totalIncome(), 7.0);
    EXPECT_EQ(list.groupAt(3)->statSet.totalSpend(), 13.0);
    EXPECT_EQ(list.groupAt(1), nullptr);
    EXPECT_EQ(list.totalSpend(), 19.0);
    EXPECT_EQ(list.jieYu(), -12.0);

    // Oldest first on request; marks of the previous rebuild do not linger.
    list.refresh(list.bills(), false);
    EXPECT_EQ(rowsOf(list), "G B1 B4* G B2 B3*");

    // The same three bills twice: counts of those bills only.
    list.refresh(bills.mid(0, 3));
    list.refresh(bills.mid(0, 3));
    EXPECT_EQ(list.typeCounts(), (QMap<int, int> { { Bill::Spend, 2 }, { Bill::Income, 1 } }));
}

TEST_F(AbsRangeBillListTest, ScrollPositionsOfDaysThatShareDigitsStayApart)
{
    // Run together, 2024-1-12 and 2024-11-2 both read 2024112.
    RangeBillListDay list(true);
    list.refresh(QList<Bill> {
        makeBill(1, Bill::Spend, 5, at(2024, 11, 2)), makeBill(2, Bill::Spend, 6, at(2024, 1, 12)) });
    EXPECT_EQ(list.getGroupIndex(at(2024, 11, 2)), 0);
    EXPECT_EQ(list.getGroupIndex(at(2024, 1, 12)), 2);
}

TEST_F(AbsRangeBillListTest, FoldedMonthsKeepTheirStateAcrossRebuilds)
{
    RangeBillListMonth list(std::nullopt);
    list.setCollapseParam();
    QList<Bill> bills
        = { makeBill(1, Bill::Spend, 10, at(2024, 1, 12)), makeBill(2, Bill::Spend, 20, at(2024, 2, 3)),
              makeBill(3, Bill::Spend, 30, at(2024, 3, 4)), makeBill(4, Bill::Spend, 40, at(2024, 3, 2)) };
    list.refresh(bills);
    EXPECT_EQ(rowsOf(list), "G B3 B4* G G");
    EXPECT_FALSE(list.isGroupCollapsed(*list.groupAt(0)));
    EXPECT_TRUE(list.isGroupCollapsed(*list.groupAt(3)));
    EXPECT_TRUE(list.isGroupCollapsed(*list.groupAt(4)));
    // Folded groups still count.
    EXPECT_EQ(list.totalSpend(), 100.0);
    EXPECT_EQ(list.groupAt(4)->statSet.totalSpend(), 10.0);
    EXPECT_EQ(list.collapseStates().size(), 3);

    list.toggleGroupCollapse(*list.groupAt(0));
    EXPECT_EQ(rowsOf(list), "G G G");
    list.toggleGroupCollapse(*list.groupAt(2)); // January opens
    EXPECT_EQ(rowsOf(list), "G G G B1*");

    // A bill of a new, newer month is the first new key of its rebuild: open.
    list.append({ makeBill(5, Bill::Spend, 50, at(2024, 4, 1)) });
    EXPECT_EQ(rowsOf(list), "G B5* G G G B1*");

    // Forgetting the states: only the newest month opens again.
    list.resetGroupCollapsed();
    list.refresh(list.bills());
    EXPECT_EQ(rowsOf(list), "G B5* G G G");
}

TEST_F(AbsRangeBillListTest, ListsThatCannotFoldIgnoreToggles)
{
    RangeBillListDay list(false);
    list.refresh(QList<Bill> { makeBill(1, Bill::Spend, 5, at(2024, 3, 5)) });
    list.toggleGroupCollapse(*list.groupAt(0));
    EXPECT_EQ(rowsOf(list), "G B1*");
    EXPECT_TRUE(list.collapseStates().isEmpty());
}

TEST_F(AbsRangeBillListTest, ReimbursementRecordsFoldIntoPacks)
{
    RangeBillListDay list(false);
    const qint64 day1 = at(2024, 3, 5, 10), day2 = at(2024, 3, 4, 10);
    list.refresh(QList<Bill> { record(1, 70, 5, 10, day1), record(2, 70, 5, 20.5, day1),
        record(3, 70, 5, 30, day1), record(4, 71, 5, 40, day1), makeBill(5, Bill::Spend, 1, day1 + 60),
        record(6, 71, 6, 1, day1), makeBill(7, Bill::Spend, 2, day2) });
    // Sorted newest first by time, then pack id, then id.
    EXPECT_EQ(rowsOf(list), "G B5 P71 P71 P70* G B7*");
    const Bill *pack = list.items().at(4).bill;
    ASSERT_TRUE(pack->packBills.has_value());
    ASSERT_EQ(pack->packBills->size(), 3);
    EXPECT_EQ(pack->money, 60.5);
    EXPECT_EQ(pack->status, Bill::StatusSynced);
    EXPECT_EQ(pack->assetid, 5);
    EXPECT_EQ(pack->time, day1);
    // Records have no rows but count.
    EXPECT_EQ(list.statSet().edBaoxiao, 101.5);
    EXPECT_EQ(list.typeCounts().value(Bill::BaoxiaoRecord), 5);
}

TEST_F(AbsRangeBillListTest, APackEndsWithItsGroup)
{
    // Records of one pack on two days: each day shows its own pack.
    RangeBillListDay list(false);
    list.refresh(
        QList<Bill> { record(1, 70, 5, 10, at(2024, 3, 5, 10)), record(2, 70, 5, 20, at(2024, 3, 4, 10)) });
    EXPECT_EQ(rowsOf(list), "G P70* G P70*");
    EXPECT_EQ(list.items().at(1).bill->money, 10.0);
    EXPECT_EQ(list.items().at(3).bill->money, 20.0);
}

TEST_F(AbsRangeBillListTest, UpdateAndRemoveByIdRebuild)
{
    RangeBillListDay list(false);
    list.refresh(QList<Bill> {
        makeBill(1, Bill::Spend, 5, at(2024, 3, 5)), makeBill(2, Bill::Spend, 6, at(2024, 3, 4)) });

    EXPECT_FALSE(list.update(std::nullopt));
    EXPECT_FALSE(list.update(makeBill(9, Bill::Spend, 100, at(2024, 3, 5))));
    EXPECT_FALSE(list.remove(makeBill(9, Bill::Spend, 100, at(2024, 3, 5))));
    EXPECT_EQ(list.totalSpend(), 11.0);
    EXPECT_EQ(list.bills().size(), 2);

    // The edited bill moves to its new day.
    EXPECT_TRUE(list.update(makeBill(2, Bill::Income, 50, at(2024, 3, 5, 18))));
    EXPECT_EQ(rowsOf(list), "G B2 B1*");
    EXPECT_EQ(list.totalIncome(), 50.0);

    EXPECT_TRUE(list.remove(makeBill(1, Bill::Spend, 0, 0)));
    EXPECT_EQ(rowsOf(list), "G B2*");
    EXPECT_EQ(list.totalSpend(), 0.0);
}

struct ContributionCase {
    const char *name;
    std::function<Bill()> bill;
    std::function<void(StatSet &)> want;
};

TEST_F(AbsRangeBillListTest, EachBillTypeAddsItsPartsToAnAccountList)
{
    // A list of account 7 in USD; the base currency is CNY.
    const qint64 t = at(2024, 3, 5);
    const auto inUsd = [](Bill b, double usd) {
        if (!b.extra)
            b.extra = BillExtra();
        b.extra->curr = currencies("USD", usd, "CNY", b.money, "CNY", b.money);
        return b;
    };
    const auto on = [](Bill b, qint64 asset, qint64 from = -1, qint64 target = -1) {
        b.assetid = asset;
        b.fromid = from;
        b.targetid = target;
        return b;
    };
    const std::vector<ContributionCase> cases = {
        { "expense of the account, refunded in part",
            [&] {
                Bill b = inUsd(on(makeBill(1, Bill::Spend, 700, t), 7), 100);
                attachRefunds(b, {});
                b.extra->rfds->set(900, 30);
                b.refundBills = QList<Bill> { inUsd(makeBill(900, Bill::Refund, 210, t), 30) };
                return b;
            },
            [](StatSet &s) {
                s.pureSpend = 70;
                s.spendCount = 1;
                s.spendOut = 100; // before refunds
            } },
        { "expense refunded beyond its amount",
            [&] {
                Bill b = inUsd(on(makeBill(1, Bill::Spend, 700, t), 7), 100);
                attachRefunds(b, {});
                b.extra->rfds->set(900, 130);
                b.refundBills = QList<Bill> { inUsd(makeBill(900, Bill::Refund, 910, t), 130) };
                return b;
            },
            [](StatSet &s) {
                s.refundIncome = 30;
                s.incomeCount = 1;
                s.spendOut = 100;
            } },
        { "income of another account", [&] { return inUsd(on(makeBill(1, Bill::Income, 70, t), 8), 10); },
            [](StatSet &s) {
                s.pureIncome = 10;
                s.incomeCount = 1;
            } },
        { "income of the account", [&] { return inUsd(on(makeBill(1, Bill::Income, 70, t), 7), 10); },
            [](StatSet &s) {
                s.pureIncome = 10;
                s.incomeCount = 1;
                s.incomeIn = 10;
            } },
        { "transfer out with a fee",
            [&] { return withFeeOrCoupon(on(makeBill(1, Bill::Transfer, 50, t), -1, 7, 8), 2); },
            [](StatSet &s) {
                s.transfer = 50;
                s.transferCount = 1;
                s.transferOut = 50;
                s.transferFee = 2;
                s.transferFeeOut = 2;
                s.spendCount = 1;
            } },
        { "transfer in with a coupon",
            [&] { return withFeeOrCoupon(on(makeBill(1, Bill::Transfer, 50, t), -1, 8, 7), -1.5); },
            [](StatSet &s) {
                s.transfer = 50;
                s.transferCount = 1;
                s.transferIn = 51.5;
                s.coupon = 1.5;
            } },
        { "transfer in without a fee", [&] { return on(makeBill(1, Bill::Transfer, 50, t), -1, 8, 7); },
            [](StatSet &s) {
                s.transfer = 50;
                s.transferCount = 1;
                s.transferIn = 50;
            } },
        { "transfer in with a fee paid by the other account",
            [&] { return withFeeOrCoupon(on(makeBill(1, Bill::Transfer, 50, t), -1, 8, 7), 2); },
            [](StatSet &s) {
                s.transfer = 50;
                s.transferCount = 1;
                s.transferIn = 50;
                s.transferFee = 2;
                s.spendCount = 1;
            } },
        { "transfer between other accounts with a coupon",
            [&] { return withFeeOrCoupon(on(makeBill(1, Bill::Transfer, 50, t), -1, 8, 9), -1.5); },
            [](StatSet &s) {
                s.transfer = 50;
                s.transferCount = 1;
                s.coupon = 1.5;
            } },
        { "transfer in between currencies takes the received amount",
            [&] {
                Bill b = on(makeBill(1, Bill::Transfer, 700, t), -1, 8, 7);
                b.extra = BillExtra();
                b.extra->curr = currencies("CNY", 700, "USD", 99, "CNY", 700);
                return b;
            },
            [](StatSet &s) {
                s.transfer = 99;
                s.transferCount = 1;
                s.transferIn = 99;
            } },
        { "repayment into the card", [&] { return on(makeBill(1, Bill::CreditRepay, 300, t), -1, 8, 7); },
            [](StatSet &s) {
                s.creditHuanKuan = 300;
                s.creditHuanKuanCount = 1;
                s.creditHuanKuanIn = 300;
            } },
        { "repayment from the account", [&] { return on(makeBill(1, Bill::CreditRepay, 300, t), -1, 7, 8); },
            [](StatSet &s) {
                s.creditHuanKuan = 300;
                s.creditHuanKuanCount = 1;
                s.creditHuanKuanOut = 300;
            } },
        { "debt payment received, in the base currency",
            [&] { return inUsd(on(makeBill(1, Bill::DebtReceive, 700, t), 9), 100); },
            [](StatSet &s) { s.zhaiwuShouKuanIn = 700; } },
        { "borrowing, in the base currency",
            [&] { return inUsd(on(makeBill(1, Bill::DebtBorrow, 700, t), 9), 100); },
            [](StatSet &s) { s.zhaiwuDebtIn = 700; } },
        { "lending", [&] { return on(makeBill(1, Bill::DebtLend, 40, t), 9); },
            [](StatSet &s) { s.zhaiwuLoanOut = 40; } },
        { "debt repayment even when not counted",
            [&] { return withFlag(on(makeBill(1, Bill::DebtRepay, 40, t), 9), BillExtra::FlagNotCount); },
            [](StatSet &s) { s.zhaiwuHuanKuanOut = 40; } },
        { "interest expense of the account, not counted",
            [&] {
                return withFlag(
                    inUsd(on(makeBill(1, Bill::InterestExpense, 35, t), 7), 5), BillExtra::FlagNotCount);
            },
            [](StatSet &s) {
                s.zhaiwuLixiSpend = 35;
                s.spendCount = 1;
                s.zhaiwuLixiOutflow = 35;
                s.totalFlagNotCount = 5; // the flagged total still comes from the item
            } },
        { "interest income of another account",
            [&] { return on(makeBill(1, Bill::InterestIncome, 3, t), 8); },
            [](StatSet &s) {
                s.zhaiwuLixiIncome = 3;
                s.incomeCount = 1;
            } },
        { "reimbursable spending paid by the account, partly reimbursed",
            [&] { return withReimbursements(on(makeBill(1, Bill::Baoxiao, 100, t), 7), { 80 }); },
            [](StatSet &s) {
                s.totalBaoXiao = 100;
                s.totalBaoXiaoCount = 1;
                s.baoxiaoOut = 100;
                s.baoxiaoSpend = 20;
                s.spendCount = 1;
                s.hasBaoXiao = 80;
                s.baoxiaoWithRefund = 100;
            } },
        { "reimbursable spending waiting", [&] { return on(makeBill(1, Bill::Baoxiao, 100, t), 8); },
            [](StatSet &s) {
                s.totalBaoXiao = 100;
                s.totalBaoXiaoCount = 1;
                s.notBaoXiao = 100;
                s.notBaoXiaoCount = 1;
                s.baoxiaoWithRefund = 100;
            } },
        { "old reimbursement form received by the account",
            [&] {
                Bill b = on(makeBill(1, Bill::Baoxiao, 100, t), 8, -1, 7);
                b.extra = BillExtra();
                b.extra->baoxiaoed = 1;
                b.extra->baoxiaov = 90;
                return b;
            },
            [](StatSet &s) {
                s.totalBaoXiao = 100;
                s.totalBaoXiaoCount = 1;
                s.baoxiaoWithRefund = 100;
                s.baoxiaoSpend = 100;
                s.spendCount = 1;
                s.baoxiaoIn = 90;
            } },
        { "refund into the account", [&] { return on(makeBill(1, Bill::Refund, 12, t), 7); },
            [](StatSet &s) {
                s.refund = 12;
                s.refundCount = 1;
                s.refundIn = 12;
            } },
        { "reimbursement record into the account",
            [&] { return on(makeBill(1, Bill::BaoxiaoRecord, 13, t), 7); },
            [](StatSet &s) {
                s.edBaoxiao = 13;
                s.baoxiaoIn = 13;
            } },
        { "plain expense of the account", [&] { return on(makeBill(1, Bill::Spend, 9, t), 7); },
            [](StatSet &s) {
                s.pureSpend = 9;
                s.spendCount = 1;
                s.spendOut = 9;
            } },
        { "expense of the account below 0", [&] { return on(makeBill(1, Bill::Spend, -5, t), 7); },
            [](StatSet &s) { s.spendOut = -5; } },
        { "income of the account at 0", [&] { return on(makeBill(1, Bill::Income, 0, t), 7); },
            [](StatSet &) {} },
        { "income of the account below 0", [&] { return on(makeBill(1, Bill::Income, -3, t), 7); },
            [](StatSet &s) { s.incomeIn = -3; } },
        { "expense whose extra holds only tags",
            [&] {
                Bill b = on(makeBill(1, Bill::Spend, 4, t), 8);
                b.extra = BillExtra();
                b.extra->tagIDs = QStringList { "t1" };
                return b;
            },
            [](StatSet &s) {
                s.pureSpend = 4;
                s.spendCount = 1;
            } },
        { "expense of the account kept out of budgets",
            [&] { return withFlag(on(makeBill(1, Bill::Spend, 6, t), 7), BillExtra::FlagNotBudget); },
            [](StatSet &s) {
                s.pureSpend = 6;
                s.spendCount = 1;
                s.spendOut = 6;
                s.totalFlagNotBudget = 6;
            } },
        { "income of the account left out of the totals",
            [&] { return withFlag(on(makeBill(1, Bill::Income, 12, t), 7), BillExtra::FlagNotCount); },
            [](StatSet &s) {
                s.incomeIn = 12;
                s.totalFlagNotCount = 12;
            } },
        { "expense left out of the totals and of budgets",
            [&] {
                return withFlag(on(makeBill(1, Bill::Spend, 6, t), 8),
                    BillExtra::FlagNotCount | BillExtra::FlagNotBudget);
            },
            [](StatSet &s) { s.totalFlagBoth = 6; } },
        { "transfer out with a fee, left out of the totals",
            [&] {
                return withFlag(withFeeOrCoupon(on(makeBill(1, Bill::Transfer, 50, t), -1, 7, 8), 2),
                    BillExtra::FlagNotCount);
            },
            [](StatSet &s) {
                s.transfer = 50;
                s.transferCount = 1;
                s.transferOut = 50;
            } },
        { "transfer in with a coupon, left out of the totals",
            [&] {
                return withFlag(withFeeOrCoupon(on(makeBill(1, Bill::Transfer, 50, t), -1, 8, 7), -1.5),
                    BillExtra::FlagNotCount);
            },
            [](StatSet &s) {
                s.transfer = 50;
                s.transferCount = 1;
                s.transferIn = 50;
            } },
        { "transfer kept out of budgets with a fee",
            [&] {
                return withFlag(withFeeOrCoupon(on(makeBill(1, Bill::Transfer, 50, t), -1, 7, 8), 2),
                    BillExtra::FlagNotBudget);
            },
            [](StatSet &s) {
                s.transfer = 50;
                s.transferCount = 1;
                s.transferOut = 50;
                s.transferFee = 2;
                s.transferFeeOut = 2;
                s.spendCount = 1;
            } },
        { "reimbursement record of another account below 0",
            [&] { return on(makeBill(1, Bill::BaoxiaoRecord, -2, t), 8); },
            [](StatSet &s) { s.edBaoxiao = -2; } },
        { "expense with images and a coupon",
            [&] {
                Bill b = on(makeBill(1, Bill::Spend, 9, t), 8);
                b.setFeeOrCoupon(-1);
                b.images = QStringList { "k" };
                return b;
            },
            [](StatSet &s) {
                s.pureSpend = 9;
                s.spendCount = 1;
                s.coupon = 1;
                s.imageCount = 1;
            } },
    };

    for (const ContributionCase &c : cases) {
        RangeBillListMonth list(account(7, QStringLiteral("USD")));
        list.refresh(QList<Bill> { c.bill() });
        StatSet want;
        c.want(want);
        EXPECT_EQ(statSetDiff(list.statSet(), want), "") << c.name;
        EXPECT_EQ(statSetDiff(list.groupAt(0)->statSet, want), "") << c.name << " (group)";
    }
}

TEST_F(AbsRangeBillListTest, PeriodListsGatherBillsWithoutAccount)
{
    // Without an account the account id is -1.
    RangeBillListDay list(false);
    Bill noAccount = makeBill(1, Bill::Spend, 10, at(2024, 3, 5));
    Bill withAccount = makeBill(2, Bill::Spend, 20, at(2024, 3, 5));
    withAccount.assetid = 3;
    list.refresh(QList<Bill> { noAccount, withAccount });
    EXPECT_EQ(list.statSet().spendOut, 10.0);
    EXPECT_EQ(list.statSet().pureSpend, 30.0);
}

TEST_F(AbsRangeBillListTest, StatisticsCurrencyIsTheBaseCurrencyOfEachRebuild)
{
    Bill b = makeBill(1, Bill::Spend, 70, at(2024, 3, 5));
    b.extra = BillExtra();
    b.extra->curr = currencies("USD", 10, "CNY", 70, "CNY", 70);
    RangeBillListDay list(false);
    list.refresh(QList<Bill> { b });
    EXPECT_EQ(list.totalSpend(), 70.0);
    setBase(QStringLiteral("USD"));
    list.refresh(list.bills());
    EXPECT_EQ(list.totalSpend(), 10.0);
}

// A pack adds its records in the base currency, whatever the list's own.
TEST_F(AbsRangeBillListTest, PacksOfAnAccountListFollowTheBaseCurrency)
{
    Bill r = record(1, 7, 3, 70, at(2024, 3, 5));
    r.extra = BillExtra();
    r.extra->curr = currencies("USD", 10, "CNY", 70, "CNY", 70);
    RangeBillListMonth list(account(3, "USD"));
    list.refresh(QList<Bill> { r, record(2, 7, 3, 5, at(2024, 3, 4)) });
    ASSERT_EQ(rowsOf(list), "G P7*");
    EXPECT_EQ(list.items()[1].bill->money, 75.0);
    setBase(QStringLiteral("USD"));
    list.refresh(list.bills());
    EXPECT_EQ(list.items()[1].bill->money, 15.0);
}

TEST_F(AbsRangeBillListTest, CategoriesInBillOrder)
{
    const Category food = makeCategory(11, "Food"), rent = makeCategory(12, "Rent"),
                   pay = makeCategory(21, "Pay", 1);
    QList<Bill> bills = {
        withCategory(makeBill(1, Bill::Spend, 10, at(2024, 3, 5, 20)), food),
        withCategory(makeBill(2, Bill::Spend, 20, at(2024, 3, 5, 19)), rent),
        withCategory(makeBill(3, Bill::Spend, 5.5, at(2024, 3, 5, 18)), food),
        withCategory(makeBill(4, Bill::Income, 100, at(2024, 3, 5, 17)), pay),
        withCategory(makeBill(5, Bill::Baoxiao, 100, at(2024, 3, 5, 16)), food), // its shortfall counts
        withCategory(makeBill(6, Bill::InterestExpense, 3, at(2024, 3, 5, 15)), rent),
        makeBill(7, Bill::Spend, 50, at(2024, 3, 5, 14)), // no category record
    };
    attachReimbursements(bills[4], { 60 });
    RangeBillListDay list(false);
    list.refresh(bills);

    const auto &stats = list.categoryStats();
    ASSERT_EQ(stats.size(), 2);
    EXPECT_EQ(stats.entries().at(0).first, 0);
    const auto &spend = stats.entries().at(0).second;
    ASSERT_EQ(spend.size(), 2);
    EXPECT_EQ(spend.entries().at(0).first, 11);
    EXPECT_EQ(spend.entries().at(1).first, 12);
    EXPECT_EQ(spend.find(11)->statSet.pureSpend, 55.5); // 10 + 5.5 + the shortfall of 40
    EXPECT_EQ(spend.find(11)->statSet.spendCount, 3);
    EXPECT_EQ(spend.find(11)->title(), QStringLiteral("Food"));
    EXPECT_EQ(spend.find(12)->statSet.pureSpend, 23.0);
    EXPECT_EQ(stats.find(1)->find(21)->statSet.pureIncome, 100.0);
}

TEST_F(AbsRangeBillListTest, TagStatisticsWhenAsked)
{
    Tag trip;
    trip.id = "t1";
    trip.name = "Trip";
    Tag work;
    work.id = "t2";
    work.name = "Work";
    Bill a = makeBill(1, Bill::Spend, 10, at(2024, 3, 5, 10));
    a.tagList = QList<Tag> { trip, work };
    Bill b = makeBill(2, Bill::Spend, 5, at(2024, 3, 5, 9));
    b.tagList = QList<Tag> { trip };
    Bill hidden = makeBill(3, Bill::Spend, 99, at(2024, 3, 5, 8));
    hidden.tagList = QList<Tag> { trip };
    hidden.setFlag(BillExtra::FlagNotCount);
    const QList<Bill> bills = { a, b, hidden };

    RangeBillListDay without(false);
    without.refresh(bills);
    EXPECT_TRUE(without.tagStats().isEmpty());

    RangeBillListDay with(false, true);
    with.refresh(bills);
    const auto *spend = with.tagStats().find(Bill::Spend);
    ASSERT_NE(spend, nullptr);
    ASSERT_EQ(spend->size(), 2);
    EXPECT_EQ(spend->entries().at(0).first, QStringLiteral("t1"));
    EXPECT_EQ(spend->find("t1")->statSet.pureSpend, 15.0);
    EXPECT_EQ(spend->find("t1")->statSet.spendCount, 2);
    EXPECT_EQ(spend->find("t2")->statSet.pureSpend, 10.0);
    EXPECT_EQ(spend->find("t2")->title(), QStringLiteral("Work"));

    // Bills that come out of order are sorted with the figures of each.
    const QList<Bill> reversed = { hidden, b, a };
    RangeBillListDay given(false, true), taken(false, true);
    given.refresh(reversed);
    QList<Bill> owned = reversed;
    owned.detach(); // sorted in place
    taken.refresh(std::move(owned));
    for (const RangeBillListDay *list : { &given, &taken }) {
        const auto *sorted = list->tagStats().find(Bill::Spend);
        ASSERT_NE(sorted, nullptr);
        ASSERT_EQ(sorted->size(), 2);
        EXPECT_EQ(sorted->entries().at(0).first, QStringLiteral("t1"));
        EXPECT_EQ(sorted->find("t1")->statSet.pureSpend, 15.0);
        EXPECT_EQ(sorted->find("t2")->statSet.pureSpend, 10.0);
    }
}

// "id/money" of the list's bills in order.
std::string orderOf(const QList<Bill> &bills)
{
    std::string out;
    for (const Bill &b : bills)
        out += (out.empty() ? "" : " ") + std::to_string(b.id) + "/" + doubleToText(b.money).toStdString();
    return out;
}

TEST_F(AbsRangeBillListTest, EveryWayInSortsByTimeThenPackThenIdKeepingTies)
{
    const auto bill = [](qint64 id, qint64 packId, double money, qint64 time) {
        Bill b = makeBill(id, Bill::Spend, money, time);
        b.packId = packId;
        return b;
    };
    const qint64 early = at(2024, 3, 4, 9), mid = at(2024, 3, 5, 10), late = at(2024, 3, 5, 12);
    // Bills 7/2 and 7/3 share every key: they keep their input order.
    const QList<Bill> input = { bill(3, -1, 1, mid), bill(7, 2, 2, mid), bill(7, 2, 3, mid),
        bill(1, 2, 4, mid), bill(9, -1, 5, late), bill(2, 5, 6, mid), bill(4, -1, 7, early) };
    const std::string newest = "9/5.0 2/6.0 7/2.0 7/3.0 1/4.0 3/1.0 4/7.0";
    const std::string oldest = "4/7.0 3/1.0 1/4.0 7/2.0 7/3.0 2/6.0 9/5.0";

    struct Way {
        const char *name;
        std::function<void(RangeBillListDay &)> load;
        std::string want;
    };
    const Way ways[] = {
        { "copy", [&](RangeBillListDay &l) { l.refresh(input); }, newest },
        { "copy, oldest first", [&](RangeBillListDay &l) { l.refresh(input, false); }, oldest },
        { "taken over", [&](RangeBillListDay &l) { l.refresh(QList<Bill>(input)); }, newest },
        { "taken over, oldest first", [&](RangeBillListDay &l) { l.refresh(QList<Bill>(input), false); },
            oldest },
        { "appended", [&](RangeBillListDay &l) { l.append(input); }, newest },
        { "appended in two parts",
            [&](RangeBillListDay &l) {
                l.refresh(input.mid(4), false);
                l.append(input.mid(0, 4));
            },
            newest },
        { "own bills again, turned round",
            [&](RangeBillListDay &l) {
                l.refresh(input);
                l.refresh(l.bills(), false);
            },
            oldest },
        { "after a longer load",
            [&](RangeBillListDay &l) {
                QList<Bill> many;
                for (int i = 0; i < 300; ++i)
                    many << makeBill(100 + i, Bill::Income, 1, at(2024, 2, 1 + i % 28));
                l.refresh(many);
                l.refresh(input);
            },
            newest },
    };
    for (const Way &way : ways) {
        RangeBillListDay list(false);
        way.load(list);
        EXPECT_EQ(orderOf(list.bills()), way.want) << way.name;
        EXPECT_EQ(list.typeCounts(), (QMap<int, int> { { Bill::Spend, 7 } })) << way.name;
        EXPECT_EQ(list.totalSpend(), 28.0) << way.name;
    }

    // The caller's bills are neither reordered nor marked.
    RangeBillListDay list(false);
    list.refresh(input);
    EXPECT_EQ(orderOf(input), "3/1.0 7/2.0 7/3.0 1/4.0 9/5.0 2/6.0 4/7.0");
    for (const Bill &b : input)
        EXPECT_FALSE(b.isLastInGroup);
    EXPECT_EQ(rowsOf(list), "G B9 B2 B7 B7 B1 B3* G B4*");
}

// Figures that differ between two lists: the list's, every group's and
// every category's sets, and the rows.
std::string figuresDiff(const BillListCore &got, const BillListCore &want)
{
    std::string out;
    if (rowsOf(got) != rowsOf(want))
        out += "rows: got " + rowsOf(got) + ", want " + rowsOf(want) + "\n";
    out += statSetDiff(got.statSet(), want.statSet());
    for (size_t i = 0; i < got.items().size() && i < want.items().size(); ++i) {
        const BillListRow &a = got.items()[i], &b = want.items()[i];
        if (a.isGroup() && b.isGroup())
            out += statSetDiff(a.group->statSet, b.group->statSet);
        if (a.isPack() && b.isPack() && a.bill->money != b.bill->money)
            out += "pack " + std::to_string(a.bill->packId) + ": got " + std::to_string(a.bill->money)
                + ", want " + std::to_string(b.bill->money) + "\n";
    }
    const auto categories = [](const BillListCore &list) {
        std::string text;
        for (const auto &[type, inner] : list.categoryStats().entries())
            for (const auto &[id, stat] : inner.entries())
                text += std::to_string(type) + "/" + std::to_string(id) + "="
                    + std::to_string(stat.statSet.pureSpend) + "," + std::to_string(stat.statSet.pureIncome)
                    + " ";
        return text;
    };
    if (categories(got) != categories(want))
        out += "categories: got " + categories(got) + ", want " + categories(want) + "\n";
    if (got.typeCounts() != want.typeCounts())
        out += "type counts differ\n";
    return out;
}

struct EditCase {
    const char *name;
    qint64 id;
    std::function<void(Bill &)> edit;
};

// A bill changed in any field its figures are made from gives new figures
// on the next rebuild, however the change reaches the list.
TEST_F(AbsRangeBillListTest, EditedBillsGiveNewFiguresOnTheNextRebuild)
{
    const Category food = makeCategory(11, "Food"), rent = makeCategory(12, "Rent"),
                   pay = makeCategory(21, "Pay", 1);
    const qint64 day1 = at(2024, 3, 5, 9), day2 = at(2024, 3, 4, 9);
    const auto base = [&] {
        QList<Bill> bills = { withCategory(makeBill(1, Bill::Spend, 10, day1), food),
            withCategory(makeBill(2, Bill::Spend, 20, day1 - 60), rent),
            withCategory(makeBill(3, Bill::Income, 100, day2), pay),
            withCategory(withRefunds(makeBill(4, Bill::Spend, 30, day2 - 60), { 5 }), food),
            withCategory(withReimbursements(makeBill(5, Bill::Baoxiao, 50, day2 - 120), { 20 }), food),
            withFeeOrCoupon(makeBill(6, Bill::Transfer, 40, day2 - 180), 2),
            record(7, 3, 1, 8.25, day2 - 240), record(8, 3, 1, 4.5, day2 - 300) };
        Bill::sortByTime(bills);
        return bills;
    };
    const std::vector<EditCase> cases = {
        { "amount", 1, [](Bill &b) { b.money = 15; } },
        { "type", 1,
            [&](Bill &b) {
                b.type = Bill::Income;
                b.category = pay;
                b.cateid = pay.id;
            } },
        { "category", 1,
            [&](Bill &b) {
                b.category = rent;
                b.cateid = rent.id;
            } },
        { "time", 1, [&](Bill &b) { b.time = day2 + 60; } },
        { "currency", 1,
            [](Bill &b) {
                b.extra = BillExtra();
                b.extra->curr = currencies("USD", 10, "CNY", 70, "CNY", 70);
            } },
        { "currency of a transfer", 6,
            [](Bill &b) { b.extra->curr = currencies("CNY", 40, "USD", 6, "CNY", 40); } },
        { "refund added", 1, [](Bill &b) { attachRefunds(b, { 4 }); } },
        { "refund amount", 4,
            [](Bill &b) {
                b.extra->rfds->set(900, 12);
                b.refundBills->first().money = 12;
            } },
        { "refund beyond the amount", 4, [](Bill &b) { b.refundBills->first().money = 45; } },
        { "amount of a refunded bill", 4, [](Bill &b) { b.money = 35; } },
        { "refunded bill moved to another day", 4, [&](Bill &b) { b.time = day1 - 30; } },
        { "refund taken back", 4,
            [](Bill &b) {
                b.extra->rfds.reset();
                b.refundBills.reset();
            } },
        { "reimbursed amount", 5, [](Bill &b) { b.baoxiaoBills->first().money = 60; } },
        { "not counted", 1, [](Bill &b) { b.setFlag(BillExtra::FlagNotCount); } },
        { "fee", 6, [](Bill &b) { b.setFeeOrCoupon(-3); } },
        { "images", 2,
            [](Bill &b) {
                b.images = QStringList { "a", "b" };
            } },
        { "amount of a pack's record", 8, [](Bill &b) { b.money = 4.75; } },
        { "pack's record moved to another day", 7, [&](Bill &b) { b.time = day1 - 90; } },
        { "currency of a pack's record", 7,
            [](Bill &b) {
                b.extra = BillExtra();
                b.extra->curr = currencies("USD", 2, "CNY", 14.5, "CNY", 14.5);
            } },
    };
    for (const EditCase &c : cases) {
        // The caller's own list, changed in place and given again.
        QList<Bill> bills = base();
        RangeBillListDay list(false);
        list.refresh(bills);
        const auto it = std::find_if(bills.begin(), bills.end(), [&](const Bill &b) { return b.id == c.id; });
        ASSERT_NE(it, bills.end()) << c.name;
        c.edit(*it);
        const Bill edited = *it;
        list.refresh(bills);
        RangeBillListDay fresh(false);
        fresh.refresh(base());
        fresh.update(edited);
        RangeBillListDay rebuilt(false);
        rebuilt.refresh(QList<Bill>(bills.begin(), bills.end()));
        EXPECT_EQ(figuresDiff(list, rebuilt), "") << c.name << " (given again)";
        EXPECT_EQ(figuresDiff(fresh, rebuilt), "") << c.name << " (updated)";

        // The list's own bills rebuilt, as a fold toggle does.
        list.refresh(list.bills());
        EXPECT_EQ(figuresDiff(list, rebuilt), "") << c.name << " (own bills)";

        // Edited while the bills around it came and went, so it is met out
        // of the order of the walk before.
        QList<Bill> moved = base();
        RangeBillListDay reordered(false);
        reordered.refresh(moved);
        moved.removeAt(2); // bill 3, which no case edits
        moved.prepend(withCategory(makeBill(99, Bill::Spend, 1, day1 + 3600), food));
        for (Bill &b : moved)
            if (b.id == c.id)
                c.edit(b);
        reordered.refresh(moved);
        RangeBillListDay movedFresh(false);
        movedFresh.refresh(QList<Bill>(moved.begin(), moved.end()));
        EXPECT_EQ(figuresDiff(reordered, movedFresh), "") << c.name << " (out of order)";
    }
}

// A period read again from the file: the same values in boxes of their own.
// A list rebuilt over the new objects must give exactly what a list that
// only ever saw them gives, to the cent.
TEST_F(AbsRangeBillListTest, AListOverReloadedBillsEqualsOneBuiltFromThem)
{
    const qint64 day1 = at(2024, 3, 5, 9), day2 = at(2024, 3, 4, 9);
    // Each call reads the bills anew; as the bill table gives them, bills of
    // one category share its box and bills with equal extras share one.
    const auto read = [&] {
        const CowBox<Category> food(makeCategory(11, "Food")), pay(makeCategory(21, "Pay", 1));
        Bill noted = withFlag(makeBill(0, Bill::Spend, 0, 0), BillExtra::FlagNotCount);
        Bill feeOnly = withFeeOrCoupon(makeBill(0, Bill::Transfer, 0, 0), 1.5);
        const auto categorised = [](Bill b, const CowBox<Category> &c) {
            b.category = c;
            b.cateid = c->id;
            return b;
        };
        const auto sharing = [](Bill b, const Bill &source) {
            b.extra = source.extra;
            return b;
        };
        Bill converted = makeBill(9, Bill::Spend, 70.1, day2 - 400);
        converted.extra = BillExtra();
        converted.extra->curr = currencies("USD", 10.01, "CNY", 70.1, "CNY", 70.1);
        Bill pictured = makeBill(10, Bill::Income, 0.3, day2 - 500);
        pictured.images = QStringList { "a" };
        QList<Bill> bills = { categorised(makeBill(1, Bill::Spend, 10.1, day1), food),
            categorised(withRefunds(makeBill(2, Bill::Spend, 30.2, day1 - 60), { 5.05, 0.1 }), food),
            categorised(makeBill(3, Bill::Income, 100.07, day1 - 120), pay),
            categorised(withReimbursements(makeBill(4, Bill::Baoxiao, 50.3, day1 - 180), { 20.1 }), food),
            sharing(makeBill(5, Bill::Transfer, 40.01, day2), feeOnly),
            sharing(makeBill(6, Bill::Transfer, 0.2, day2 - 60), feeOnly),
            sharing(categorised(makeBill(7, Bill::Spend, 0.1, day2 - 120), food), noted),
            sharing(categorised(makeBill(8, Bill::Spend, 0.2, day2 - 180), food), noted), converted, pictured,
            record(11, 3, 1, 8.25, day2 - 600), record(12, 3, 1, 4.55, day2 - 660),
            record(13, 4, 1, 0.1, day2 - 720) };
        Bill::sortByTime(bills);
        return bills;
    };

    RangeBillListDay once(false);
    once.refresh(read());
    const QList<Bill> first = read();
    RangeBillListDay kept(false);
    kept.refresh(first);
    kept.refresh(read());
    EXPECT_EQ(figuresDiff(kept, once), "");
    kept.refresh(first);
    EXPECT_EQ(figuresDiff(kept, once), "") << "back to the first objects";
    // 10.1, 30.2 less 5.15 refunded, 70.1 converted, 50.3 less 20.1
    // reimbursed and two fees of 1.5; flagged bills left out.
    EXPECT_EQ(once.totalSpend(), 138.45);
    EXPECT_EQ(once.totalIncome(), 100.37);

    // Read again with a bill more at the top and one gone: the bills are met
    // out of the order of the walk before.
    QList<Bill> shifted = read();
    shifted.removeAt(3);
    shifted.prepend(makeBill(14, Bill::Spend, 0.7, day1 + 60));
    RangeBillListDay shiftedOnce(false);
    shiftedOnce.refresh(shifted);
    kept.refresh(QList<Bill>(shifted.begin(), shifted.end()));
    EXPECT_EQ(figuresDiff(kept, shiftedOnce), "");
}

// Bills that come in order are not copied: the list must still show what it
// was given when the caller changes or drops its list afterwards.
TEST_F(AbsRangeBillListTest, RowsOutliveChangesToTheCallersBills)
{
    RangeBillListDay list(false);
    auto bills = std::make_unique<QList<Bill>>(QList<Bill> { makeBill(3, Bill::Spend, 5, at(2024, 3, 5, 18)),
        record(2, 7, 1, 4, at(2024, 3, 5, 9)), makeBill(1, Bill::Income, 6, at(2024, 3, 4)) });
    list.refresh(*bills);
    (*bills)[0].money = 100;
    bills->removeLast();
    bills.reset();
    EXPECT_EQ(rowsOf(list), "G B3 P7* G B1*");
    EXPECT_EQ(list.items()[1].bill->money, 5.0);
    EXPECT_EQ(list.items()[4].bill->money, 6.0);
    EXPECT_EQ(list.totalSpend(), 5.0);
    EXPECT_EQ(list.totalIncome(), 6.0);
}

} // namespace
