/*
 * Decides whether analytics calls go out and passes them to one client, built when first needed by
 * a replaceable factory. init() turns the deploy settings and device details into a config for the
 * factory. The reporting methods check the enable flag first, then fetch the client through
 * _safePanel(), which runs init() if there is none. The default client copies the config into the
 * panel's options, with eventFilter as the filter, and starts its calls as coroutines that nobody
 * waits for, so callers get no result.
 */
#include "utils/open_panel.h"

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "services/openpanel/open_panel.h"

#include <QDebug>

namespace {
class OpenPanelClient : public AnalyticsClient {
public:
    explicit OpenPanelClient(const AnalyticsClientConfig &c)
    {
        openpanel::OpenPanelOptions o;
        o.clientId = c.clientId;
        o.clientSecret = c.clientSecret;
        o.apiUrl = c.apiUrl;
        o.filter = &OpenPanel::eventFilter;
        o.appName = c.appName;
        o.appVersion = c.appVersion;
        o.appBuildNumber = c.buildNumber;
        o.platform = c.platform;
        o.platformVersion = c.platformVersion;
        o.verbose = c.verbose;
        _panel = std::make_unique<openpanel::AppPanel>(std::move(o));
    }
    void track(const QString &name, const Json &properties) override
    {
        fireAndForget(trackTask(_panel.get(), name, properties), "analytics track");
    }
    void identify(const Json &profile) override
    {
        fireAndForget(identifyTask(_panel.get(), profile), "analytics identify");
    }

private:
    // A static coroutine that takes name and properties by value: the copies live in its frame and
    // so outlast both the references track() received and the return of track() itself.
    static QCoro::Task<> trackTask(openpanel::AppPanel *panel, QString name, Json properties)
    {
        co_await panel->track(name, properties);
    }
    static QCoro::Task<> identifyTask(openpanel::AppPanel *panel, Json profile)
    {
        co_await panel->identify(profile);
    }
    // The client lives until the process ends, so the raw pointers above stay valid.
    std::unique_ptr<openpanel::AppPanel> _panel;
};

std::unique_ptr<AnalyticsClient> makeRealClient(const AnalyticsClientConfig &c)
{
    return std::make_unique<OpenPanelClient>(c);
}

OpenPanel::ClientFactory &factory()
{
    static OpenPanel::ClientFactory f = makeRealClient;
    return f;
}
} // namespace

OpenPanel &OpenPanel::instance()
{
    static OpenPanel panel;
    return panel;
}

void OpenPanel::setClientFactory(ClientFactory f)
{
    // Takes effect when the next client is built; an existing client stays in use.
    factory() = f ? std::move(f) : ClientFactory(makeRealClient);
}

void OpenPanel::resetForTest()
{
    // The installed factory is kept; only the client and the flag go back to their initial state.
    instance()._client.reset();
    instance()._enable = true;
}

bool OpenPanel::eventFilter(const Json &event)
{
    // The order matters, since each test makes the next lookup valid. A payload name of
    // "app_start" passes, "debug_x" is refused, and so is a name that is missing or not a string.
    if (!event.is_object() || !event.contains("payload") || !event["payload"].is_object())
        return false;
    const Json &payload = event["payload"];
    if (!payload.contains("name") || !payload["name"].is_string())
        return false;
    return !QString::fromStdString(payload["name"].get<std::string>()).startsWith(QLatin1String("debug_"));
}

QString OpenPanel::cleanPlatformVersion(const QString &osVersion)
{
    QString out;
    out.reserve(osVersion.size());
    for (const QChar c : osVersion) {
        // Only U+4E00 to U+9FA5 is dropped, so other characters such as full-width digits pass
        // unchanged. "系统10（22H2）" gives "10(22H2)".
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5)
            continue;
        if (c == QChar(0xFF08))
            out.append(QLatin1Char('('));
        else if (c == QChar(0xFF09))
            out.append(QLatin1Char(')'));
        else
            out.append(c);
    }
    return out;
}

AnalyticsClientConfig OpenPanel::buildConfig(bool verbose)
{
    const DeviceInfoCompat &d = DeviceInfoCompat::instance();
    AnalyticsClientConfig c;
    c.clientId = DeploySettings::value(QStringLiteral("analytics_client_id"));
    c.clientSecret = DeploySettings::value(QStringLiteral("analytics_client_secret"));
    c.apiUrl = DeploySettings::value(QStringLiteral("analytics_api_url"));
    c.appName = DeploySettings::value(QStringLiteral("analytics_app_name"));
    c.appVersion = d.packageInfo.version;
    c.buildNumber = d.packageInfo.buildNumber;
    c.platform = d.osName;
    c.platformVersion = cleanPlatformVersion(d.osVersion);
    c.verbose = verbose;
    return c;
}

void OpenPanel::init(bool enable, bool verbose)
{
    // With a client in place even the enable argument is ignored; setEnable() changes the flag
    // from then on.
    if (_client)
        return;
    _enable = enable;
    _client = factory()(buildConfig(verbose));
}

AnalyticsClient *OpenPanel::_safePanel()
{
    if (!_client) {
        qInfo("OpenPanel not initialized. init now with default config.");
        // init() also sets _enable to true by default. The reporting methods return before this
        // point while the flag is false, so an earlier setEnable(false) is not undone here.
        init();
    }
    return _client.get();
}

void OpenPanel::identifyUser(const QString &profileId)
{
    if (!_enable)
        return;
    // The client is null if the factory returned null; the call is then dropped, and the next one
    // tries to build a client again.
    if (AnalyticsClient *client = _safePanel())
        client->identify(Json { { "profileId", toStd(profileId) } });
}

void OpenPanel::trackEvent(const QString &name, std::optional<Json> extraParams)
{
    if (!_enable)
        return;
    // Parameters that are absent or not an object, an array for instance, are replaced by an empty
    // object; the event itself is still tracked.
    if (AnalyticsClient *client = _safePanel())
        client->track(name, extraParams && extraParams->is_object() ? *extraParams : Json::object());
}

void OpenPanel::trackError(const QString &message, std::optional<QString> stackTrace)
{
    if (!_enable)
        return;
    Json props { { "error_message", toStd(message) } };
    // Without a trace the key is left out, not set to an empty value.
    if (stackTrace)
        props["stack_trace"] = toStd(*stackTrace);
    if (AnalyticsClient *client = _safePanel())
        client->track(QStringLiteral("error"), props);
}

void OpenPanel::trackAppStart(const QString &startType)
{
    if (!_enable)
        return;
    if (AnalyticsClient *client = _safePanel())
        client->track(QStringLiteral("app_start"), Json { { "start_type", toStd(startType) } });
}
