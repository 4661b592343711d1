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

// "Have used for 1 day", "Have used for 12 days": the user's day count with
// the day word in the number the catalogue gives for it.
QString usedForDaysText(int days);
// The day word for a count: singular for 1, else plural.
QString dayUnitFor(int days);
