#include "core/async/fire_and_forget.h"

#include "utils/crash/crash_catcher.h"

#include <QDebug>
#include <atomic>
#include <exception>

namespace {
std::atomic<int> gRunning { 0 };

QCoro::Task<> guarded(QCoro::Task<> task, const char *what)
{
    ++gRunning;
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning("后台任务异常 %s: %s", what, e.what());
        CrashCatcher::reportException(std::current_exception(), what);
    } catch (...) {
        qWarning("后台任务异常 %s", what);
        CrashCatcher::reportException(std::current_exception(), what);
    }
    --gRunning;
}
} // namespace

int FireAndForget::running()
{
    return gRunning;
}

void fireAndForget(QCoro::Task<> task, const char *what)
{
    // Tasks start eagerly; a dropped task keeps running and frees itself at its end.
    auto running = guarded(std::move(task), what);
    Q_UNUSED(running);
}
