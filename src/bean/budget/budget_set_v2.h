#pragma once

#include "bean/budget/user_budget.h"
#include "bean/filter/date_filter.h"

#include <QList>
#include <QSet>
#include <optional>

// A root category budget and the budgets of its child categories.
class BudgetGroup {
public:
    UserBudget head;
    std::optional<QList<UserBudget>> subs; // none until the first child joins

    void add(const UserBudget &sub);
};

// The budgets of one book and period in display order: the whole-book
// budget, then each root category budget followed by its children, then
// children whose root category has no budget. The whole-book limit is kept at
// least the sum of the category limits.
class BudgetSetV2 {
public:
    DateFilter filter;
    QList<UserBudget> budgets;
    QSet<qint64> rootCateIds;
    QSet<qint64> noParentCateIds; // children whose root has no budget

    explicit BudgetSetV2(DateFilter filter);

    // Replaces the budgets (none: empty) and puts them in order.
    BudgetSetV2 &refresh(const std::optional<QList<UserBudget>> &list);

    // The first whole-book budget, or null.
    const UserBudget *getFullBudget() const;
    double getTotalCateLimit() const;

    // Sets the whole-book limit (never below the category limits); false for
    // a budget that is not a whole-book one.
    bool addFull(const UserBudget &budget, double amount);
    // Adds, changes (amount above 0) or removes (0 or less) the budget of the
    // budget's category, then reorders; false for a budget that is not a
    // category budget with a category.
    bool addCategory(UserBudget budget, double amount);

    bool isNoParentCategoryBudget(qint64 cateId) const { return noParentCateIds.contains(cateId); }

    // Summed limits and used amounts of the category budgets, 2 decimals after
    // every addition; a child counts only when its root has no budget.
    static Pair<double, double> getLimitAndUsedOfCategory(const QList<UserBudget> &list);

private:
    UserBudget *fullBudget();
    void order();
};
