#include "core/async/fire_and_forget.h"

#include <QDebug>
#include <exception>

namespace {
QCoro::Task<> guarded(QCoro::Task<> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning("后台任务异常 %s: %s", what, e.what());
    } catch (...) {
        qWarning("后台任务异常 %s", what);
    }
}
} // namespace

void fireAndForget(QCoro::Task<> task, const char *what)
{
    // Tasks start eagerly; a dropped task keeps running and frees itself at its end.
    auto running = guarded(std::move(task), what);
    Q_UNUSED(running);
}
