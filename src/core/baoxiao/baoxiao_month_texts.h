#pragma once

#include "bean/billlist/stat_set.h"
#include "database/bill_query.h"

#include <QString>

// What a month row of the reimbursement page says for the filter shown: the
// amount on the right with its label, and the line under the month.
struct BaoxiaoMonthTexts {
    QString amount;
    QString label;
    QString subtitle;
};

// From the month's statistics, amounts with `sign` (the base currency's).
BaoxiaoMonthTexts baoxiaoMonthTexts(const StatSet &stat, BXFilterType filter, const QString &sign);
