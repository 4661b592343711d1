#pragma once

#include <QString>

#include <optional>

class QNetworkAccessManager;

// The process-wide hook through which every HTTP client is made, so that a
// proxy the user configured (ApiEnvironment::serverProxy) or one under test
// applies to all of them.
class ProxyHttpOverrides {
public:
    // A new client with the proxy rule applied; the caller owns it.
    static QNetworkAccessManager *createHttpClient();

    // Routes every connection of the client through "host:port"; false,
    // changing nothing, for an empty or malformed text.
    static bool _setProxy(QNetworkAccessManager *client, const QString &proxy);

    // Serves exactly one client, then clears itself.
    static std::optional<QString> testProxy;
};
