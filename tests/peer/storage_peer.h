#pragma once

#include "peer/stand_in_server.h"

#include <QHash>
#include <QMutex>
#include <map>

// The object storage's upload side on a StandInServer: the form upload at
// "/" and the resumable upload under "/buckets/". Only the configured token
// is accepted; stored objects can be read back.
class StoragePeer {
public:
    StoragePeer(StandInServer &server, QString token);

    QByteArray object(const QString &key) const;
    int partRequests() const;
    // The resumable upload answers the part with this number with 500 once.
    void failPartOnce(int partNumber);

private:
    PeerResponse handleForm(const PeerRequest &r);
    PeerResponse handleParts(const PeerRequest &r);

    QString _token;
    mutable QMutex _mutex;
    QHash<QString, QByteArray> _objects;
    struct Upload {
        QString key;
        std::map<int, QByteArray> parts;
    };
    QHash<QString, Upload> _uploads;
    int _nextUpload = 1;
    int _partRequests = 0;
    int _failPart = 0;
};
