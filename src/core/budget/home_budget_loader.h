#pragma once

#include "bean/book.h"
#include "bean/budget/budget_set_v2.h"
#include "bean/filter/date_filter.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The one budget service of the app: which stored budgets belong to a
// period, read from the local database and refreshed from the server. The
// home's budget card and the budget management page share it, so they share
// one local query, one server call and one refresh key per book and period.
// Every call reads the signed-in user and the current book once, at its start.
class HomeBudgetLoader {
public:
    static constexpr qint64 kRefreshMs = 14'400'000;

    // Without a type exactly the period's budgets; 0 falls back to a
    // neighbouring period when the period has none, 1 prefers the month, 2
    // the year; any other type gives an empty set.
    QCoro::Task<BudgetSetV2> loadFromDB(
        DateFilter filter, std::optional<int> budgetSettingType = std::nullopt);
    // The period from the server, stored, then read back as loadFromDB does;
    // none when the server gave nothing or a step failed.
    QCoro::Task<std::optional<BudgetSetV2>> loadFromAPI(
        DateFilter filter, std::optional<int> budgetSettingType = std::nullopt);

    // The same for a given user and book (callers that must not follow a
    // book switch half-way).
    QCoro::Task<BudgetSetV2> loadFromDB(
        QString userId, Book book, DateFilter filter, std::optional<int> budgetSettingType);
    QCoro::Task<std::optional<BudgetSetV2>> loadFromAPI(
        QString userId, Book book, DateFilter filter, std::optional<int> budgetSettingType);

    // "budget_refresh_" + book id + the book's range text + "_" + period value.
    static QString homeBudgetRefreshKey(const DateFilter &filter, const Book &book);
    // No fetch of the period yet, or the last one more than 4 hours ago.
    static bool isStale(const DateFilter &filter, const Book &book);
    // The book's range text; none without a configuration.
    static std::optional<QString> rangeOf(const Book &book);

private:
    QCoro::Task<BudgetSetV2> listOf(QString userId, Book book, DateFilter filter);
    QCoro::Task<BudgetSetV2> _loadByTypeYearFirst(QString userId, Book book, DateFilter filter);
    QCoro::Task<BudgetSetV2> _loadByTypeMonthFirst(QString userId, Book book, DateFilter filter);
    QCoro::Task<BudgetSetV2> _loadByTypeDefault(QString userId, Book book, DateFilter filter);
};
