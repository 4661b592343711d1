/*
 * Connects the request layer to the application's account, toast, language and device holders.
 * build() starts from the defaults, puts hooks or the application's own holders over them, and
 * install() makes the result current. Most members are functions that ask their holder when
 * called, so a later change of language or device facts needs no new install.
 */
#include "core/network/api_environment_wiring.h"

#include "account/account_manager.h"
#include "common/deploy/deploy_settings.h"
#include "core/functions.h"
#include "core/l10n/language_manager.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "generated/l10n/s/login.h"
#include "generated/l10n/s/network.h"
#include "generated/l10n/s/server.h"

// The generated text is fetched on each call, so messages follow the current language. A key has
// to be listed here to be translated; one known only to apiDefaultText appears in English in every
// language.
QString ApiEnvironmentWiring::text(const QString &key)
{
    if (key == QLatin1String("network_error_retry"))
        return S::network_error_retry();
    if (key == QLatin1String("network_error_timeout"))
        return S::network_error_timeout();
    if (key == QLatin1String("network_error_common"))
        return S::network_error_common();
    if (key == QLatin1String("network_error_connection"))
        return S::network_error_connection();
    if (key == QLatin1String("network_error_reply_too_large"))
        return S::network_error_reply_too_large();
    if (key == QLatin1String("server_trust_changed_short"))
        return S::server_trust_changed_short();
    if (key == QLatin1String("server_trust_untrusted_short"))
        return S::server_trust_untrusted_short();
    if (key == QLatin1String("login_check_not"))
        return S::login_check_not();
    if (key == QLatin1String("login_session_expired"))
        return S::login_session_expired();
    // Keys not listed above get their English default, or come back unchanged when that has none
    // either.
    return apiDefaultText(key);
}

ApiEnvironment ApiEnvironmentWiring::build(ApiEnvironmentHooks hooks)
{
    // Starting from the defaults matters for members not set below: timeZoneOffsetSec keeps its
    // default, and so does serverProxy when no hook is given.
    ApiEnvironment env = ApiEnvironment::defaults();
    // The fallback reads the deployment setting at each call, not once at start-up.
    env.apiHost = hooks.apiHost ? hooks.apiHost
                                : [] { return DeploySettings::value(QStringLiteral("api_host_china")); };
    if (hooks.serverProxy)
        env.serverProxy = hooks.serverProxy;
    // Runs the account holder's logout when no hook replaces it.
    env.signOut = hooks.signOut ? hooks.signOut : [] { AccountManager::instance().onLogout(); };
    env.toast = [](const QString &t) { toast(t); };
    env.text = &ApiEnvironmentWiring::text;
    env.device = hooks.device ? hooks.device : &ApiEnvironmentWiring::deviceFacts;
    env.languageCode = [] { return LanguageManager::getCurrentLocaleNoneNull().languageCode; };
    // A locale without a country gives an empty text.
    env.countryCode
        = [] { return LanguageManager::getCurrentLocaleNoneNull().countryCode.value_or(QString()); };
    return env;
}

ApiDeviceFacts ApiEnvironmentWiring::deviceFacts()
{
    // Read at every request: the facts are filled by a start-up step that
    // runs after this environment is installed.
    const DeviceInfoCompat &info = DeviceInfoCompat::instance();
    ApiDeviceFacts facts;
    // An unknown device id becomes an empty text, the form ApiDeviceFacts uses for it.
    facts.deviceId = info.getDeviceIdOrNull().value_or(QString());
    facts.deviceBrand = info.deviceBrand;
    facts.deviceModel = info.deviceModel;
    facts.osVersion = info.osVersion;
    facts.packageName = info.packageInfo.packageName;
    facts.versionName = info.packageInfo.version;
    facts.buildNumber = info.packageInfo.buildNumber;
    return facts;
}

void ApiEnvironmentWiring::install(ApiEnvironmentHooks hooks)
{
    ApiEnvironment::install(build(std::move(hooks)));
}
