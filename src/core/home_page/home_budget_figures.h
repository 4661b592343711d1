#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "bean/book_config.h"
#include "bean/budget/budget_set_v2.h"
#include "database/period_bill_cache.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the home's budget cards show of a budget set, worked out without a
// widget. Money goes through the Decimal helpers.
struct BudgetCardFigures {
    bool hasFull = false;
    double limit = 0;
    double used = 0;
    double left = 0; // limit - used, 2 decimals
    double progress = 0; // unclamped: the share left, or the share used once over
    bool over = false; // progress above 1
    std::optional<double> dailyBudget; // left spread over the days still to come
    QString title;
    QString leftLine; // with the daily part
    QString leftLineShort; // without it
    QString rightLine;
    QString semantics;

    double drawn() const { return qBound(0.0, progress, 1.0); }
};

namespace HomeBudgetFigures {
// The share of a bar: left/limit while left is 0 or more, used/limit once
// over, 0 without a limit.
double progressOf(double limit, double used, double left);
BudgetCardFigures figuresOf(const BudgetSetV2 &set, const std::optional<BookConfig> &config, qint64 nowSec);
// The spend of today's day group of the displayed list; 0 without a limit
// or outside the period.
double todaysSpend(const HomePageDataList &list, const BudgetCardFigures &figures, qint64 nowSec);
double todaysSpend(const PeriodDaySums &days, const BudgetCardFigures &figures, qint64 nowSec);

// One group of the compare chart: what was spent and the amount.
struct CompareGroup {
    int x = 0;
    double spent = 0;
    double amount = 0;
    QString category; // empty for the whole-book budget
};
struct CompareData {
    std::vector<CompareGroup> groups;
    double largest = 0;
    double smallest = 0;
    std::optional<double> gridInterval;
};
CompareData compareData(const QList<UserBudget> &budgets);
// "支出 s\n预算 b\n可用 b-s" or "超额 s-b".
QString compareTooltip(double spent, double amount);

// One row of the category table.
struct TableRow {
    QStringList cells;
    bool lastCellWarns = false; // left 0 or less
    bool total = false;
    std::optional<UserBudget> budget; // category rows
};
std::vector<TableRow> tableRows(const BudgetSetV2 &set);
} // namespace HomeBudgetFigures
