#pragma once

#include "common/records/category.h"
#include "common/records/i_bean.h"
#include "utils/pair.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class DateFilter;

// A spending cap of one book over one month or one year, for the whole book
// (flag 1) or for one category (flag 2). The map is both the server's form
// and the local row.
class UserBudget : public IBean {
public:
    std::optional<qint64> budgetId; // none until saved
    std::optional<QString> userid;
    std::optional<qint64> bookid;
    std::optional<int> type; // 1 month, 2 year, -1 any other range
    std::optional<QString> typeinfo; // "2024,3" for a month, "2024" for a year
    std::optional<int> flag; // 1 whole book, 2 category
    std::optional<qint64> cateid;
    double money = 0; // the limit
    std::optional<qint64> createtimeInSec;
    // Read only: computed by whoever lists the budgets, never written.
    double used = 0;
    double totalCateUsed = 0; // whole-book budget: spent under its category budgets
    int count = 0;
    std::optional<Category> category;

    // Runtime only.
    double totalCateLimit = 0; // whole-book budget: sum of its category limits
    double notBudgetMoney = 0; // whole-book budget: spending the bills' flags keep out
    bool hasSub = false; // root category budget followed by child budgets
    bool isLastSub = false; // last child budget of its group

    UserBudget() = default;
    UserBudget(std::optional<qint64> bookid, std::optional<int> flag, std::optional<int> type,
        std::optional<QString> typeinfo, std::optional<QString> userid, double money);

    // None for a null or empty map or one without "budgetid".
    static std::optional<UserBudget> fromJson(const Json &map);
    Json toJson() const override;

    static int buildTypeByFilter(const DateFilter &filter);
    static std::optional<QString> buildTypeInfo(const DateFilter &filter);
    // A whole-book budget of the current book for the signed-in user.
    static UserBudget newFullBudget(const DateFilter &filter, double limit = 0);
    // A limit of 0 or less becomes 100.
    static UserBudget newCategoryBudget(const QString &userId, qint64 bookId, int type,
        const std::optional<QString> &typeinfo, const Category &category, int count, double limit,
        double used);
    // The sample set shown while nobody is signed in.
    static QList<UserBudget> buildDemoList(const DateFilter &filter);

    bool isFull() const { return flag == 1; }
    bool isCategory() const { return flag == 2; }
    // Category budgets of a root category, and of a child category.
    bool isRootCategoryBudget() const;
    bool isChildCategoryBudget() const;

    double getHasUsed() const { return money > totalCateLimit ? used : totalCateUsed; }
    void setUseData(int count, double used);
    void copyData(const UserBudget &other);
    void setTotalCateLimitAndUsed(const Pair<double, double> &pair);
};
