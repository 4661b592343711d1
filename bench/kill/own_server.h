#pragma once

#include "common/deploy/security.h"
#include "common/json/json.h"

#include <QString>

#include <functional>
#include <memory>

class DovaneServer;

// A signed-in user written straight into the server's store; gives the token.
QString addSignedInUser(DovaneServer &server, const QString &id, const QString &emailDomain);

// dovane-server in this process on a data folder of its own (SQLite), for
// the large first pull from our own server rather than the stand-in.
class OwnServer {
public:
    OwnServer(const QString &dataDir, const SigningConstants &signing, const QString &packageName);
    ~OwnServer();
    bool start(QString *error);
    QString baseUrl() const;
    // A signed-in user written straight into the store; gives the token.
    QString addUser(const QString &id);
    // `count` bills made by `billAt(i)`, stored as the devices' pushes store
    // them, `batch` per transaction; false when the server refused one.
    bool pushBills(const QString &userId, qint64 count, int batch, const std::function<Json(qint64)> &billAt);

private:
    std::unique_ptr<DovaneServer> _server;
};
