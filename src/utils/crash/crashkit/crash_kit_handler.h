#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// An uncaught error as the crash catcher hands it over.
struct CrashReport {
    QString error;
    std::optional<QString> stackTrace;
};

// The only report handler of the crash catcher: turns uncaught errors into
// analytics error events, unless the server switched crash reports off.
class CrashKitHandler {
public:
    // Always completes with true: the report counts as handled.
    static QCoro::Task<bool> handle(CrashReport report);
    static void uploadLog(const QString &message, std::optional<QString> stackTrace = std::nullopt);
    static void uploadCrash(const QString &message);

    // Where "crashkit_enable" comes from (the server-pushed settings unless
    // replaced); read at the first report and kept.
    static void setEnabledSource(std::function<bool()> source);
    static void resetForTest();
};
