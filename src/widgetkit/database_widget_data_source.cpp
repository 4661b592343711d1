/*
 * Answers the widgets' questions from the local database and the account and book managers. Bill
 * figures take one path: a time range is worked out, billsOfCurrentBook() loads the user's bills
 * of the current book, and dayGroups() has a RangeBillListDay group and total them. Budget figures
 * come from a hook when one is given, else from wholeBookBudget(). The loading methods are
 * coroutines, so what they need after a co_await is held in their own frames.
 */
#include "widgetkit/database_widget_data_source.h"

#include "account/account_manager.h"
#include "bean/billlist/range_bill_list_day.h"
#include "bean/book.h"
#include "bean/book_config.h"
#include "bean/budget/budget_set_v2.h"
#include "bean/filter/date_filter.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "common/records/bill.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/user_budget_dao.h"

namespace {
QString userId()
{
    return AccountManager::instance().getLoginUserId();
}

QCoro::Task<QList<Bill>> listBills(
    QString user, QList<qint64> books, BillTimeRange range, ListByTimeOptions options)
{
    // The dao is a local of the coroutine, so it stays alive while the query is awaited.
    BillDao dao;
    co_return co_await dao.listByTime(std::move(user), std::move(books), range, std::move(options));
}

// Not a coroutine: the arguments are built here, where braces are fine.
QCoro::Task<QList<Bill>> billsOfCurrentBook(qint64 start, qint64 end, bool newestFirst)
{
    // User and book are read when this is called, so a later switch of book does not affect a
    // query already built.
    ListByTimeOptions options;
    options.loadCategory = false;
    options.sortByTimeDesc = newestFirst;
    return listBills(userId(), QList<qint64> { BookManager::instance().getCurrentBookId() },
        BillTimeRange { start, end }, std::move(options));
}

QCoro::Task<WidgetBudgetFigures> wholeBookBudget(int year, int month)
{
    // A copy, so that the budget query and the period end below use the same book even if the
    // current one changes during the co_await.
    const Book book = BookManager::instance().currentBook();
    const DateFilter filter = DateFilter::newMonthFilter(year, month);
    const std::vector<UserBudget> list = co_await UserBudgetDao().listByDateFilter(userId(), book, filter);
    BudgetSetV2 set(filter);
    set.refresh(QList<UserBudget>(list.begin(), list.end()));
    WidgetBudgetFigures f;
    f.year = set.filter.year;
    f.month = set.filter.month;
    // Without a full budget only the year and month are filled in here. periodEndSec is the second
    // element of the range, its end, and follows the book's config.
    if (const UserBudget *full = set.getFullBudget()) {
        f.hasFullBudget = true;
        f.total = full->money;
        f.used = full->getHasUsed();
        f.periodEndSec = BookConfig::getTimeRangeByDateFilter(set.filter, book.config)[1];
    }
    co_return f;
}
} // namespace

QList<WidgetDay> DatabaseWidgetDataSource::dayGroups(
    const QList<Bill> &bills, bool newestFirst, double *outcome, double *income, double *balance)
{
    RangeBillListDay list(false);
    list.refresh(bills, newestFirst);
    QList<WidgetDay> days;
    for (const BillListRow &row : list.items()) {
        // The list mixes group rows with other rows; only group rows carry a day's totals, and the
        // cast below relies on their groups being BillGroupDay.
        if (!row.isGroup())
            continue;
        auto *group = static_cast<BillGroupDay *>(row.group);
        days.append({ fromSeconds(group->time).date(), group->getTotalSpend(), group->getTotalIncome() });
    }
    // The totals come from the list itself, not from adding up the days; a null pointer means the
    // caller does not want that figure.
    if (outcome)
        *outcome = list.totalSpend();
    if (income)
        *income = list.totalIncome();
    if (balance)
        *balance = list.jieYu();
    return days;
}

std::pair<int, int> DatabaseWidgetDataSource::checkMonth()
{
    return _hooks.shownMonth ? _hooks.shownMonth() : std::make_pair(-1, -1);
}

