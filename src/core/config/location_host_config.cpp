/*
 * Resolves one region's API host: the user's pick wins, then the stored announced host, then the
 * built-in default. The two stored hosts are kept in the object after reading, and the save
 * methods update both object and store, so a saved host is seen at once.
 */
#include "core/config/location_host_config.h"

#include "core/kv/kv.h"

namespace {
QString withSlash(const QString &host)
{
    return host.endsWith(QLatin1Char('/')) ? host : host + QLatin1Char('/');
}

std::optional<QString> storedText(const QString &key)
{
    try {
        return KV::getSysString(key);
    } catch (const KVTypeError &) {
        // A value of another kind counts as absent, so the caller's fallback applies.
        return std::nullopt;
    }
}
} // namespace

LocationHostConfig::LocationHostConfig(QString name, QString defaultHost, QStringList hostList)
    : _name(std::move(name))
    , _defaultHost(std::move(defaultHost))
    , _hostList(std::move(hostList))
{
}

QString LocationHostConfig::getConfigHost()
{
    if (!_configHost.isEmpty())
        return _configHost;
    _configHost = withSlash(storedText(configHostKey()).value_or(_defaultHost));
    return _configHost;
}

QString LocationHostConfig::getSelectHost()
{
    if (_selectHost)
        return *_selectHost;
    const QString stored = storedText(selectHostKey()).value_or(QString());
    // An empty text must not become "/", since getCurrentHost takes empty to mean that nothing was
    // picked.
    _selectHost = stored.isEmpty() ? stored : withSlash(stored);
    return *_selectHost;
}

QString LocationHostConfig::getCurrentHost()
{
    const QString selected = getSelectHost();
    return selected.isEmpty() ? getConfigHost() : selected;
}

void LocationHostConfig::saveSelectHost(const QString &host)
{
    _selectHost = host;
    KV::saveSysString(selectHostKey(), host);
}

void LocationHostConfig::saveConfigHost(const QString &host)
{
    _configHost = host;
    KV::saveSysString(configHostKey(), host);
}
