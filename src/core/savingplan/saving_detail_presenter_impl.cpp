/*
 * Loads a saving plan with its deposits for the detail page, and cancels deposits or deletes the
 * plan. loadData reads the local tables, works out the saved amount from the records, adds the
 * planned deposits not yet made and hands both to the view; after a deposit it may go on to a
 * level alert. The coroutines can outlive the page, so they check a QPointer before touching
 * members after a wait. _serial marks the newest load, and results of older ones are dropped. The
 * writes are free functions that hold no presenter, so they can finish without it.
 */
#include "core/savingplan/saving_detail_presenter_impl.h"

#include "common/money/decimal.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/network/api/saving_plan_api.h"
#include "core/savingplan/deposit_rule.h"
#include "core/savingplan/saving_plan_figures.h"
#include "core/savingplan/saving_plan_level.h"
#include "core/savingplan/saving_plan_providers.h"
#include "core/savingplan/schedule_calendar.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/dao_support.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <chrono>

namespace saving_detail_detail {
struct LocalDetail {
    SavingPlan plan;
    QList<SavingTransaction> records;
};

// The plan is taken by value, so the coroutine frame owns it across the waits. With loadPlan the
// stored plan replaces it; if none comes back, the one passed in is kept.
QCoro::Task<LocalDetail> readLocal(SavingPlan plan, bool loadPlan)
{
    // The table objects outlive their coroutines' suspensions: they live in this frame.
    SavingPlanDao plans;
    SavingTransactionDao records;
    if (loadPlan) {
        auto lookup = plans.findById(plan.planid);
        const std::optional<Json> row = co_await std::move(lookup);
        if (auto stored = dao_support::readRecord<SavingPlan>(
                row, [](const Json &r) { return SavingPlan::fromJson(r).value(); }))
            plan = std::move(*stored);
    }
    auto list = records.listByPlan(plan.planid);
    const std::vector<Json> rows = co_await std::move(list);
    // The plan is moved only now, because the query above needed its id.
    LocalDetail out { std::move(plan), {} };
    for (SavingTransaction &t : dao_support::readRecords<SavingTransaction>(
             rows, [](const Json &r) { return SavingTransaction::fromJson(r).value(); }))
        out.records << std::move(t);
    co_return out;
}

// To be sent only when bills were really removed, as both write functions check first.
void announceBillsRemoved()
{
    EventBus::instance().sendEvent(QStringLiteral("bill.main_refresh_local"));
    EventBus::instance().sendEvent(QStringLiteral("asset.refresh_force"));
}

// Gives WriteService the remote call, the local removal and the announcement as closures. They
// capture by value, so they stay valid after the page and its presenter are gone.
QCoro::Task<Result<EmptyValue>> cancelWrite(QString userId, QString transId, std::optional<qint64> billId)
{
    // Read once at submission, so a later change of base currency does not affect this write.
    const QString base = SessionContext::instance().baseCurrency();
    auto write = WriteService::submit(
        "saving deposit cancel", [=] { return SavingPlanAPI().cancelDeposit(userId, transId); },
        [=](EmptyValue) { return SavingTransactionDao().deleteRecord(transId, billId, base); },
        [=](const EmptyValue &, const std::vector<Asset> &) {
            // A deposit without a linked bill leaves bills and assets as they were; only the
            // saving home needs a refresh.
            if (billId)
                announceBillsRemoved();
            refreshSavingHomeProvider().increment();
        });
    co_return co_await std::move(write);
}

QCoro::Task<Result<qint64>> deleteWrite(QString userId, QString planId, bool deleteBills)
{
    const QString base = SessionContext::instance().baseCurrency();
    auto write = WriteService::submit(
        "saving plan delete", [=] { return SavingPlanAPI().deleteSavingPlan(userId, planId, deleteBills); },
        [=](qint64) { return SavingPlanDao().deletePlan(planId, deleteBills, base); },
        [=](qint64, bool) {
            if (deleteBills)
                announceBillsRemoved();
            // The list drops the plan even when its page has closed.
            refreshSavingHomeProvider().increment();
        });
    co_return co_await std::move(write);
}
} // namespace saving_detail_detail

using saving_detail_detail::cancelWrite;
using saving_detail_detail::deleteWrite;
using saving_detail_detail::LocalDetail;
using saving_detail_detail::readLocal;

SavingDetailPresenterImpl::SavingDetailPresenterImpl(SavingDetailView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
}

QCoro::Task<> SavingDetailPresenterImpl::loadData(SavingPlan plan, bool depositRefresh, bool loadPlan)
{
    // Each load takes a new number. If a second load starts while the first is reading, the first
    // finds its number outdated and stops without calling the view, even if it failed.
    const int serial = ++_serial;
    QPointer self = this;
    auto read = tableResult(readLocal(std::move(plan), loadPlan));
    Result<LocalDetail> local = co_await std::move(read);
    // self must be tested first: current reads a member, which is gone if the presenter was
    // destroyed during the wait.
    if (!self || !current(serial))
        co_return;
    if (!local) {
        if (_view)
            _view->onLoadFailed(local.failure());
        co_return;
    }
    LocalDetail detail = std::move(local).value();
    // The sum replaces the stored savedAmount, so it agrees with the records shown. It is taken
    // before the planned entries are merged in, which would otherwise count as saved.
    double saved = 0;
    for (const SavingTransaction &t : detail.records)
        saved = Decimal::add(saved, t.amount);
    detail.plan.savedAmount = saved;
    QList<SavingTransaction> entries = getAllScheduledTransactions(detail.plan, detail.records);
    if (_view)
        _view->onGetData(detail.plan, std::move(entries));
    // Comes after onGetData, so the page has its data before the alert's delay begins. The plan
    // carries the new savedAmount, from which the level is worked out.
    if (depositRefresh)
        co_await showLevelAlert(std::move(detail.plan));
}

