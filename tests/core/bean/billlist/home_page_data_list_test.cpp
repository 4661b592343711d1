#include "bean/billlist/home_page_data_list.h"

#include "bill_list_env.h"

namespace {

class HomePageDataListTest : public BillListEnv { };

// The period filter as far as the home list reads it.
struct Period {
    int year = -1;
    int month = -1;
};
using HomeList = HomePageDataListOf<Period>;

TEST_F(HomePageDataListTest, DayTitlesCarryTheYearOnlyForPeriodsWithoutOne)
{
    const QList<Bill> bills = { makeBill(1, Bill::Spend, 5, at(2024, 3, 5)) };
    HomeList march(Period { 2024, 3 }, bills);
    EXPECT_EQ(march.item(0)->group->getTitle(), QStringLiteral("03.05 周二"));
    HomeList year(Period { 2024, -1 }, bills);
    EXPECT_EQ(year.item(0)->group->getTitle(), QStringLiteral("03.05 周二"));
    HomeList all(Period {}, bills);
    EXPECT_EQ(all.item(0)->group->getTitle(), QStringLiteral("2024.03.05 周二"));

    // Refreshing with another period keeps the day list as made.
    march.refresh(bills, Period {});
    EXPECT_EQ(march.dateFilter.year, -1);
    EXPECT_EQ(march.item(0)->group->getTitle(), QStringLiteral("03.05 周二"));
}

TEST_F(HomePageDataListTest, TotalsAndEdits)
{
    HomeList home(Period { 2024, 3 });
    EXPECT_TRUE(home.isEmpty());
    EXPECT_EQ(home.size(), 0);

    home.refresh(QList<Bill> { makeBill(1, Bill::Spend, 5.25, at(2024, 3, 5)),
                     makeBill(2, Bill::Income, 100, at(2024, 3, 4)) },
        Period { 2024, 3 });
    EXPECT_EQ(home.size(), 4);
    EXPECT_EQ(home.totalSpend(), 5.25);
    EXPECT_EQ(home.totalIncome(), 100.0);
    EXPECT_EQ(home.getYuE(), 94.75);

    EXPECT_TRUE(home.append(makeBill(3, Bill::Spend, 1, at(2024, 3, 5, 18))));
    EXPECT_EQ(home.size(), 5);
    EXPECT_EQ(home.item(1)->bill->id, 3); // in its day's group, newest first
    EXPECT_FALSE(home.update(std::nullopt));
    EXPECT_TRUE(home.update(makeBill(3, Bill::Spend, 2, at(2024, 3, 5, 18))));
    EXPECT_EQ(home.totalSpend(), 7.25);
    EXPECT_TRUE(home.remove(makeBill(2, Bill::Income, 0, 0)));
    EXPECT_EQ(home.size(), 3);
    EXPECT_FALSE(home.remove(makeBill(2, Bill::Income, 0, 0)));

    // Without a day list every answer is the empty one.
    home.dayList.reset();
    EXPECT_TRUE(home.isEmpty());
    EXPECT_FALSE(home.size().has_value());
    EXPECT_FALSE(home.item(0).has_value());
    EXPECT_EQ(home.totalSpend(), 0.0);
    EXPECT_TRUE(home.append(makeBill(4, Bill::Spend, 1, at(2024, 3, 5))));
    EXPECT_FALSE(home.remove(makeBill(3, Bill::Spend, 1, 0)));
}

} // namespace
