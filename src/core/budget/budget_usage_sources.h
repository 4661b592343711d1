#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "common/records/bill.h"

#include <QCoro/QCoroTask>

#include <vector>

// Connects the budget table's usage figures to the bill table and the
// statistics item: which bills a book's or a category's budget counts and
// how much each one spends in budget mode. Called once by the start-up wiring.
void installBudgetUsageSources();

namespace budget_usage_sources_detail {
// The book's bills of a budget's period, taken from the home's read of the
// displayed period when that holds them.
QCoro::Task<std::vector<Bill>> billsOfBook(QString userId, Book book, DateFilter filter);
} // namespace budget_usage_sources_detail
