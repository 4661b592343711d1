#include "bean/billlist/range_bill_list_day.h"
#include "bean/billlist/range_bill_list_debt.h"
#include "bean/billlist/range_bill_list_month.h"
#include "bean/billlist/range_bill_list_single_group.h"

#include "bill_list_env.h"

namespace {

class RangeBillListVariantsTest : public BillListEnv { };

// Sizes of the groups in row order.
template<typename List> std::vector<int> groupSizes(const List &list)
{
    std::vector<int> out;
    for (const BillListRow &row : list.items()) {
        if (row.isGroup())
            out.push_back(0);
        else
            ++out.back();
    }
    return out;
}

QList<Bill> billsAt(const QList<qint64> &times)
{
    QList<Bill> out;
    qint64 id = 1;
    for (qint64 t : times)
        out << makeBill(id++, Bill::Spend, 1, t);
    return out;
}

TEST_F(RangeBillListVariantsTest, DaysAcrossSummerTimeChangesAndYearEnds)
{
    // Berlin: 31 March 2024 has 23 hours, 27 October 25.
    RangeBillListDay list(true);
    list.refresh(billsAt({ at(2024, 3, 31, 0, 30), at(2024, 3, 31, 23, 59, 59), at(2024, 4, 1, 0, 0, 0),
        at(2024, 10, 27, 0, 0, 0), at(2024, 10, 27, 23, 30), at(2023, 12, 31, 23, 59, 59),
        at(2024, 1, 1, 0, 0, 0) }));
    EXPECT_EQ(groupSizes(list), (std::vector<int> { 2, 1, 2, 1, 1 }));
    EXPECT_EQ(list.getGroupIndex(at(2024, 3, 31, 12)), 5);
    EXPECT_EQ(list.groupAt(5)->getTitle(), QStringLiteral("2024.03.31 周日"));
}

TEST_F(RangeBillListVariantsTest, DaysInAZoneWhoseSummerSpansTheNewYear)
{
    ScopedTimeZone auckland(kAucklandTz);
    RangeBillListDay list(false);
    list.refresh(billsAt({ localSeconds(2023, 12, 31, 23, 59, 59), localSeconds(2024, 1, 1, 0, 0, 0),
        localSeconds(2024, 4, 7, 2, 30), localSeconds(2024, 4, 7, 23, 0) }));
    EXPECT_EQ(groupSizes(list), (std::vector<int> { 2, 1, 1 }));
}

TEST_F(RangeBillListVariantsTest, ARebuildAfterTheZoneChangedCutsItsDays)
{
    // One Berlin day; in Auckland, 12 hours ahead, the evening bill is on the next day.
    RangeBillListDay list(false);
    list.refresh(billsAt({ at(2024, 3, 5, 9), at(2024, 3, 5, 15) }));
    EXPECT_EQ(groupSizes(list), (std::vector<int> { 2 }));
    ScopedTimeZone auckland(kAucklandTz);
    list.refresh(list.bills());
    EXPECT_EQ(groupSizes(list), (std::vector<int> { 1, 1 }));
}

TEST_F(RangeBillListVariantsTest, MonthsAcrossTheYearEnd)
{
    RangeBillListMonth list(std::nullopt);
    list.refresh(billsAt({ at(2023, 12, 1, 0, 0, 0), at(2023, 12, 31, 23, 59, 59), at(2024, 1, 1, 0, 0, 0),
        at(2024, 12, 31, 23), at(2025, 1, 31, 23) }));
    EXPECT_EQ(groupSizes(list), (std::vector<int> { 1, 1, 1, 2 }));
    EXPECT_EQ(list.groupAt(0)->getTitle(), QStringLiteral("1/2025"));
    EXPECT_FALSE(list.currency.has_value());
}

TEST_F(RangeBillListVariantsTest, FirstBillAtTheEpochStartsAGroup)
{
    ScopedTimeZone utc("UTC0");
    RangeBillListDay days(false);
    days.refresh(billsAt({ 0, 60 }), false);
    EXPECT_EQ(groupSizes(days), (std::vector<int> { 2 }));
    RangeBillListMonth months(std::nullopt);
    months.refresh(billsAt({ 0 }));
    EXPECT_EQ(groupSizes(months), (std::vector<int> { 1 }));
}

TEST_F(RangeBillListVariantsTest, AccountListsTakeTheAccountCurrency)
{
    Asset usd;
    usd.assetId = 3;
    usd.currency = "USD";
    Asset plain;
    plain.assetId = 4;
    EXPECT_EQ(RangeBillListMonth(usd).currency, QStringLiteral("USD"));
    EXPECT_EQ(RangeBillListMonth(plain).currency, QStringLiteral("CNY"));
    EXPECT_EQ(RangeBillListDebt(usd).currency, QStringLiteral("USD"));
    EXPECT_EQ(RangeBillListSingleGroup(plain).currency, QStringLiteral("CNY"));
    EXPECT_FALSE(RangeBillListSingleGroup().currency.has_value());
    EXPECT_FALSE(RangeBillListDay(false).currency.has_value());

    RangeBillListMonth list(usd);
    list.refresh(billsAt({ at(2024, 3, 5) }));
    EXPECT_EQ(list.groupAt(0)->currency, QStringLiteral("USD"));
}

TEST_F(RangeBillListVariantsTest, DebtAndSingleGroupListsHoldEveryBillInOneGroup)
{
    Asset debt;
    debt.assetId = 9;
    debt.type = Asset::typeDebtLoan;
    const QList<Bill> bills = billsAt({ at(2022, 1, 1), at(2023, 6, 1), at(2024, 3, 5) });

    RangeBillListDebt debts(debt);
    debts.setCollapseParam();
    debts.refresh(bills);
    EXPECT_EQ(groupSizes(debts), (std::vector<int> { 3 }));
    EXPECT_EQ(debts.collapseStates().size(), 1);
    debts.refresh(bills);
    EXPECT_EQ(groupSizes(debts), (std::vector<int> { 3 }));

    RangeBillListSingleGroup single;
    single.refresh(bills);
    single.refresh(bills); // the one group is made again on every rebuild
    EXPECT_EQ(groupSizes(single), (std::vector<int> { 3 }));
    EXPECT_TRUE(single.firstGroupBuilt);
    EXPECT_EQ(single.groupAt(0)->statSet.totalSpend(), 3.0);
    single.reset();
    EXPECT_FALSE(single.firstGroupBuilt);
    EXPECT_TRUE(single.items().empty());
    EXPECT_EQ(single.bills().size(), 3); // reset keeps the bills
}

TEST_F(RangeBillListVariantsTest, AZoneChangeBetweenRebuildsRegroupsTheDays)
{
    // 23:30 and 22:30 in Berlin on 5 March; 11:30 and 10:30 on 6 March in
    // Auckland. 00:30 Berlin on 6 March is 12:30 there.
    const QList<Bill> bills
        = billsAt({ at(2024, 3, 6, 0, 30), at(2024, 3, 5, 23, 30), at(2024, 3, 5, 22, 30) });
    RangeBillListDay days(false);
    days.refresh(bills);
    EXPECT_EQ(groupSizes(days), (std::vector<int> { 1, 2 }));
    // Oldest first, the walk starts on the day the last one ended with.
    ScopedTimeZone auckland(kAucklandTz);
    days.refresh(bills, false);
    EXPECT_EQ(groupSizes(days), (std::vector<int> { 3 }));
    EXPECT_EQ(days.getGroupIndex(bills.at(2).time), 0);
}

} // namespace
