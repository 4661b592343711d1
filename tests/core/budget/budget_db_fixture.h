/*
 * Prepares budget tests on top of the statistics database fixture. Budgets built by budgetOf are
 * saved by store for one book and filter, and both derive the period from a DateFilter.
 */
#pragma once

#include "bean/budget/user_budget.h"
#include "book/book_manager.h"
#include "core/budget/budget_usage_sources.h"
#include "core/statistics/stat_db_fixture.h"
#include "database/user_budget_dao.h"
#include "peer/budget_peer.h"

// Budgets over a scratch database with the shipped usage sources, the
// budget stand-in and book 1 as the current book.
class BudgetDbFixture : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        installBudgetUsageSources();
        // Needs the peer from the base SetUp, so it is built after that and released before the
        // base TearDown.
        budgets = std::make_unique<BudgetPeer>(*peer);
        BookManager::instance().switchBook(book(), false);
    }
    void TearDown() override
    {
        UserBudgetDao::setSources({});
        budgets.reset();
        StatDbFixture::TearDown();
    }

    UserBudget budgetOf(qint64 id, int flag, std::optional<qint64> cate, double limit,
        const DateFilter &filter, qint64 bookId = 1) const
    {
        UserBudget b(bookId, flag, UserBudget::buildTypeByFilter(filter), UserBudget::buildTypeInfo(filter),
            uid, limit);
        b.budgetId = id;
        b.cateid = cate;
        // Adding the id gives budgets with different ids different creation times, 1700000001 for
        // id 1.
        b.createtimeInSec = 1700000000 + id;
        return b;
    }

    void store(const DateFilter &filter, std::vector<UserBudget> list, qint64 bookId = 1)
    {
        // A failed assertion here leaves store but not the calling test.
        ASSERT_TRUE(awaitTask(UserBudgetDao().saveBudgetList(bookId, filter, std::move(list))));
    }

    std::unique_ptr<BudgetPeer> budgets;
};