QCoro::Task<> SavingDetailPresenterImpl::showLevelAlert(SavingPlan plan)
{
    const double total = SavingPlanFigures::totalAmount(plan);
    // Written as a negation so that NaN also stops here; there is no level without a positive
    // target.
    if (!(total > 0))
        co_return;
    const auto [level, message] = SavingPlanLevel::getLevel(plan.savedAmount, total);
    // The key joins plan and level, so an alert already shown for one level does not hold back the
    // next.
    const QString key = SavingPlanLevel::alertKey(plan.planid, level);
    if (KV::getUserBool(key))
        co_return;
    QPointer self = this;
    co_await QCoro::sleepFor(std::chrono::milliseconds(alertDelayMs));
    // A page closed meanwhile leaves the mark unset: the alert can come after a later deposit.
    if (!self || !_view)
        co_return;
    KV::saveUserBool(key, true);
    _view->showDepositLevelAlert(message);
}

// A planned and a recorded deposit count as the same when the amount agrees and the date falls on
// the same day, or in the same month for lists that are not daily. 15 March 2024 becomes 20240315
// or 202403.
SavingDetailPresenterImpl::MatchKey SavingDetailPresenterImpl::matchKey(
    const SavingTransaction &entry, bool daily)
{
    const QDate d = ScheduleCalendar::localDate(entry.time);
    const int month = d.year() * 100 + d.month();
    // Texts at two decimals are equal exactly when these values are; -0 prints as 0.
    return { daily ? month * 100 + d.day() : month, Decimal::forceDigital(entry.amount) + 0.0 };
}

// Records are kept, and planned deposits without a matching record are added. With 100 planned for
// January, February and March and 100 recorded on 12 February, the result is planned January,
// recorded February, planned March. A record of 150 would not match, so the planned February would
// stay beside it.
QList<SavingTransaction> SavingDetailPresenterImpl::getAllScheduledTransactions(
    const SavingPlan &plan, QList<SavingTransaction> records)
{
    const std::unique_ptr<DepositRule> rule = SavingPlanRules::ruleOf(plan);
    QList<SavingTransaction> schedule = rule ? rule->calculateAllTransactions() : QList<SavingTransaction>();
    // Rules without a schedule and rules that cannot be read end here, with the records in the
    // order they came.
    if (schedule.isEmpty())
        return records;
    if (records.isEmpty())
        return schedule;
    const bool daily = SavingPlanFigures::isDailyList(plan);
    // The keys are taken before records grows, so planned entries are compared with real deposits
    // and not with each other.
    std::vector<MatchKey> recorded;
    recorded.reserve(records.size());
    for (const SavingTransaction &r : records)
        recorded.push_back(matchKey(r, daily));
    // binary_search below needs the keys in this order.
    std::sort(recorded.begin(), recorded.end());
    const qsizetype recordCount = records.size();
    for (SavingTransaction &p : schedule) {
        if (!std::binary_search(recorded.begin(), recorded.end(), matchKey(p, daily)))
            records << std::move(p);
    }
    // If nothing was added, the incoming order is left alone. The sort is stable, and the records
    // come first in the list, so at equal times a record stands before a planned entry.
    if (records.size() > recordCount)
        std::stable_sort(records.begin(), records.end(),
            [](const SavingTransaction &a, const SavingTransaction &b) { return a.time < b.time; });
    return records;
}

// Returns true once the write has succeeded, even if the presenter has gone meanwhile. On failure
// neither the view nor a running load is disturbed.
QCoro::Task<bool> SavingDetailPresenterImpl::cancelDeposit(SavingTransaction record)
{
    QPointer self = this;
    auto write = cancelWrite(
        SessionContext::instance().loginUserId(), record.transid.value_or(QString()), record.billid);
    const Result<EmptyValue> done = co_await std::move(write);
    if (!done)
        co_return false;
    if (self) {
        // A load begun before the cancellation read the deposit: it must not land now.
        ++_serial;
        // Must follow the new serial: a load started by this refresh takes a later number and
        // stays current.
        if (_view)
            _view->refreshDetailPage();
    }
    co_return true;
}

// Uses no member after the wait, so it needs no QPointer. The view is not called; the caller acts
// on the result, and deleteWrite refreshes the home list.
QCoro::Task<bool> SavingDetailPresenterImpl::deletePlan(QString planId, bool deleteBills)
{
    auto write = deleteWrite(SessionContext::instance().loginUserId(), std::move(planId), deleteBills);
    const Result<qint64> done = co_await std::move(write);
    co_return done.ok();
}
