/*
 * Routes fatal Qt messages, terminate calls and explicitly reported errors into one asynchronous
 * handler, using a single process-wide state. report() filters repeats and starts the handler as a
 * background task. The two fatal hooks then drain that task before passing control to whatever was
 * installed before them, because the process is about to end. install() must come first, or
 * reports are merely logged.
 */
#include "utils/crash/crash_catcher.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
struct State {
    bool installed = false;
    CrashCatcherOptions options;
    CrashCatcher::Handler handler;
    QtMessageHandler previousMessageHandler = nullptr;
    std::terminate_handler previousTerminate = nullptr;
    QString lastError;
    qint64 lastAtMs = 0;
    bool reporting = false;
};
State &state()
{
    static State s;
    return s;
}

QCoro::Task<> runHandler(CrashCatcher::Handler handler, CrashReport report, int timeoutMs)
{
    // Shared with the timer callback, which can fire after this coroutine's frame is gone. The
    // timer only logs a late handler; it does not cancel it.
    auto done = std::make_shared<bool>(false);
    if (QCoreApplication::instance()) {
        const QString error = report.error;
        QTimer::singleShot(timeoutMs, QCoreApplication::instance(), [done, error] {
            if (!*done)
                qWarning().noquote() << "crash handler timed out:" << error.left(200);
        });
    }
    co_await handler(std::move(report));
    *done = true;
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::optional<QString> where;
        if (context.function || context.file) {
            where = QString::fromUtf8(context.function ? context.function : "?") + QStringLiteral(" (")
                + QString::fromUtf8(context.file ? context.file : "?") + QLatin1Char(':')
                + QString::number(context.line) + QLatin1Char(')');
        }
        // Counted before reporting so that only the new task is waited for: with 2 running, the
        // report makes 3 and the drain ends at 2. If the report is dropped as a duplicate, the
        // drain ends at once.
        const int before = FireAndForget::running();
        CrashCatcher::report(message, where);
        CrashCatcher::drainBeforeExit(before);
    }
    if (QtMessageHandler previous = state().previousMessageHandler)
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

[[noreturn]] void onTerminate()
{
    const std::exception_ptr error = std::current_exception();
    const int before = FireAndForget::running();
    // There is no current exception when std::terminate was called directly, and describe() must
    // not be given a null pointer because rethrowing one is undefined.
    CrashCatcher::report(error ? CrashCatcher::describe(error) : QStringLiteral("std::terminate"));
    CrashCatcher::drainBeforeExit(before);
    if (std::terminate_handler previous = state().previousTerminate)
        previous();
    // A terminate handler must not return, so this ends the process if there was no previous one
    // or it came back.
    std::abort();
}
} // namespace

void CrashCatcher::install(CrashCatcherOptions options, Handler handler)
{
    State &s = state();
    s.options = options;
    s.handler = handler ? std::move(handler) : Handler(&CrashKitHandler::handle);
    // Hooking twice would store onMessage and onTerminate as their own predecessors, and each
    // would then call itself without end.
    if (s.installed)
        return;
    s.installed = true;
    s.previousMessageHandler = qInstallMessageHandler(onMessage);
    s.previousTerminate = std::set_terminate(onTerminate);
}

bool CrashCatcher::installed()
{
    return state().installed;
}

void CrashCatcher::report(const QString &error, std::optional<QString> stackTrace)
{
    State &s = state();
    if (!s.installed || s.reporting) {
        qWarning().noquote() << "未处理的错误:" << error;
        return;
    }
    const qint64 now = nowMs();
    // Only the text is compared, not the trace. A dropped repeat leaves lastAtMs alone, so with a
    // 3000 ms window an error at 1000 is reported, its repeat at 3500 is dropped and one at 4200
    // is reported again.
    if (error == s.lastError && now - s.lastAtMs < s.options.duplicateWindowMs)
        return;
    s.lastError = error;
    s.lastAtMs = now;
    // An error raised while reporting is only logged, so a failing upload
    // cannot report itself in a loop.
    s.reporting = true;
    fireAndForget(
        runHandler(s.handler, CrashReport { error, std::move(stackTrace) }, s.options.handlerTimeoutMs),
        "crash report");
    s.reporting = false;
}

QString CrashCatcher::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

void CrashCatcher::reportException(std::exception_ptr error, const char *where)
{
    const QString text = describe(error);
    report(where ? QString::fromUtf8(where) + QStringLiteral(": ") + text : text);
}

void CrashCatcher::drainBeforeExit(int baseline)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Uploads run on the UI thread's loop; another thread cannot wait for them.
    if (!app || QThread::currentThread() != app->thread())
        return;
    QElapsedTimer timer;
    timer.start();
    // Processing events by hand lets the upload advance although the normal loop will not resume.
    // Each pass handles events for up to 20 ms, and the handler time-out bounds the whole wait.
    while (FireAndForget::running() > baseline && timer.elapsed() < state().options.handlerTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void CrashCatcher::resetForTest()
{
    State &s = state();
    // The previous handlers are put back before the state that remembers them is cleared. Without
    // an install there is nothing to restore.
    if (s.installed) {
        qInstallMessageHandler(s.previousMessageHandler);
        std::set_terminate(s.previousTerminate);
    }
    s = State {};
}
