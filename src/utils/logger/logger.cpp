/*
 * Sends log lines to the console or to a replacement sink, and decides who sees developer
 * information. loge, logw and logd all end in Logger::write, which checks the global switch, then
 * the sink, then the logging category. showDebugInfo does not depend on that switch: it compares
 * the signed-in user's id with a list from the deploy settings.
 */
#include "utils/logger/logger.h"

#include "account/account_manager.h"
#include "common/deploy/deploy_settings.h"

#include <QDebug>
#include <QLoggingCategory>

// Debug lines are for the developer: off unless asked for with
// QT_LOGGING_RULES="dovane.debug=true"; information and worse always print.
Q_LOGGING_CATEGORY(lcDovane, "dovane", QtInfoMsg)

namespace {
#ifdef NDEBUG
bool gEnabled = false;
#else
bool gEnabled = true;
#endif
Logger::Sink &sink()
{
    static Logger::Sink s;
    return s;
}
} // namespace

bool Logger::enabled()
{
    return gEnabled;
}
void Logger::setEnabled(bool on)
{
    gEnabled = on;
}
void Logger::setSink(Sink s)
{
    sink() = std::move(s);
}

void Logger::write(Level level, const QString &message)
{
    // Checked before the sink, so a captured log stays empty too while logging is off.
    if (!gEnabled)
        return;
    // A sink receives every level, debug included, because the category's rules apply only to the
    // console output below.
    if (sink()) {
        sink()(level, message);
        return;
    }
    switch (level) {
    case Level::Debug:
        qCDebug(lcDovane).noquote() << message;
        break;
    case Level::Info:
        qCInfo(lcDovane).noquote() << message;
        break;
    case Level::Warning:
        qCWarning(lcDovane).noquote() << message;
        break;
    case Level::Error:
        qCCritical(lcDovane).noquote() << message;
        break;
    }
}

void loge(const QString &message, const QString &error)
{
    Logger::write(Logger::Level::Error, error.isEmpty() ? message : message + QLatin1Char('\n') + error);
}

void logw(const QString &message)
{
    Logger::write(Logger::Level::Warning, message);
}
void logd(const QString &message)
{
    Logger::write(Logger::Level::Debug, message);
}

bool showDebugInfo()
{
    const AccountManager &account = AccountManager::instance();
    if (!account.isSignedIn())
        return false;
    const QString id = account.getLoginUserId();
    if (id.isEmpty())
        return false;
    const QStringList developers = DeploySettings::value(QStringLiteral("developer_user_ids"))
                                       .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &d : developers) {
        // Trimmed so that a list written as "12, 34" still matches the id "34".
        if (d.trimmed() == id)
            return true;
    }
    return false;
}
