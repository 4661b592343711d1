/*
 * Pins how a flat list of budgets becomes an ordered set with consistent limits. refresh() places
 * the whole-book budget first, each root before its children, and children without a root budget
 * last, then raises limits that are too low for what they cover. addFull() and addCategory()
 * change one budget and keep the same order and limits. The tests read the order through shape()
 * and single entries through at(), so an index always refers to the order after the latest change.
 */
#include "bean/budget/budget_set_v2.h"

#include "core/bean/budget/budget_fixture.h"

namespace {

class BudgetSetV2Test : public BudgetEnv {
protected:
    // The month matches the "2024,3" that the fixture's budgets carry.
    BudgetSetV2 set { DateFilter::create(2024, 3) };

    // "F" whole book, "R<id>" root budget, "C<id>" child budget, in order.
    QStringList shape() const
    {
        QStringList out;
        for (const UserBudget &b : set.budgets)
            out << (b.isFull() ? QStringLiteral("F")
                               : (b.isRootCategoryBudget() ? QStringLiteral("R") : QStringLiteral("C"))
                        + QString::number(b.cateid.value_or(-1)));
        return out;
    }
    const UserBudget &at(int i) const { return set.budgets.at(i); }
};

TEST_F(BudgetSetV2Test, OrderGroupsChildrenUnderTheirRootAndOrphansLast)
{
    // Roots 1 and 3 have budgets, so 11 and 12 move under root 1 in the order given. Categories 2
    // and 4 have none, so 21 and 41 go to the end and into noParentCateIds.
    set.refresh(QList<UserBudget> { cat(child(11, 1), 10), cat(child(21, 2), 10), cat(root(1), 100),
        full(500), cat(root(3), 50), cat(child(12, 1), 20), cat(child(41, 4), 5) });
    EXPECT_EQ(shape(), (QStringList { "F", "R1", "C11", "C12", "R3", "C21", "C41" }));
    EXPECT_TRUE(at(1).hasSub);
    EXPECT_FALSE(at(2).isLastSub);
    EXPECT_TRUE(at(3).isLastSub);
    EXPECT_FALSE(at(4).hasSub);
    EXPECT_EQ(set.rootCateIds, (QSet<qint64> { 1, 3 }));
    EXPECT_EQ(set.noParentCateIds, (QSet<qint64> { 21, 41 }));
    EXPECT_TRUE(set.isNoParentCategoryBudget(21));
    EXPECT_FALSE(set.isNoParentCategoryBudget(11));
}

TEST_F(BudgetSetV2Test, ChildAloneGetsAWholeBookBudgetRaisedToItsLimit)
{
    set.refresh(QList<UserBudget> { cat(child(11, 1), 120, 30) });
    EXPECT_EQ(shape(), (QStringList { "F", "C11" }));
    // No whole-book budget was given, so one is made for the current book and the set's month. Its
    // limit is the lone child's 120.
    const UserBudget *f = set.getFullBudget();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->bookid, 88);
    EXPECT_EQ(f->typeinfo, "2024,3");
    EXPECT_DOUBLE_EQ(f->money, 120);
    EXPECT_DOUBLE_EQ(f->totalCateLimit, 120);
    EXPECT_DOUBLE_EQ(f->totalCateUsed, 30);
    EXPECT_TRUE(set.isNoParentCategoryBudget(11));
}

TEST_F(BudgetSetV2Test, RootLimitCoversItsChildrenWhichAreNotCountedTwice)
{
    // The children need 300 + 400 = 700, so the root rises from 500 to 700 and the whole book from
    // 0 to 700. Adding root and children would give 1400. Usage follows the same rule: the root's
    // 40 stands for the group, not 40 + 10 + 20.
    set.refresh(QList<UserBudget> {
        full(0), cat(root(1), 500, 40), cat(child(11, 1), 300, 10), cat(child(12, 1), 400, 20) });
    EXPECT_DOUBLE_EQ(at(1).money, 700);
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 700);
    EXPECT_DOUBLE_EQ(set.getTotalCateLimit(), 700);
    EXPECT_DOUBLE_EQ(set.getFullBudget()->totalCateUsed, 40);

    // A root above its children keeps its own limit; a bigger whole book stays.
    set.refresh(QList<UserBudget> { full(2000), cat(root(1), 900), cat(child(11, 1), 300) });
    EXPECT_DOUBLE_EQ(at(1).money, 900);
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 2000);
}

TEST_F(BudgetSetV2Test, DroppedBudgets)
{
    UserBudget noCategory = cat(root(5), 10);
    noCategory.category.reset();
    Category odd = child(6, -1); // level 2 without a parent: neither root nor child
    UserBudget otherFlag = cat(root(7), 10);
    otherFlag.flag = 3;
    set.refresh(
        QList<UserBudget> { full(100), full(900), noCategory, cat(odd, 10), otherFlag, cat(root(1), 20) });
    EXPECT_EQ(shape(), (QStringList { "F", "R1" }));
    // Of two whole-book budgets the first is kept, so the 900 is dropped.
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 100);

    // A missing list clears what the earlier refresh left, and no whole-book budget is made for
    // it.
    set.refresh(std::nullopt);
    EXPECT_TRUE(set.budgets.isEmpty());
    EXPECT_FALSE(set.getFullBudget());
    EXPECT_DOUBLE_EQ(set.getTotalCateLimit(), 0);
}

