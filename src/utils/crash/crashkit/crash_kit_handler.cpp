/*
 * Passes uncaught errors on to OpenPanel as analytics events. handle asks the on/off switch first,
 * then drops the toolkit's layout warnings, and sends what is left through uploadLog. uploadLog
 * and uploadCrash do not look at the switch themselves.
 */
#include "utils/crash/crashkit/crash_kit_handler.h"

#include "core/config/api_configs.h"
#include "utils/crash/crashkit/app_error_whitelist.h"
#include "utils/open_panel.h"

namespace {
std::function<bool()> &source()
{
    static std::function<bool()> s;
    return s;
}
std::optional<bool> &cached()
{
    static std::optional<bool> c;
    return c;
}
} // namespace

void CrashKitHandler::setEnabledSource(std::function<bool()> s)
{
    source() = std::move(s);
    // Forgets the answer kept from the old source, so the next report asks the new one.
    cached().reset();
}

void CrashKitHandler::resetForTest()
{
    source() = nullptr;
    cached().reset();
}

QCoro::Task<bool> CrashKitHandler::handle(CrashReport report)
{
    if (!cached())
        cached() = source() ? source()() : ApiConfigs::enableCrashKit();
    if (!*cached())
        co_return true;
    QString message = report.error;
    if (AppErrorWhiteList::shouldIgnore(message))
        co_return true;
    message = AppErrorWhiteList::filterErrorMsg(message);
    QString stack;
    if (report.stackTrace) {
        // Each line gets its own ending, the last one too: "a\nb" becomes "a\r\nb\r\n".
        for (const QString &line : report.stackTrace->split(QLatin1Char('\n')))
            stack += line + QStringLiteral("\r\n");
    }
    uploadLog(message, report.stackTrace ? std::optional<QString>(stack) : std::nullopt);
    co_return true;
}

void CrashKitHandler::uploadLog(const QString &message, std::optional<QString> stackTrace)
{
    OpenPanel::instance().trackError(message, std::move(stackTrace));
}

void CrashKitHandler::uploadCrash(const QString &message)
{
    OpenPanel::instance().trackError(message, std::nullopt);
}
