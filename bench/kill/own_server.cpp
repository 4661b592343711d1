/*
 * Runs a DovaneServer inside the calling process and seeds its store through direct transactions,
 * with no request sent over the network. The constructor builds the server and start() brings it
 * up; addUser() supplies the id that pushBills() then stores bills under.
 */
#include "own_server.h"

#include "app/server.h"
#include "common/time/clock.h"
#include "modules/sync_store.h"
#include "util/secrets.h"

#include <cstdio>

OwnServer::OwnServer(const QString &dataDir, const SigningConstants &signing, const QString &packageName)
{
    ServerConfig config;
    config.dataDir = dataDir;
    config.signing = signing;
    config.packageNames = QStringList { packageName };
    // A settings problem is only printed; construction carries on with the same config.
    if (const QString bad = config.finish(); !bad.isEmpty())
        std::fprintf(stderr, "server settings: %s\n", qPrintable(bad));
    _server = std::make_unique<DovaneServer>(config);
}

// Defined here because the header only forward-declares DovaneServer, and unique_ptr needs the
// complete type to delete it.
OwnServer::~OwnServer() = default;

bool OwnServer::start(QString *error)
{
    return _server->start(error);
}

QString OwnServer::baseUrl() const
{
    return _server->baseUrl();
}

QString addSignedInUser(DovaneServer &server, const QString &id, const QString &emailDomain)
{
    // The caller gets the plain token; the tokens table receives only its digest.
    const QString token = Secrets::randomHex(24);
    server.context().store.transaction(Store::Kind::Write, [&](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO users (id, email, name, created_at) VALUES (?, ?, ?, 0)"),
            { id, id + QLatin1Char('@') + emailDomain, id });
        s.exec(QStringLiteral("INSERT INTO tokens (token_digest, id, user_id, created_at, expires_at) VALUES "
                              "(?, ?, ?, 0, ?)"),
            { Secrets::digest(token), s.nextId(QStringLiteral("token"), 1), id, qint64(4102444800) });
    });
    return token;
}

QString OwnServer::addUser(const QString &id)
{
    return addSignedInUser(*_server, id, QStringLiteral("pull.example"));
}

bool OwnServer::pushBills(
    const QString &userId, qint64 count, int batch, const std::function<Json(qint64)> &billAt)
{
    for (qint64 from = 0; from < count; from += batch) {
        Json changed = Json::array();
        // The last batch may be short: count 25 with batch 10 gives 0-9, 10-19 and 20-24. batch
        // must be positive, or from never advances.
        for (qint64 i = from; i < std::min(count, from + batch); ++i)
            changed.push_back(billAt(i));
        bool stored = false;
        _server->context().store.transaction(Store::Kind::Write, [&](Sql &s) {
            const ShelfReply r = SyncStore::pushBills(s, userId, changed, {}, nowSeconds());
            // A 200 reply naming fewer new ids than bills sent also counts as refused.
            stored = r.ec == 200 && r.data["sync_result"]["bill"]["new_ids"].size() == changed.size();
        });
        if (!stored)
            return false;
    }
    return true;
}
