#include "utils/logger/logger.h"

#include "account/account_manager.h"
#include "core/config/deploy_settings.h"

#include <QDebug>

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
    if (!gEnabled)
        return;
    if (sink()) {
        sink()(level, message);
        return;
    }
    switch (level) {
    case Level::Debug:
        qDebug().noquote() << message;
        break;
    case Level::Info:
        qInfo().noquote() << message;
        break;
    case Level::Warning:
        qWarning().noquote() << message;
        break;
    case Level::Error:
        qCritical().noquote() << message;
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
        if (d.trimmed() == id)
            return true;
    }
    return false;
}