QString DatabaseWidgetDataSource::bookRange()
{
    // Both the config and its range may be absent; either case gives an empty string.
    const Book &book = BookManager::instance().currentBook();
    return book.config && book.config->range ? *book.config->range : QString();
}

QCoro::Task<WidgetPeriodFigures> DatabaseWidgetDataSource::loadPeriod(int year, int month)
{
    // Copied before the co_await, and the range is fixed from it, so the query and the reported
    // start and end dates agree.
    const std::optional<BookConfig> config = BookManager::instance().currentBook().config;
    const auto range = BookConfig::getTimeRangeByDateFilter(DateFilter::newMonthFilter(year, month), config);
    const QList<Bill> bills = co_await billsOfCurrentBook(range[0], range[1], true);
    WidgetPeriodFigures f;
    // The order flag must match the one given to the query, here newest first in both. billCount
    // below counts bills, not days.
    f.days = dayGroups(bills, true, &f.outcome, &f.income, &f.balance);
    f.billCount = int(bills.size());
    f.rangeStart = fromSeconds(range[0]).date();
    f.rangeEnd = fromSeconds(range[1]).date();
    co_return f;
}

std::optional<std::pair<int, int>> DatabaseWidgetDataSource::previousPeriod(int year, int month)
{
    const auto previous = DateFilter::newMonthFilter(year, month).convertLastDateFilter();
    if (!previous)
        return std::nullopt;
    return std::make_pair(previous->year, previous->month);
}

QCoro::Task<QList<WidgetDay>> DatabaseWidgetDataSource::loadDays(qint64 fromSec, qint64 toSec)
{
    // Oldest day first, unlike loadPeriod().
    const QList<Bill> bills = co_await billsOfCurrentBook(fromSec, toSec, false);
    co_return dayGroups(bills, false);
}

QCoro::Task<WidgetDay> DatabaseWidgetDataSource::loadToday()
{
    DateFilter today;
    today.setSingleDayFilter(nowSeconds());
    const QList<Bill> bills
        = co_await billsOfCurrentBook(today.getStartDayInSec(), today.getEndDayInSec(), true);
    WidgetDay day;
    // Set from the clock and not from a group, so the date is there even on a day without bills.
    day.date = fromSeconds(nowSeconds()).date();
    dayGroups(bills, true, &day.outcome, &day.income);
    co_return day;
}

QCoro::Task<WidgetBudgetFigures> DatabaseWidgetDataSource::loadBudget()
{
    const auto [shownYear, shownMonth] = checkMonth();
    // The shown month may be {-1, -1}. Building a filter and reading its year and month back gives
    // the hook and the table query the same resolved month.
    const DateFilter month = DateFilter::newMonthFilter(shownYear, shownMonth);
    if (_hooks.loadBudget)
        co_return co_await _hooks.loadBudget(month.year, month.month);
    co_return co_await wholeBookBudget(month.year, month.month);
}

QCoro::Task<QList<WidgetGraceCard>> DatabaseWidgetDataSource::loadGracePeriods()
{
    const std::vector<GracePeriodItem> items = co_await AssetDao().loadGracePeriodList(GracePeriodRules {});
    QList<WidgetGraceCard> cards;
    for (const GracePeriodItem &item : items) {
        // Cards with the reminder off are left out, as are assets without credit info, which is
        // dereferenced just below.
        if (!item.remindOn || !item.asset.creditInfo)
            continue;
        const CreditInfo &credit = *item.asset.creditInfo;
        cards.append({ item.asset.assetId, item.asset.name, item.asset.icon.value_or(QString()),
            credit.statein, credit.statedate, credit.paydate.value_or(QString()) });
    }
    co_return cards;
}

std::optional<Json> DatabaseWidgetDataSource::account()
{
    auto &holder = AccountManager::instance();
    // The sign-in state decides: when signed out the result is none, whatever user() holds.
    if (!holder.isSignedIn())
        return std::nullopt;
    return holder.user();
}

int DatabaseWidgetDataSource::dayCount()
{
    const auto &user = AccountManager::instance().user();
    // With no user, or a record that cannot be parsed, the count falls back to 1.
    if (!user)
        return 1;
    std::optional<User> record = User::fromJson(*user);
    return record ? record->dayCount() : 1;
}
