#pragma once

#include "peer/stand_in_server.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

// The object storage's download side on a StandInServer: GET of a stored
// object's address under "/img/" (keys with their size suffix). Unknown
// keys answer 404; faults are the server's own (setFault on the path).
class StorageDownloadPeer {
public:
    explicit StorageDownloadPeer(StandInServer &server);

    // The address prefix that bills' image keys follow ("http://127.0.0.1:port/img/").
    QString host() const;
    void put(const QString &path, QByteArray bytes);
    // How often an object was asked for.
    int gets(const QString &path) const;

private:
    StandInServer &_server;
    mutable QMutex _mutex;
    QHash<QString, QByteArray> _objects;
    QHash<QString, int> _gets;
};
