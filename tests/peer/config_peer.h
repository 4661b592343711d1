#pragma once

#include "peer/stand_in_server.h"

#include <QMutex>

// The maker's configuration host on a StandInServer: serves the files a
// test puts under their paths ("/dv.json", mirrors, "/vorazura.json") and
// answers 404 for any other path. Faults come from the server itself.
class ConfigPeer {
public:
    explicit ConfigPeer(StandInServer &server);

    void setFile(const QByteArray &path, const Json &content);
    void setRawFile(const QByteArray &path, const QByteArray &body);
    void removeFile(const QByteArray &path);
    // The paths requested so far, in order.
    QList<QByteArray> requestedPaths() const;
    QString url(const QByteArray &path) const;

private:
    PeerResponse handle(const PeerRequest &request);

    StandInServer &_server;
    mutable QMutex _mutex;
    std::map<QByteArray, QByteArray> _files;
};
