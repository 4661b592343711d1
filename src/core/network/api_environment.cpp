/*
 * Holds the one environment the request layer reads its surroundings from. current() creates it
 * from defaults() on first use, so requests work before start-up has wired anything, and install()
 * replaces it as a whole. The members are functions, so host, proxy, locale and device facts are
 * fetched at the time of each call. User id and token are not members but are read from the
 * session context.
 */
#include "core/network/api_environment.h"

#include "common/deploy/deploy_settings.h"
#include "core/session/session_context.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QLocale>

QString apiDefaultText(const QString &key)
{
    // Built once, on the first call.
    static const QHash<QString, QString> texts = {
        { QStringLiteral("network_error_retry"), QStringLiteral("Request failed, please try again later") },
        { QStringLiteral("network_error_timeout"), QStringLiteral("Request failed: Connection timed out") },
        { QStringLiteral("network_error_common"), QStringLiteral("Request failed") },
        { QStringLiteral("network_error_connection"),
            QStringLiteral("Request failed. Please check your internet connection.") },
        { QStringLiteral("network_error_reply_too_large"),
            QStringLiteral("The server's answer is too large.") },
        { QStringLiteral("server_trust_changed_short"),
            QStringLiteral(
                "The server's certificate has changed since you trusted it: the connection was refused.") },
        { QStringLiteral("server_trust_untrusted_short"),
            QStringLiteral(
                "The server's certificate is not trusted. Choose the server again under Location to check "
                "it.") },
        { QStringLiteral("login_check_not"), QStringLiteral("Please log in first") },
        { QStringLiteral("login_session_expired"),
            QStringLiteral("Your sign-in has expired, please sign in again") },
    };
    // An unknown key comes back as itself, so a missing entry shows up as its key and not as an
    // empty message.
    return texts.value(key, key);
}

ApiEnvironment ApiEnvironment::defaults()
{
    ApiEnvironment env;
    env.apiHost = [] { return QString(); };
    env.serverProxy = [] { return QString(); };
    env.signOut = [] {};
    env.toast = [](const QString &text) { qInfo("toast: %s", qPrintable(text)); };
    env.text = apiDefaultText;
    // The facts are gathered when the function is called, not when the defaults are built, so an
    // application version set later is still picked up.
    env.device = [] {
        ApiDeviceFacts facts;
        facts.packageName = DeploySettings::value(QStringLiteral("app_package_name"));
        facts.versionName = QCoreApplication::applicationVersion();
        facts.buildNumber = QStringLiteral("0");
        return facts;
    };
    env.languageCode = [] { return QStringLiteral("zh"); };
    env.countryCode = [] { return QStringLiteral("CN"); };
    // Computed on each call, so a daylight-saving change is followed. UTC+8 gives 28800.
    env.timeZoneOffsetSec = [] { return qint64(QDateTime::currentDateTime().offsetFromUtc()); };
    return env;
}

ApiEnvironment &ApiEnvironment::current()
{
    static ApiEnvironment env = defaults();
    return env;
}

void ApiEnvironment::install(ApiEnvironment env)
{
    // Members left empty keep their defaults, so callers wire only what they hold.
    const ApiEnvironment d = defaults();
    // Calling an empty std::function throws std::bad_function_call, so each member needs its line
    // below. A new function member without one could be installed empty.
    auto fill = [](auto &member, const auto &fallback) {
        if (!member)
            member = fallback;
    };
    fill(env.apiHost, d.apiHost);
    fill(env.serverProxy, d.serverProxy);
    fill(env.signOut, d.signOut);
    fill(env.toast, d.toast);
    fill(env.text, d.text);
    fill(env.device, d.device);
    fill(env.languageCode, d.languageCode);
    fill(env.countryCode, d.countryCode);
    fill(env.timeZoneOffsetSec, d.timeZoneOffsetSec);
    // Assigns into the existing object, so references from current() stay valid and see the new
    // members. Gaps were filled from defaults(), not from the environment installed before.
    current() = std::move(env);
}

QString ApiEnvironment::heldToken() const
{
    return SessionContext::instance().heldToken();
}

QString ApiEnvironment::loginUserId() const
{
    return SessionContext::instance().loginUserId();
}

bool ApiEnvironment::signedIn() const
{
    // Either one alone is not enough: a user id whose token is gone counts as signed out.
    return !loginUserId().isEmpty() && !heldToken().isEmpty();
}
