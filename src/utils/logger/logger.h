#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

// The developer log: prints only in development builds; release builds
// print nothing through it. Debug lines print only when the "dovane.debug"
// logging rule is on, never in a normal run. Never pass a secret or the
// contents of a record (a bill's remark or amount) to it: name records by id.
// The category of the developer lines written straight to a stream; its
// debug level is off unless the logging rules turn it on.
Q_DECLARE_LOGGING_CATEGORY(lcDovane)

class Logger {
public:
    enum class Level { Debug, Info, Warning, Error };
    using Sink = std::function<void(Level, const QString &)>;

    static bool enabled();
    static void setEnabled(bool on);
    // Tests capture the lines; nullptr restores the console.
    static void setSink(Sink sink);
    static void write(Level level, const QString &message);
};

// Developer information (debug toasts, the money-format line of the
// settings): only for the build's developer accounts ("developer_user_ids",
// comma-separated) when one of them is signed in.
bool showDebugInfo();

void loge(const QString &message, const QString &error = QString());
void logw(const QString &message);
void logd(const QString &message);
