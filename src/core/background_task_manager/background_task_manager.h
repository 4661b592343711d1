#pragma once

#include <QCoro/QCoroTask>

#include <optional>

// Asks the platform to keep running while images upload. This desktop has
// no such facility: start gives none and end gives false.
class BackgroundTaskManager {
public:
    static QCoro::Task<std::optional<int>> startBackgroundTask();
    static QCoro::Task<bool> endBackgroundTask(int taskId);
};
