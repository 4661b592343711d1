#pragma once

#include "bean/filter/date_filter.h"

#include <QString>

// Title of the month chooser: "All" for all time, "--" without a year, the
// locale's year and month for a month, else the year.
QString monthChooserTitle(const DateFilter &period);

// Title of the reimbursement card: the all-time form unless the period is
// one month.
QString baoXiaoEntryTitle(const DateFilter &period);
// Its right-hand line: what is not reimbursed yet (or the settled text) and
// the total, both with `currencySign`.
QString baoXiaoEntrySummary(double total, double unreimbursed, const QString &currencySign);
