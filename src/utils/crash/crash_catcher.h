#pragma once

#include "utils/crash/crashkit/crash_kit_handler.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

// How the catcher treats reports; the same in development and release builds.
struct CrashCatcherOptions {
    // How long a report's handler is waited for before it counts as lost.
    int handlerTimeoutMs = 5000;
    // An identical report within this time of the previous one is dropped.
    int duplicateWindowMs = 3000;
};

// Catches what nobody else caught: fatal Qt messages, std::terminate,
// exceptions that escape event handlers (through the application's notify)
// and fire-and-forget tasks. Every report goes to one handler, silently (no
// dialog); by default that is CrashKitHandler.
class CrashCatcher {
public:
    using Handler = std::function<QCoro::Task<bool>(CrashReport)>;

    // Installs the Qt message handler and the terminate handler. A second
    // call only replaces the options and the handler.
    static void install(CrashCatcherOptions options = {}, Handler handler = &CrashKitHandler::handle);
    static bool installed();

    // One caught error. Before install it is only logged.
    static void report(const QString &error, std::optional<QString> stackTrace = std::nullopt);
    static void reportException(std::exception_ptr error, const char *where);

    // Lets the uploads of reports made just now leave before the process
    // dies: runs the UI thread's loop until no more than `baseline`
    // background tasks are running, for at most the handler time-out.
    static void drainBeforeExit(int baseline);

    // Uninstalls and forgets the last report.
    static void resetForTest();

    // Text of an exception for a report.
    static QString describe(std::exception_ptr error);
};
