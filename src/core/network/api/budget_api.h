#pragma once

#include "bean/budget/user_budget.h"
#include "bean/filter/date_filter.h"
#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// The budgets of a book for the period of a date filter.
class BudgetAPI {
public:
    // range: sent whenever not none, also when empty.
    QCoro::Task<APIResult<QList<UserBudget>>> list(
        QString uid, qint64 bookId, DateFilter filter, std::optional<QString> range) const;
    // Gives the budgets of the period after the change; range only when not empty.
    QCoro::Task<APIResult<QList<UserBudget>>> submit(QString uid, qint64 bookId, DateFilter filter,
        std::optional<QString> range, QList<UserBudget> changed) const;

    // The local offset from UTC at the start of the filter's month or year,
    // now for a range or all time.
    static qint64 timeZoneOffsetSec(const DateFilter &filter);
};