TEST_F(BudgetSetV2Test, LaterRootBudgetOfTheSameCategoryKeepsTheFirstPlace)
{
    // The later entry replaces the amount, 30 instead of 10, but root 1 stays ahead of root 2.
    set.refresh(QList<UserBudget> { cat(root(1), 10), cat(root(2), 20), cat(root(1), 30) });
    EXPECT_EQ(shape(), (QStringList { "F", "R1", "R2" }));
    EXPECT_DOUBLE_EQ(at(1).money, 30);
}

TEST_F(BudgetSetV2Test, CategorySumsRoundAfterEveryAddition)
{
    // The whole-book budget is left out, and so is child 11, because root 1 is in the list.
    // Children 31 and 32 have no root there and count themselves; added together before rounding,
    // their 0.008 would lift the limit to 0.31.
    const auto pair = BudgetSetV2::getLimitAndUsedOfCategory(
        QList<UserBudget> { full(1), cat(root(1), 0.1, 0.125), cat(root(2), 0.2, 0.125),
            cat(child(31, 3), 0.004, 0.004), cat(child(32, 3), 0.004, 0.004), cat(child(11, 1), 99, 99) });
    // 0.1 + 0.2 gives exactly 0.3; 0.125 rounds to 0.13 before the next
    // 0.125 comes in (0.26, not 0.25); each child's 0.004 is cut away on its own.
    EXPECT_EQ(pair.first, 0.3);
    EXPECT_EQ(pair.second, 0.26);
}

TEST_F(BudgetSetV2Test, AddFullNeverGoesBelowTheCategoryLimits)
{
    set.refresh(QList<UserBudget> { cat(root(1), 150), cat(root(2), 100) });
    // The second argument is the amount asked for, not the money in the budget passed. The
    // categories need 150 + 100, so 100 becomes 250, while 400 is high enough to stand.
    EXPECT_TRUE(set.addFull(full(0), 100));
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 250);
    EXPECT_TRUE(set.addFull(full(0), 400));
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 400);
    // The existing whole-book budget was changed in place: one of it and two roots make three.
    EXPECT_EQ(set.budgets.size(), 3);
    EXPECT_FALSE(set.addFull(cat(root(3), 10), 100));

    BudgetSetV2 empty(DateFilter::create(2024, 3));
    // With no whole-book budget to change, the one passed is added with its own id, and its money
    // is set to the requested 60.
    UserBudget given = full(0);
    given.budgetId = 77;
    EXPECT_TRUE(empty.addFull(given, 60));
    ASSERT_EQ(empty.budgets.size(), 1);
    EXPECT_EQ(empty.budgets[0].budgetId, 77);
    EXPECT_DOUBLE_EQ(empty.budgets[0].money, 60);
}

TEST_F(BudgetSetV2Test, AddCategoryAddsChangesAndRemoves)
{
    set.refresh(QList<UserBudget> { full(100), cat(root(1), 50) });

    // The amount comes from the second argument here too. The new child's 80 is more than the
    // root's 50, so the root is raised to 80; the whole book's 100 already covers it.
    EXPECT_TRUE(set.addCategory(cat(child(11, 1), 0, 7), 80)); // new child
    EXPECT_EQ(shape(), (QStringList { "F", "R1", "C11" }));
    EXPECT_DOUBLE_EQ(at(1).money, 80);
    EXPECT_DOUBLE_EQ(at(2).money, 80);

    // Changing a budget takes over the used amount as well as the limit, and the whole book
    // follows from 100 to 200.
    EXPECT_TRUE(set.addCategory(cat(root(1), 0, 9), 200)); // change
    EXPECT_DOUBLE_EQ(at(1).money, 200);
    EXPECT_DOUBLE_EQ(at(1).used, 9);
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 200);

    // An amount of 0 means removal, and removing what is not there still returns true. False is
    // kept for budgets that cannot be placed, such as one without a category or a whole-book
    // budget.
    EXPECT_TRUE(set.addCategory(cat(root(2), 0), 0)); // none there: nothing added
    EXPECT_EQ(shape(), (QStringList { "F", "R1", "C11" }));

    EXPECT_TRUE(set.addCategory(cat(root(1), 0), 0)); // removal
    EXPECT_EQ(shape(), (QStringList { "F", "C11" }));
    EXPECT_TRUE(set.isNoParentCategoryBudget(11));
    EXPECT_DOUBLE_EQ(set.getFullBudget()->money, 200); // the whole book does not shrink

    UserBudget noCategory = cat(root(3), 5);
    noCategory.category.reset();
    EXPECT_FALSE(set.addCategory(noCategory, 10));
    EXPECT_FALSE(set.addCategory(full(1), 10));
}

TEST_F(BudgetSetV2Test, DisplayFlagsFollowTheCurrentOrder)
{
    set.refresh(QList<UserBudget> { full(0), cat(root(1), 50), cat(child(11, 1), 10) });
    // The flags must be set at first, or finding them false after the removals would prove
    // nothing.
    ASSERT_TRUE(at(1).hasSub);
    ASSERT_TRUE(at(2).isLastSub);

    set.addCategory(cat(child(11, 1), 0), 0); // the only child goes
    EXPECT_EQ(shape(), (QStringList { "F", "R1" }));
    EXPECT_FALSE(at(1).hasSub);

    // A fresh start brings back the child just removed, so that this time the root can be taken
    // away from above it.
    set.refresh(QList<UserBudget> { full(0), cat(root(1), 50), cat(child(11, 1), 10) });
    set.addCategory(cat(root(1), 0), 0); // the root goes: the child is an orphan, not a last child
    EXPECT_EQ(shape(), (QStringList { "F", "C11" }));
    EXPECT_FALSE(at(1).isLastSub);
}

} // namespace
