/*
 * Reads a book's budgets for a period from the local table or refreshes them from the server. A
 * server load stamps the period as fresh, stores the reply and reads it back through the local
 * path, so both routes build their sets the same way. Without a preference the local path reads
 * exactly the period asked for; with one it may answer a month with its year or a year with the
 * current month. From a server load, none means failure and an empty set means that no budget was
 * found.
 */
#include "core/budget/home_budget_loader.h"
#include "core/network/request_origin.h"

#include "book/book_manager.h"
#include "core/functions.h"
#include "core/network/api/budget_api.h"
#include "core/session/session_context.h"
#include "database/user_budget_dao.h"

#include <QDate>
#include <QDebug>

#include <exception>

namespace home_budget_loader_detail {
int thisYear()
{
    return DateFilter::newMonthFilter().year;
}
DateFilter thisMonth()
{
    return DateFilter::newMonthFilter();
}
} // namespace home_budget_loader_detail

QString HomeBudgetLoader::homeBudgetRefreshKey(const DateFilter &filter, const Book &book)
{
    // The range is part of the key, so after a change of range the period is not taken as fresh on
    // the strength of the old stamp.
    return QStringLiteral("budget_refresh_") + QString::number(book.bookId)
        + rangeOf(book).value_or(QString()) + QStringLiteral("_") + filter.getValue();
}

bool HomeBudgetLoader::isStale(const DateFilter &filter, const Book &book)
{
    return isExpired(homeBudgetRefreshKey(filter, book), kRefreshMs);
}

std::optional<QString> HomeBudgetLoader::rangeOf(const Book &book)
{
    // No config gives none, a config without a range gives an empty string; the refresh key treats
    // the two alike, the request keeps them apart.
    if (!book.config)
        return std::nullopt;
    return book.config->range.value_or(QString());
}

QCoro::Task<BudgetSetV2> HomeBudgetLoader::listOf(QString userId, Book book, DateFilter filter)
{
    UserBudgetDao dao;
    const std::vector<UserBudget> list = co_await dao.listByDateFilter(userId, book, filter);
    BudgetSetV2 set(filter);
    set.refresh(QList<UserBudget>(list.begin(), list.end()));
    co_return set;
}

QCoro::Task<BudgetSetV2> HomeBudgetLoader::loadFromDB(DateFilter filter, std::optional<int> budgetSettingType)
{
    const QString userId = SessionContext::instance().loginUserId();
    const Book book = BookManager::instance().currentBook();
    co_return co_await loadFromDB(userId, book, filter, budgetSettingType);
}

QCoro::Task<BudgetSetV2> HomeBudgetLoader::loadFromDB(
    QString userId, Book book, DateFilter filter, std::optional<int> budgetSettingType)
{
    if (!budgetSettingType)
        co_return co_await listOf(userId, book, filter);
    switch (*budgetSettingType) {
    case 1:
        co_return co_await _loadByTypeMonthFirst(userId, book, filter);
    case 2:
        co_return co_await _loadByTypeYearFirst(userId, book, filter);
    case 0: {
        BudgetSetV2 set = co_await listOf(userId, book, filter);
        if (!set.budgets.isEmpty())
            co_return set;
        co_return co_await _loadByTypeDefault(userId, book, filter);
    }
    default:
        co_return BudgetSetV2(filter);
    }
}

QCoro::Task<BudgetSetV2> HomeBudgetLoader::_loadByTypeYearFirst(QString userId, Book book, DateFilter filter)
{
    using namespace home_budget_loader_detail;
    if (filter.isAll())
        co_return co_await listOf(userId, book, DateFilter::newYearFilter(thisYear()));
    // A month reads the budgets of its own year even when it has some itself, and is not retried
    // when the year has none.
    if (filter.isMonthFilter())
        co_return co_await listOf(userId, book, DateFilter::newYearFilter(filter.year));
    if (filter.isYearFilter())
        co_return co_await listOf(userId, book, filter);
    co_return BudgetSetV2(filter);
}

QCoro::Task<BudgetSetV2> HomeBudgetLoader::_loadByTypeMonthFirst(QString userId, Book book, DateFilter filter)
{
    using namespace home_budget_loader_detail;
    // Only the current year is answered by the current month; another year does not contain that
    // month and reads its own budgets.
    if (filter.isAll() || (filter.isYearFilter() && filter.year == thisYear()))
        co_return co_await listOf(userId, book, thisMonth());
    if (filter.isYearFilter() || filter.isMonthFilter())
        co_return co_await listOf(userId, book, filter);
    co_return BudgetSetV2(filter);
}

QCoro::Task<BudgetSetV2> HomeBudgetLoader::_loadByTypeDefault(QString userId, Book book, DateFilter filter)
{
    using namespace home_budget_loader_detail;
    if (filter.isAll()) {
        BudgetSetV2 year = co_await listOf(userId, book, DateFilter::newYearFilter(thisYear()));
        if (!year.budgets.isEmpty())
            co_return year;
        co_return co_await listOf(userId, book, thisMonth());
    }
    if (filter.isYearFilter() && filter.year == thisYear()) {
        BudgetSetV2 month = co_await listOf(userId, book, thisMonth());
        if (!month.budgets.isEmpty())
            co_return month;
        co_return BudgetSetV2(filter);
    }
    // The year stands in only for the current month; a past or future month without budgets stays
    // empty. The set returned is built for the year, not for the month asked for.
    if (filter.isMonthFilter() && filter == thisMonth()) {
        BudgetSetV2 year = co_await listOf(userId, book, DateFilter::newYearFilter(thisYear()));
        if (!year.budgets.isEmpty())
            co_return year;
        co_return BudgetSetV2(filter);
    }
    co_return BudgetSetV2(filter);
}

QCoro::Task<std::optional<BudgetSetV2>> HomeBudgetLoader::loadFromAPI(
    DateFilter filter, std::optional<int> budgetSettingType)
{
    const QString userId = SessionContext::instance().loginUserId();
    const Book book = BookManager::instance().currentBook();
    co_return co_await loadFromAPI(userId, book, filter, budgetSettingType);
}

QCoro::Task<std::optional<BudgetSetV2>> HomeBudgetLoader::loadFromAPI(
    QString userId, Book book, DateFilter filter, std::optional<int> budgetSettingType)
{
    QString error;
    try {
        const std::optional<QString> range = rangeOf(book);
        BudgetAPI api;
        // The lambda captures by reference, which holds because the task is awaited before this
        // frame's book, filter and api go away.
        auto call = BackgroundRequests::run([&] { return api.list(userId, book.bookId, filter, range); });
        const APIResult<QList<UserBudget>> reply = co_await std::move(call);
        if (!reply.isSuccess() || !reply.data)
            co_return std::nullopt;
        // Stamped only after a successful reply, so a refused or unanswered request leaves a stale
        // period stale and the next automatic refresh asks again.
        recordExpire(homeBudgetRefreshKey(filter, book));
        const std::vector<UserBudget> list(reply.data->begin(), reply.data->end());
        UserBudgetDao dao;
        const bool saved = co_await dao.saveBudgetList(book.bookId, filter, list);
        if (!saved)
            co_return std::nullopt;
        // Read back rather than returned from the reply, so the preference applies and the set may
        // be of another period than the one fetched.
        co_return co_await loadFromDB(userId, book, filter, budgetSettingType);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    qWarning().noquote() << "预算加载失败" << error;
    co_return std::nullopt;
}
