/*
 * Carries out the save, toggle and delete of a repeat task. Each hands WriteService::submit three
 * steps: the server call, the storing of its reply in the local tables and the announcement to the
 * rest of the app. The helpers in the detail namespace are the storing and announcing steps,
 * shared where save and toggle treat a reply alike.
 */
#include "core/cycle/repeattask/repeat_task_writes.h"

#include "core/cycle/cycle_writes.h"
#include "core/eventbus/event_bus.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/repeat_task_dao.h"

namespace repeat_writes_detail {
const QString kRefreshEvent = QStringLiteral("repeattask_refresh_loc");

void announce(const RepeatTaskSubmitBean &bean)
{
    cycle_writes::announceBills(bean.bills);
    EventBus::instance().sendEvent(kRefreshEvent);
}

// A reply's task counts only when it names its row.
bool carriesTask(const RepeatTaskSubmitBean &bean)
{
    return bean.task.taskId.has_value();
}

// A reply without bills gives an empty list, so callers needn't tell the two cases apart.
std::vector<Bill> billsOf(const RepeatTaskSubmitBean &bean)
{
    return bean.bills ? std::vector<Bill>(bean.bills->begin(), bean.bills->end()) : std::vector<Bill>();
}

// Task and bills go to the DAO in one call. When the reply names no row, the task is passed as
// none and the bills are still handed over. The bean is taken by value so that it lives as long as
// the coroutine.
QCoro::Task<> storeSaved(RepeatTaskSubmitBean bean)
{
    std::optional<RepeatTask> task;
    if (carriesTask(bean))
        task = bean.task;
    auto write = RepeatTaskDao().saveTaskWithBills(std::move(task), billsOf(bean));
    co_await std::move(write);
}

// Tries three ways in order: the reply's own task, then a status change on the existing row, then,
// if that change reports nothing done, inserting the opened task with the new status.
QCoro::Task<> storeToggled(RepeatTaskSubmitBean bean, RepeatTask opened)
{
    RepeatTaskDao dao;
    if (carriesTask(bean)) {
        auto write = dao.saveTaskWithBills(bean.task, billsOf(bean));
        co_await std::move(write);
        co_return;
    }
    if (opened.taskId) {
        // The flip starts from the status the page opened with, not from the stored row, which may
        // differ by now.
        const int status = RepeatTaskWrites::toggledStatus(opened.status);
        auto change = dao.changeStatus(*opened.taskId, status);
        const auto changed = co_await std::move(change);
        if (!changed) {
            opened.status = status;
            auto write = dao.insertOrReplace(opened);
            co_await std::move(write);
        }
    }
    // Reached only when the reply had no usable task, since the branch above already passed its
    // bills along. It runs even if the opened task has no id.
    auto bills = cycle_writes::storeBills(bean.bills);
    co_await std::move(bills);
}
} // namespace repeat_writes_detail

namespace RepeatTaskWrites {

// The user id and the JSON are fixed before the submit and captured by value, so the write needs
// nothing from the caller afterwards.
QCoro::Task<Result<RepeatTaskSubmitBean>> save(RepeatTask record)
{
    const QString userId = SessionContext::instance().loginUserId();
    const Json map = record.toJson();
    auto write = WriteService::submit(
        "repeat task save", [userId, map] { return RepeatTaskAPI().submit(userId, map); },
        [](RepeatTaskSubmitBean bean) { return repeat_writes_detail::storeSaved(std::move(bean)); },
        [](const RepeatTaskSubmitBean &bean, std::monostate) { repeat_writes_detail::announce(bean); });
    co_return co_await std::move(write);
}

QCoro::Task<Result<RepeatTaskSubmitBean>> toggle(RepeatTask task)
{
    const QString userId = SessionContext::instance().loginUserId();
    // A task without an id is sent as -1; storeToggled checks the id itself, so -1 never reaches
    // the local table from there.
    const qint64 id = task.taskId.value_or(-1);
    auto write = WriteService::submit(
        "repeat task toggle", [userId, id] { return RepeatTaskAPI().toggle(userId, id); },
        [task](
            RepeatTaskSubmitBean bean) { return repeat_writes_detail::storeToggled(std::move(bean), task); },
        [](const RepeatTaskSubmitBean &bean, std::monostate) { repeat_writes_detail::announce(bean); });
    co_return co_await std::move(write);
}

QCoro::Task<Done> remove(qint64 taskId)
{
    const QString userId = SessionContext::instance().loginUserId();
    // The reply carries no data, so the local removal works from the captured id, and with no
    // bills to announce only the refresh event is sent.
    auto write = WriteService::submit(
        "repeat task delete", [userId, taskId] { return RepeatTaskAPI().deleteTask(userId, taskId); },
        [taskId](EmptyValue) { return cycle_writes::removeRow<RepeatTaskDao>(taskId); },
        [](const EmptyValue &, std::monostate) {
            EventBus::instance().sendEvent(repeat_writes_detail::kRefreshEvent);
        });
    const auto removed = co_await std::move(write);
    if (!removed)
        co_return removed.failure();
    co_return Done(std::monostate {});
}
} // namespace RepeatTaskWrites
