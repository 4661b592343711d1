#pragma once

#include "core/config/location_host_config.h"

#include <QList>
#include <QString>

// A host offered on the labs page.
struct Host {
    QString label;
    QString host;
    bool operator==(const Host &) const = default;
};

// Which API host requests go to (within the region's set), the resource
// host and the user's HTTP proxy. Values are read once and then cached.
class ServerHostConfig {
public:
    static QString getCurrentHost();
    static QString getSelectHost();
    static QList<Host> getSelectHostList();
    // A change of host takes effect with the next request.
    static void updateSelectHost(const QString &host);
    static void updateConfigHost(const QString &host);
    static void updateOverSeasConfigHost(const QString &host);

    // The resource host followed directly by the path (given without "/").
    static QString getResUrl(const QString &path);
    static QString _getResHost();
    static void updateResHost(const QString &host);

    static QString getServerProxy();
    static void setServerProxy(const QString &proxy);

    static LocationHostConfig &_getCurrentConfig();
    static LocationHostConfig &_getChinaConfig();
    static LocationHostConfig &_getOverseasConfig();

    // Forgets the sets and caches, as a new process would.
    static void resetForTest();
};
