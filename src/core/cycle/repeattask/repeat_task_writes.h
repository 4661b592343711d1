#pragma once

#include "common/records/repeat_task.h"
#include "core/network/api/repeat_task_api.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>

// The server operations of the repeat task editor, as writes that outlive
// the page: the local table changes only after the server accepted, and
// only from what it answered; the events go out after the local write.
namespace RepeatTaskWrites {
// Creates or updates a task. The reply's task replaces the row; the bills
// the server made are stored ("asset.refresh_force", then
// "bill.main_refresh_local"); "repeattask_refresh_loc" comes last.
QCoro::Task<Result<RepeatTaskSubmitBean>> save(RepeatTask record);
// Suspends a running task or resumes a suspended one. The row takes the
// task the server returned or, without one, only the flipped status of
// `task` (as the page opened it, never with unsaved edits).
QCoro::Task<Result<RepeatTaskSubmitBean>> toggle(RepeatTask task);
// Removes the task; the bills it made stay.
QCoro::Task<Done> remove(qint64 taskId);

// The status a toggle gives: 1 from 0, else 0.
inline int toggledStatus(const std::optional<int> &status)
{
    return status.value_or(1) == 0 ? 1 : 0;
}
} // namespace RepeatTaskWrites
