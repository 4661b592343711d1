/*
 * Creates network managers with an explicit proxy choice: the proxy under test first, then the
 * configured one, else a direct connection. _setProxy changes the client only once the text has
 * parsed, so the NoProxy set beforehand survives a rejected text.
 */
#include "core/network/proxy/proxy_http_overrides.h"

#include "core/network/api_environment.h"
#include "core/network/server_trust.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

std::optional<QString> ProxyHttpOverrides::testProxy;

bool ProxyHttpOverrides::_setProxy(QNetworkAccessManager *client, const QString &proxy)
{
    const QString text = proxy.trimmed();
    if (text.isEmpty())
        return false;
    // The last colon separates host and port and may not be the first character: "localhost:8080"
    // gives port 8080, while ":8080" and "localhost:70000" are rejected.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535) {
        qWarning("代理设置格式不正确，已忽略");
        return false;
    }
    // Every URL goes through the proxy; there is no direct fallback.
    client->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, text.left(colon), quint16(port)));
    return true;
}

QNetworkAccessManager *ProxyHttpOverrides::createHttpClient()
{
    auto *client = new QNetworkAccessManager();
    // Without a proxy the client connects directly, never through a system proxy.
    client->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    ServerTrust::guard(client);
    if (testProxy && _setProxy(client, *testProxy)) {
        testProxy.reset();
        return client;
    }
    // The result can be ignored, since without a usable setting the client stays on NoProxy.
    _setProxy(client, ApiEnvironment::current().serverProxy());
    return client;
}
