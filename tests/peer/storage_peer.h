#pragma once

#include "peer/stand_in_server.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <map>

// The object storage's upload side on a StandInServer: the form upload at
// "/" and the resumable upload under "/buckets/". Only the configured token
// is accepted (more can be added, and any can be revoked as the real
// storage refuses an expired one); stored objects can be read back.
class StoragePeer {
public:
    StoragePeer(StandInServer &server, QString token);

    void acceptToken(const QString &token);
    void revokeToken(const QString &token);
    QByteArray object(const QString &key) const;
    QStringList objectKeys() const;
    // Uploads refused for their token so far.
    int refusals() const;
    int partRequests() const;
    // The resumable upload answers the part with this number with 500 once.
    void failPartOnce(int partNumber);

private:
    PeerResponse handleForm(const PeerRequest &r);
    PeerResponse handleParts(const PeerRequest &r);

    bool accepts(const QString &token);

    QSet<QString> _tokens;
    int _refusals = 0;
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
