#pragma once

#include "bean/book.h"
#include "bean/budget/user_budget.h"
#include "bean/filter/date_filter.h"
#include "common/records/bill.h"
#include "database/base_dao.h"

#include <functional>

// The spending found for one category while budgets are evaluated.
struct BudgetUsed {
    double amount = 0;
    int count = 0;
};

// One bill's figures in the budget form of the statistics item: parts of a
// bill flagged "not in budget" count as 0 and are counted apart.
struct BudgetBillStat {
    double totalSpend = 0;
    double transferFee = 0;
    double notCountAndNotBudget = 0;
    double notBudgetOnly = 0;
};

// Where the budgets find their bills and figures: the bill table's period
// and category lists and the statistics item, installed by their owners.
struct UserBudgetSources {
    std::function<QCoro::Task<std::vector<Bill>>(QString userId, Book book, DateFilter filter)>
        listBillsOfBook {};
    std::function<QCoro::Task<std::vector<Bill>>(QString userId, qint64 cateId, DateFilter filter)>
        listBillsOfCategory {};
    std::function<BudgetBillStat(const Bill &)> budgetStatOf {};
};

// Budgets ("user_budget") and how much of them a period's bills used.
class UserBudgetDao : public BaseDao<UserBudget> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<UserBudget> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    static void setSources(UserBudgetSources sources);

    // The book's budgets of the filter's period with their usage.
    QCoro::Task<std::vector<UserBudget>> listByDateFilter(QString userId, Book book, DateFilter filter);
    // The used amount and count of one category budget in the current book.
    QCoro::Task<UserBudget> loadCateBudgetStat(QString userId, DateFilter filter, UserBudget budget);
    // Replaces the period's budgets of the book (one per whole book or
    // category, the latest created winning) and saves their categories, all
    // in one transaction; false when that failed and nothing changed.
    QCoro::Task<bool> saveBudgetList(qint64 bookId, DateFilter filter, std::vector<UserBudget> budgets);

    static std::optional<UserBudget> read(const std::optional<Json> &row);
    // The usage rules over a period's bills (pure; the tests drive them).
    static std::vector<UserBudget> applyUsage(std::vector<UserBudget> budgets, const std::vector<Bill> &bills,
        const std::function<BudgetBillStat(const Bill &)> &statOf,
        const std::function<std::optional<Category>(qint64)> &findCategory);
};
