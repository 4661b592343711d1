/*
 * Builds categories and budgets that agree on book, period and user, so that tests need to give
 * only ids and amounts.
 */
#pragma once

#include "bean/budget/user_budget.h"
#include "core/bean/record_env.h"

// Signed in as u1 with book 88 current; small builders of budgets.
class BudgetEnv : public RecordEnv {
protected:
    void SetUp() override
    {
        RecordEnv::SetUp();
        SessionContext::instance().setCurrentBookId(88);
    }

    static Category root(qint64 id)
    {
        Category c(0);
        c.id = id;
        return c;
    }
    static Category child(qint64 id, qint64 parent)
    {
        Category c(0);
        c.id = id;
        c.parentId = parent;
        // The level and the parent id together make a child; a test can break one of them to get a
        // category that is neither.
        c.level = 2;
        return c;
    }
    static UserBudget full(double money)
    {
        return UserBudget(88, 1, 1, QStringLiteral("2024,3"), QStringLiteral("u1"), money);
    }
    static UserBudget cat(const Category &c, double money, double used = 0)
    {
        UserBudget b(88, 2, 1, QStringLiteral("2024,3"), QStringLiteral("u1"), money);
        b.category = c;
        // The id is stored beside the category and must match it.
        b.cateid = c.id;
        b.used = used;
        return b;
    }
};
