/*
 * Decides which address requests and resources go to. An own server comes first; otherwise the
 * region mark of ImageHostConfig selects one of two LocationHostConfig objects, which resolves the
 * picked, announced or default host. These objects, the resource host and the proxy are set up on
 * first use and live in one process-wide state, so the update methods change memory and store
 * alike. Picking a host or setting a proxy also drops the shared HTTP client; recording an
 * announced host does not.
 */
#include "core/config/server_host_config.h"

#include "common/deploy/deploy_settings.h"
#include "core/config/image_host_config.h"
#include "core/config/own_server.h"
#include "core/kv/kv.h"
#include "core/network/api_http_client.h"

#include <memory>

namespace {
// A null pointer or an optional without a value means not read yet. A proxy that was read and
// found absent is kept as an empty text instead.
struct HostState {
    std::unique_ptr<LocationHostConfig> china;
    std::unique_ptr<LocationHostConfig> overseas;
    std::optional<QString> resHost;
    std::optional<QString> proxy;
};

HostState &state()
{
    static HostState s;
    return s;
}

std::optional<QString> storedText(const QString &key)
{
    try {
        return KV::getSysString(key);
    } catch (const KVTypeError &) {
        return std::nullopt;
    }
}

// The label of a listed host: the text between the scheme and the first dot.
QString hostLabel(const QString &url)
{
    QString rest = url;
    for (const QLatin1String scheme : { QLatin1String("https://"), QLatin1String("http://") }) {
        if (rest.startsWith(scheme)) {
            rest = rest.mid(scheme.size());
            break;
        }
    }
    // A host that reads east.example after its scheme gives "client-east"; without any dot, the
    // whole rest is used, a port or slash included.
    const int dot = rest.indexOf(QLatin1Char('.'));
    return QStringLiteral("client-") + (dot < 0 ? rest : rest.left(dot));
}
} // namespace

LocationHostConfig &ServerHostConfig::_getChinaConfig()
{
    HostState &s = state();
    if (!s.china) {
        const QString builtIn = DeploySettings::value(QStringLiteral("api_host_china"));
        const QString stored = storedText(QStringLiteral("api_host")).value_or(QString());
        // A stored empty text counts as absent too. The chosen default also heads the list offered
        // for selection.
        const QString def = stored.isEmpty() ? builtIn : stored;
        s.china = std::make_unique<LocationHostConfig>(
            QString(), def, QStringList { def, DeploySettings::value(QStringLiteral("api_host_china_2")) });
    }
    return *s.china;
}

LocationHostConfig &ServerHostConfig::_getOverseasConfig()
{
    HostState &s = state();
    if (!s.overseas) {
        // Unlike the mainland set, no stored entry overrides this default, and the list offers
        // this one host only.
        const QString def = DeploySettings::value(QStringLiteral("api_host_overseas"));
        s.overseas
            = std::make_unique<LocationHostConfig>(QStringLiteral("overseas"), def, QStringList { def });
    }
    return *s.overseas;
}

LocationHostConfig &ServerHostConfig::_getCurrentConfig()
{
    // The region is asked for on each call, so a switch takes effect without rebuilding either
    // set.
    return ImageHostConfig::isOverseas() ? _getOverseasConfig() : _getChinaConfig();
}

QString ServerHostConfig::getCurrentHost()
{
    // An own server replaces every built-in host and any stored choice.
    if (const QString own = OwnServer::current(); !own.isEmpty())
        return own;
    return _getCurrentConfig().getCurrentHost();
}

QString ServerHostConfig::getSelectHost()
{
    // Answers the region's own pick even while an own server is in use, unlike getCurrentHost.
    return _getCurrentConfig().getSelectHost();
}

QList<Host> ServerHostConfig::getSelectHostList()
{
    QList<Host> hosts;
    for (const QString &url : _getCurrentConfig().hostList())
        hosts.append({ hostLabel(url), url });
    return hosts;
}

void ServerHostConfig::updateSelectHost(const QString &host)
{
    // Saved for the region in force; the other region's pick stays as it is.
    _getCurrentConfig().saveSelectHost(host);
    ApiHttpClient::dropShared();
}

void ServerHostConfig::updateConfigHost(const QString &host)
{
    // Goes to the mainland set whatever region is in force, so hosts announced for both regions
    // can be kept side by side.
    _getChinaConfig().saveConfigHost(host);
}

void ServerHostConfig::updateOverSeasConfigHost(const QString &host)
{
    _getOverseasConfig().saveConfigHost(host);
}

QString ServerHostConfig::getResUrl(const QString &path)
{
    // An own server's address ends in "/", so a path without a leading slash joins it with exactly
    // one.
    return _getResHost() + path;
}

QString ServerHostConfig::_getResHost()
{
    // Asked before the cache, so an own server's address is never stored in resHost and cannot
    // linger there after forget.
    if (const QString own = OwnServer::current(); !own.isEmpty())
        return own;
    HostState &s = state();
    if (!s.resHost)
        s.resHost = storedText(QStringLiteral("configkit_res_host"))
                        .value_or(DeploySettings::value(QStringLiteral("res_host")));
    return *s.resHost;
}

void ServerHostConfig::updateResHost(const QString &host)
{
    state().resHost = host;
    KV::saveSysString(QStringLiteral("configkit_res_host"), host);
}

QString ServerHostConfig::getServerProxy()
{
    HostState &s = state();
    if (!s.proxy)
        s.proxy = storedText(QStringLiteral("server_proxy")).value_or(QString());
    return *s.proxy;
}

void ServerHostConfig::setServerProxy(const QString &proxy)
{
    // No proxy is an absent key, not an empty text.
    if (proxy.isEmpty())
        KV::removeSys(QStringLiteral("server_proxy"));
    else
        KV::saveSysString(QStringLiteral("server_proxy"), proxy);
    // An empty text is cached although the key was removed, which spares getServerProxy another
    // read.
    state().proxy = proxy;
    ApiHttpClient::dropShared();
}

void ServerHostConfig::resetForTest()
{
    // Member by member: assigning a fresh HostState trips a false
    // maybe-uninitialized warning on the optionals in optimised builds.
    HostState &s = state();
    s.china.reset();
    s.overseas.reset();
    s.resHost.reset();
    s.proxy.reset();
    // The mark is cached outside HostState but selects the set in use, so it has to be forgotten
    // together with the sets.
    ImageHostConfig::resetForTest();
}
