/*
 * Builds in-memory rows for chart tests. periodRow creates the concrete row type and fills its
 * spending and income totals, then the wrappers set the date fields and return the row as the
 * shared base type TimeGroupStat, so a test can mix periods.
 */
#pragma once

#include "bean/billlist/base_stat.h"

#include <memory>

// Rows of a period chart: a day, month or year with its spending and income.
template<typename Row> std::shared_ptr<Row> periodRow(double spend, double income)
{
    auto s = std::make_shared<Row>();
    s->statSet.addPureSpend(spend);
    s->statSet.addPureIncome(income);
    return s;
}

inline std::shared_ptr<TimeGroupStat> dayRow(qint64 time, double spend, double income = 0)
{
    auto s = periodRow<DayStat>(spend, income);
    s->time = time;
    return s;
}

inline std::shared_ptr<TimeGroupStat> monthRow(int y, int m, double spend, double income = 0)
{
    auto s = periodRow<MonthStat>(spend, income);
    s->year = y;
    s->month = m;
    return s;
}

inline std::shared_ptr<TimeGroupStat> yearRow(int y, double spend, double income = 0)
{
    auto s = periodRow<YearStat>(spend, income);
    s->year = y;
    return s;
}
