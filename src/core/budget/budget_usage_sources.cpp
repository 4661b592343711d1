/*
 * Supplies the budget table with the bills a budget covers and the amounts each bill adds. A
 * book's bills come through the period cache and a category's from the bill table, both within the
 * period as the book's config bounds it. Installing registers these functions as the callbacks of
 * the budget table.
 */
#include "core/budget/budget_usage_sources.h"

#include "bean/billlist/bill_stat_item.h"
#include "book/book_manager.h"
#include "database/bill_dao.h"
#include "database/period_bill_cache.h"
#include "database/user_budget_dao.h"

namespace budget_usage_sources_detail {
BillTimeRange rangeOf(const DateFilter &filter, const std::optional<BookConfig> &config)
{
    const auto r = BookConfig::getTimeRangeByDateFilter(filter, config);
    return BillTimeRange { r[0], r[1] };
}

QCoro::Task<std::vector<Bill>> billsOfBook(QString userId, Book book, DateFilter filter)
{
    const BillTimeRange range = rangeOf(filter, book.config);
    // The home's own read of the period when it is the same.
    const PeriodBillCache::Bills bills
        = co_await PeriodBillCache::read(userId, book.bookId, range, PeriodBillCache::Keep::NotKept);
    co_return std::vector<Bill>(bills->begin(), bills->end());
}

QCoro::Task<std::vector<Bill>> billsOfCategory(QString userId, qint64 cateId, DateFilter filter)
{
    // No book is passed in, so the current one is taken once; its id and config then stay paired
    // even if the user switches books during the read.
    const Book book = BookManager::instance().currentBook();
    const BillTimeRange range = rangeOf(filter, book.config);
    BillDao dao;
    const QList<Bill> bills = co_await dao.listByCategory(userId, book.bookId, cateId, range, true);
    co_return std::vector<Bill>(bills.begin(), bills.end());
}

BudgetBillStat statOf(const Bill &bill)
{
    const StatSet s = BillStatItem::fromBill2(bill, true).statSet;
    return BudgetBillStat { s.totalSpend(), s.transferFee, s.totalFlagBoth, s.totalFlagNotBudget };
}
} // namespace budget_usage_sources_detail

void installBudgetUsageSources()
{
    namespace d = budget_usage_sources_detail;
    UserBudgetSources sources;
    sources.listBillsOfBook = [](QString userId, Book book, DateFilter filter) {
        return d::billsOfBook(std::move(userId), std::move(book), std::move(filter));
    };
    sources.listBillsOfCategory = [](QString userId, qint64 cateId, DateFilter filter) {
        return d::billsOfCategory(std::move(userId), cateId, std::move(filter));
    };
    sources.budgetStatOf = d::statOf;
    // The callbacks capture nothing, so they depend on no object's lifetime.
    UserBudgetDao::setSources(std::move(sources));
}
