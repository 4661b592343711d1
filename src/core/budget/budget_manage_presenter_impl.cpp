/*
 * Feeds the budget page from the local table and the server, and sends its edits back. An
 * automatic refresh shows the local rows first, then asks the server only when the period is
 * stale; a refresh by the user goes straight to the server. Each load or save raises a shared
 * serial, and a load resuming with an older serial ends without touching the view. Saving runs
 * through a write built from copies, whose callbacks store the answer and tell the budget card
 * without using the presenter.
 */
#include "core/budget/budget_manage_presenter_impl.h"

#include "bean/user_log.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/budget/home_budget_loader.h"
#include "core/home_page/home_budget_refresh_provider.h"
#include "core/network/api/budget_api.h"
#include "core/network/server_reachability.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/user_budget_dao.h"
#include "database/user_log_dao.h"
#include "widgetkit/widget_kit_helper.h"

#include <QDebug>
#include <QPointer>

namespace budget_manage_presenter_detail {
// The log is taken by value: nobody awaits this task, so its frame must own the entry after the
// caller has returned.
QCoro::Task<> writeClearLog(UserLog log)
{
    co_await UserLogDao().insertOrReplace(std::move(log));
}

QCoro::Task<bool> storeBudgets(qint64 bookId, DateFilter filter, QList<UserBudget> saved)
{
    co_return co_await UserBudgetDao().saveBudgetList(
        bookId, std::move(filter), std::vector<UserBudget>(saved.begin(), saved.end()));
}

QCoro::Task<Result<QList<UserBudget>>> submitBudgets(
    QString userId, Book book, DateFilter filter, QList<UserBudget> budgets)
{
    // The book is the one the save started in: a switch while the reply is
    // on its way must not send the answer into the other book.
    const std::optional<QString> range = HomeBudgetLoader::rangeOf(book);
    const qint64 bookId = book.bookId;
    const QString bookName = book.name.value_or(QString());
    // The lambdas capture by value, as the callbacks may run after the page is gone.
    auto write = WriteService::submit(
        "budgets", [=] { return BudgetAPI().submit(userId, bookId, filter, range, budgets); },
        [=](QList<UserBudget> saved) { return storeBudgets(bookId, filter, std::move(saved)); },
        [=](const QList<UserBudget> &saved, bool) {
            // An empty answer means that no budget is left for the period, so the clearing is
            // logged under the book's name and the period.
            if (saved.isEmpty()) {
                fireAndForget(writeClearLog(UserLog::newClearBudgetLog(bookName, filter.getValue())),
                    "ClearBudget log");
                return;
            }
            // The budget card follows the stored limits, page or no page.
            homeBudgetRefreshProvider().increment();
            fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
        });
    co_return co_await std::move(write);
}
} // namespace budget_manage_presenter_detail

BudgetManagePresenterImpl::BudgetManagePresenterImpl(BudgetManageView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
}

BudgetSetV2 BudgetManagePresenterImpl::sampleSet(const DateFilter &filter)
{
    BudgetSetV2 set(filter);
    set.refresh(UserBudget::buildDemoList(filter));
    return set;
}

bool BudgetManagePresenterImpl::needRefreshFromAPI(const DateFilter &filter, const Book &book) const
{
    return HomeBudgetLoader::isStale(filter, book);
}

QCoro::Task<std::optional<BudgetSetV2>> BudgetManagePresenterImpl::loadBudgetFromAPI(DateFilter filter)
{
    co_return co_await HomeBudgetLoader().loadFromAPI(filter);
}

QCoro::Task<> BudgetManagePresenterImpl::refreshAuto(DateFilter filter, Book book)
{
    const int serial = ++_serial;
    if (!SessionContext::instance().signedIn()) {
        if (_view)
            _view->onGetData(sampleSet(filter), true, false);
        co_return;
    }
    // The presenter may be destroyed while a load is suspended; the guard turns null then and must
    // be tested before current() reads a member.
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    std::optional<BudgetSetV2> local;
    try {
        // No preference is passed, so only budgets of exactly this period are read, never a
        // month's in place of a year's.
        local = co_await HomeBudgetLoader().loadFromDB(userId, book, filter, std::nullopt);
    } catch (const std::exception &e) {
        qWarning().noquote() << "预算本地读取失败" << e.what();
    }
    if (!self || !current(serial))
        co_return;
    const bool stale = needRefreshFromAPI(filter, book);
    if (_view)
        _view->onGetData(local ? local : std::optional(BudgetSetV2(filter)), !stale, false);
    if (stale)
        co_await loadFromServer(serial, filter);
}

QCoro::Task<> BudgetManagePresenterImpl::refreshByUser(DateFilter filter)
{
    const int serial = ++_serial;
    if (!SessionContext::instance().signedIn()) {
        if (_view)
            _view->onGetData(sampleSet(filter), true, false);
        co_return;
    }
    co_await loadFromServer(serial, filter);
}

QCoro::Task<> BudgetManagePresenterImpl::loadFromServer(int serial, DateFilter filter)
{
    QPointer self = this;
    std::optional<BudgetSetV2> set = co_await loadBudgetFromAPI(filter);
    // If load 4 is waiting when the user picks another period and load 5 starts, 4 no longer
    // equals the serial and its answer is dropped.
    if (!self || !current(serial))
        co_return;
    if (set)
        fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
    if (_view)
        _view->onGetData(std::move(set), true, true);
}

QCoro::Task<> BudgetManagePresenterImpl::saveBudget(BudgetSetV2 set, DateFilter filter)
{
    // A load that began before the save read the old rows: it must not land
    // after the save's answer.
    ++_serial;
    QPointer self = this;
    auto write = budget_manage_presenter_detail::submitBudgets(SessionContext::instance().loginUserId(),
        BookManager::instance().currentBook(), std::move(filter), set.budgets);
    const Result<QList<UserBudget>> saved = co_await std::move(write);
    if (!self || !_view)
        co_return;
    // The serial is not compared here: a save reports its outcome even if a newer load has begun.
    // Reachability goes first, so that the page knows it when onSaveFinished arrives.
    _view->onSaveReachability(unreachableServerOf(saved));
    _view->onSaveFinished(saved ? std::optional(saved.value()) : std::nullopt);
}
