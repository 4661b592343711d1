#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// The period a budget request asks for: a month (year and month 1 or
// more), a year (year only), or a date range (all time without one).
struct BudgetPeriod {
    int year = -1;
    int month = -1;
    std::optional<qint64> startSec; // start of the first day
    std::optional<qint64> endSec;   // end of the last day

    // "flts": {"month": "2024,3"}, {"year": "2024"}, {"date": "start,end"} or {"date": "-1"}.
    Json filterParams() const;
    // The local offset from UTC at the period's start (now without a year).
    qint64 timeZoneOffsetSec() const;
};

// The budgets of a book for a period; budgets stay JSON objects until the
// budget record is part of this build.
class BudgetAPI {
public:
    // range: sent whenever not none, also when empty.
    QCoro::Task<APIResult<QList<Json>>> list(QString uid, qint64 bookId, BudgetPeriod period,
                                             std::optional<QString> range) const;
    // changed: the changed budgets in their JSON form; range only when not empty.
    QCoro::Task<APIResult<QList<Json>>> submit(QString uid, qint64 bookId, BudgetPeriod period,
                                               std::optional<QString> range, Json changed) const;
};
