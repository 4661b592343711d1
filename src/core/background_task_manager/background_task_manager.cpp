/*
 * Both coroutines finish without waiting on anything, and the task id is ignored.
 */
#include "core/background_task_manager/background_task_manager.h"

QCoro::Task<std::optional<int>> BackgroundTaskManager::startBackgroundTask()
{
    co_return std::nullopt;
}

QCoro::Task<bool> BackgroundTaskManager::endBackgroundTask(int)
{
    co_return false;
}
