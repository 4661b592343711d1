/*
 * Checks how budgets are measured against bills, and how the budgets of a book and period are
 * stored and listed. The usage tests work on values in memory: applyUsage gets the budgets, the
 * bills and two functions, one giving each bill's amounts and one looking up a category. The DAO
 * tests go through a test database and compare budget ids, which shows what a save replaced, what
 * it dropped and what a period query finds.
 */
#include "dao_test_support.h"
#include "database/category_dao.h"
#include "database/user_budget_dao.h"

namespace {

// The defaults describe a month budget of u1 for March 2024 in book 5, so a test names just what
// differs. The tests pair flag 1 with no category for a whole book and flag 2 with a category; a
// year budget takes "2024" and type 2.
UserBudget budget(qint64 id, int flag, std::optional<qint64> cate, double money,
    std::optional<qint64> created = 0, qint64 book = 5, const char *typeinfo = "2024,3", int type = 1)
{
    UserBudget b(book, flag, type, QString::fromLatin1(typeinfo), QStringLiteral("u1"), money);
    b.budgetId = id;
    b.cateid = cate;
    b.createtimeInSec = created;
    return b;
}

// The level follows from the parent: category(10) is a root of level 1, category(11, 10) a child
// of level 2.
Category category(qint64 id, qint64 parent = -1)
{
    Category c;
    c.id = id;
    c.name = QStringLiteral("c%1").arg(id);
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    c.bookId = 5;
    return c;
}

Bill bill(int type, std::optional<Category> cat)
{
    Bill b;
    b.type = type;
    b.category = cat;
    b.cateid = cat ? cat->id : std::nullopt;
    return b;
}

TEST(UserBudgetUsage, SpendingPerCategoryAndBook)
{
    const Category root = category(10);
    const Category child = category(11, 10);
    std::vector<Bill> bills = { bill(0, child), bill(0, root), bill(2, std::nullopt), bill(1, root) };
    bills[3].money = 500; // an income uses nothing
    // Per bill: spend or fee, as the statistics item gives them.
    const std::vector<BudgetBillStat> stats
        = { { 30, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 0, 0, 0 } };
    // Finds the amounts by the bill's address, so it works only while applyUsage passes on the
    // elements of this very vector. A copy of a bill would get the empty stat and count as
    // nothing.
    auto statOf = [&](const Bill &b) {
        for (size_t i = 0; i < bills.size(); ++i)
            if (&bills[i] == &b)
                return stats[i];
        return BudgetBillStat();
    };
    // Finds no category, so a budget has to bring its own. The orphan has none set and cannot be
    // resolved, which is why four budgets go in and three come out.
    auto noCategory = [](qint64) { return std::optional<Category>(); };

    UserBudget whole = budget(1, 1, std::nullopt, 1000);
    UserBudget ofRoot = budget(2, 2, 10, 100);
    ofRoot.category = root;
    UserBudget ofChild = budget(3, 2, 11, 50);
    ofChild.category = child;
    UserBudget orphan = budget(4, 2, 99, 10); // its category is gone
    const auto result
        = UserBudgetDao::applyUsage({ whole, ofRoot, ofChild, orphan }, bills, statOf, noCategory);

    ASSERT_EQ(result.size(), 3u);
    EXPECT_DOUBLE_EQ(result[0].used, 32); // 30 spent, 2 of fee
    EXPECT_EQ(result[0].count, 2); // a zero expense raises no book count
    // The root's budget takes in its sub-category: 30 from the child's bill and 0 from the root's
    // own.
    EXPECT_DOUBLE_EQ(result[1].used, 30);
    EXPECT_EQ(result[1].count, 2); // the child's bill and the zero expense
    EXPECT_DOUBLE_EQ(result[2].used, 30);
    EXPECT_EQ(result[2].count, 1);
    // The child's 50 is not added, since it already lies within the root's 100; 150 would count it
    // twice.
    EXPECT_DOUBLE_EQ(result[0].totalCateLimit, 100); // the child's root has its own budget
}

TEST(UserBudgetUsage, NotInBudgetAmountsGoApart)
{
    Bill flagged = bill(0, category(10));
    flagged.extra = BillExtra();
    // Flag 2 keeps the bill out of the budget, so its amounts go to notBudgetMoney and used stays
    // 0.
    flagged.extra->flag = 2;
    const auto result = UserBudgetDao::applyUsage(
        { budget(1, 1, std::nullopt, 1000) }, { flagged },
        [](const Bill &) {
            return BudgetBillStat { 0, 0, -12.5, 0.25 };
        },
        [](qint64) { return std::nullopt; });
    ASSERT_EQ(result.size(), 1u);
    // The sign of the expense is dropped before the fee is added: 12.5 + 0.25 = 12.75.
    EXPECT_DOUBLE_EQ(result[0].notBudgetMoney, 12.75);
    EXPECT_DOUBLE_EQ(result[0].used, 0);
}

class UserBudgetDaoTest : public DbTestEnv {
protected:
    UserBudgetDao dao;
    // Sorted by budgetid, so the expected lists do not depend on the order in which rows were
    // written.
    std::vector<qint64> storedIds()
    {
        std::vector<qint64> ids;
        for (const UserBudget &b : awaitTask(dao.listAll(
                 std::nullopt, {}, { .orderCols = std::vector<OrderByCol> { { "budgetid", true } } })))
            ids.push_back(*b.budgetId);
        return ids;
    }
};

TEST_F(UserBudgetDaoTest, SaveKeepsTheLatestPerKeyAndReplacesThePeriod)
{
    awaitTask(dao.saveAll({ budget(1, 1, std::nullopt, 10), budget(2, 1, std::nullopt, 10, 0, 5, "2024,4"),
        budget(3, 1, std::nullopt, 10, 0, 6) }));
    UserBudget later = budget(12, 2, 10, 20, 200);
    later.category = category(10);
    const auto march = DateFilter::create(2024, 3);
    // Budgets 11, 12 and 13 share book, period and category 10. 12 beats 11 with the later time,
    // 200 against 100, and on the tie with 13 the earlier one in the list stays. 14 has no time
    // but no rival either, so it is kept. 15 has flag 7 and is not stored.
    EXPECT_TRUE(awaitTask(dao.saveBudgetList(5, march,
        { budget(11, 2, 10, 10, 100), later, budget(13, 2, 10, 30, 200),
            budget(14, 1, std::nullopt, 99, std::nullopt), budget(15, 7, 10, 1) })));
    // March of book 5 replaced; April and book 6 untouched.
    EXPECT_EQ(storedIds(), (std::vector<qint64> { 2, 3, 12, 14 }));
    // The category attached to budget 12 was stored along with it.
    EXPECT_TRUE(awaitTask(CategoryDao().findById(10)));
}

TEST_F(UserBudgetDaoTest, FailedSaveIsReportedAndChangesNothing)
{
    awaitTask(dao.saveAll({ budget(1, 1, std::nullopt, 10) }));
    UserBudget broken = budget(21, 2, 10, 10);
    broken.userid.reset(); // the column is NOT NULL
    EXPECT_FALSE(awaitTask(
        dao.saveBudgetList(5, DateFilter::create(2024, 3), { budget(20, 1, std::nullopt, 5), broken })));
    // Budget 20 was valid, yet it is not stored, and the old budget 1 is still there: clearing the
    // period and writing the new rows succeed or fail as one.
    EXPECT_EQ(storedIds(), (std::vector<qint64> { 1 }));
}

TEST_F(UserBudgetDaoTest, ListByPeriodFindsOnlyThatPeriodsBudgets)
{
    UserBudget withCategory = budget(2, 2, 10, 100);
    awaitTask(dao.saveAll({ budget(1, 1, std::nullopt, 10), withCategory, budget(3, 2, 99, 10),
        budget(4, 2, std::nullopt, 10, 0, 5, "2024", 2) }));
    awaitTask(CategoryDao().saveAll({ category(10) }));
    UserBudgetDao::setSources({});
    Book book(5, QStringLiteral("u1"));
    auto ids = [](const std::vector<UserBudget> &list) {
        std::vector<qint64> out;
        for (const auto &b : list)
            out.push_back(*b.budgetId);
        return out;
    };
    // Budget 3 is for March too, but its category 99 is not stored, so it is left out.
    EXPECT_EQ(ids(awaitTask(dao.listByDateFilter(QStringLiteral("u1"), book, DateFilter::create(2024, 3)))),
        (std::vector<qint64> { 1, 2 }));
    // The year query does not pick up the month budgets, and budget 4, a category budget without a
    // category, is left out as well.
    EXPECT_EQ(ids(awaitTask(dao.listByDateFilter(QStringLiteral("u1"), book, DateFilter::create(2024)))),
        (std::vector<qint64> {}));
}

} // namespace
