#include "budget_db_fixture.h"
#include "core/budget/home_budget_loader.h"

namespace {

struct Expect {
    std::optional<qint64> cate; // none: the whole-book budget
    double limit;
    double used;
    int count;
};

struct UseCase {
    const char *name;
    bool year;
    std::vector<std::tuple<int, std::optional<qint64>, double>> budgets; // flag, category, limit
    std::vector<Expect> expected; // in display order
    double notInBudget;
};

class BudgetUseTest : public BudgetDbFixture {
protected:
    void SetUp() override
    {
        BudgetDbFixture::SetUp();
        setNow(2024, 3, 20);
        category(100, "Food", 0);
        category(101, "Lunch", 0, 100, 2);
        category(102, "Dinner", 0, 100, 2);
        category(200, "Travel", 0);
        category(300, "Salary", 1);

        std::vector<Bill> bills;
        bills.push_back(bill(1, Bill::Spend, 30, at(2024, 3, 3), 101));
        bills.push_back(bill(2, Bill::Spend, 20, at(2024, 3, 4), 100));
        // 100 spent on travel, 40 of it refunded.
        Bill refunded = bill(3, Bill::Spend, 100, at(2024, 3, 5), 200);
        refunded.extra = BillExtra();
        refunded.extra->rfds = IdAmounts();
        refunded.extra->rfds->set(31, 40);
        bills.push_back(refunded);
        bills.push_back(bill(31, Bill::Refund, 40, at(2024, 3, 6)));
        bills.push_back(bill(4, Bill::Income, 1000, at(2024, 3, 7), 300));
        // Kept out of budgets.
        Bill kept = bill(5, Bill::Spend, 50, at(2024, 3, 8), 102);
        kept.setFlag(BillExtra::FlagNotBudget);
        bills.push_back(kept);
        // Another month of the year.
        bills.push_back(bill(6, Bill::Spend, 70, at(2024, 2, 10), 200));
        save(std::move(bills));
    }
};

TEST_F(BudgetUseTest, UsedAmountsOfWholeBookAndCategoryBudgets)
{
    const std::vector<UseCase> cases = {
        { "whole book and roots", false, { { 1, std::nullopt, 500 }, { 2, 100, 200 }, { 2, 200, 100 } },
            // Travel counts what is left after its refund; the flagged dinner counts in no budget.
            { { std::nullopt, 500, 110, 3 }, { 100, 200, 50, 3 }, { 200, 100, 60, 1 } }, 50 },
        { "whole book alone, overspent", false, { { 1, std::nullopt, 80 } }, { { std::nullopt, 80, 110, 3 } },
            50 },
        // The child's limit lifts its parent's, and the parent's the book's.
        { "child over its parent", false, { { 1, std::nullopt, 50 }, { 2, 100, 40 }, { 2, 101, 100 } },
            { { std::nullopt, 100, 110, 3 }, { 100, 100, 50, 3 }, { 101, 100, 30, 1 } }, 50 },
        // A child without its parent's budget stands on its own; an empty book budget
        // holding the category limit appears.
        { "child alone", false, { { 2, 101, 20 } }, { { std::nullopt, 20, 0, 0 }, { 101, 20, 30, 1 } }, 0 },
        { "year", true, { { 1, std::nullopt, 1000 }, { 2, 200, 100 } },
            { { std::nullopt, 1000, 180, 4 }, { 200, 100, 130, 2 } }, 50 },
    };
    qint64 nextId = 1;
    for (const UseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const DateFilter filter = c.year ? DateFilter::newYearFilter(2024) : DateFilter::create(2024, 3);
        std::vector<UserBudget> list;
        for (const auto &[flag, cate, limit] : c.budgets)
            list.push_back(budgetOf(nextId++, flag, cate, limit, filter));
        store(filter, list);

        const BudgetSetV2 set = awaitTask(HomeBudgetLoader().loadFromDB(filter));
        ASSERT_EQ(set.budgets.size(), qsizetype(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const UserBudget &b = set.budgets[qsizetype(i)];
            const Expect &e = c.expected[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(b.isFull(), !e.cate);
            if (e.cate) {
                EXPECT_EQ(b.cateid, e.cate);
            }
            EXPECT_DOUBLE_EQ(b.money, e.limit);
            EXPECT_DOUBLE_EQ(b.used, e.used);
            EXPECT_EQ(b.count, e.count);
        }
        EXPECT_DOUBLE_EQ(set.getFullBudget()->notBudgetMoney, c.notInBudget);
    }
}

TEST_F(BudgetUseTest, NewCategoryBudgetTakesTheCategorysSpending)
{
    const DateFilter march = DateFilter::create(2024, 3);
    UserBudget food = budgetOf(1, 2, 100, 10, march);
    food = awaitTask(UserBudgetDao().loadCateBudgetStat(uid, march, food));
    // Its own bill and both children's, the flagged one counting nothing.
    EXPECT_DOUBLE_EQ(food.used, 50);
    EXPECT_EQ(food.count, 3);
}

} // namespace
