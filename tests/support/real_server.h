#pragma once

#include "common/json/json.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// dovane-server itself, run inside the test process: 127.0.0.1 on an
// ephemeral port, a fresh data folder, SQLite or the PostgreSQL cluster that
// DOVANE_TEST_PG names ("host:port:user"; a database of its own per server).
//
// It checks requests with the client's deployment settings as they stand
// when start() runs (the signing constants, the code digest's separator),
// so call installTestSigning() first; any package name is accepted. Then
// pointClientHere() sends every host of the client to it, exactly as the
// app's "--server URL" does, and the client's own request layer, sync and
// presenters talk to it unchanged.
//
//     installTestSigning();
//     RealServer server;
//     ASSERT_TRUE(server.start());
//     server.pointClientHere();
//     ... LoginPresenter().getVerifyCode(address, 1) ...
//     const QString code = server.outboxCode(address);
//
// For faults use the stand-ins in tests/peer: this server only keeps data.
// Not copyable; stop() (or the destructor) ends the server and drops its
// data.
class RealServer {
public:
    enum class Backend { Sqlite, Postgres };
    // SQLite always; PostgreSQL too when DOVANE_TEST_PG is set.
    static std::vector<Backend> backends();
    static const char *backendName(Backend backend);

    explicit RealServer(Backend backend = Backend::Sqlite);
    ~RealServer();
    RealServer(const RealServer &) = delete;
    RealServer &operator=(const RealServer &) = delete;

    // False (with a test failure naming why) when it cannot listen.
    bool start();
    void stop();
    bool running() const;

    // From the next start on, https with a self-signed certificate of its
    // own for 127.0.0.1 and localhost, made in its data folder as
    // `dovane-server --make-certificate` makes one; each call makes a new one
    // (the server's owner replacing it).
    void makeOwnCertificate();
    // The certificate served (PEM), and its fingerprint as the server prints it.
    QString certificatePath() const;
    QString fingerprint() const;
    // The port of the next start (0: any free one), and the one listened on.
    void setPort(int port);
    int port() const;

    // "http://127.0.0.1:<port>" (https with a certificate).
    QString baseUrl() const;
    QString dataDir() const;
    // Every host of the client at this server (OwnServer::apply), and the
    // shared request client dropped so the next request goes here.
    void pointClientHere() const;
    // The code the server last wrote to its outbox for `address`; empty
    // when none.
    QString outboxCode(const QString &address) const;

    // A user made through the server's own operations (registration with
    // the outbox code), for tests that sign in by other means than the
    // sign-in pages. Empty fields when the server refused.
    struct User {
        QString id;
        QString token;
    };
    User registerUser(const QString &address, const QString &password);
    // Another sign-in of a registered user, as a second device of theirs
    // signs in: a token of its own. Empty fields when the server refused.
    User signIn(const QString &address, const QString &password);
    // `who` asks for `path` as another device of theirs would: the answer's
    // "ec", or the inner code of an 8888 refusal (40005: the token is not
    // live); the answer's data in `data` when given.
    int ask(const User &who, const QString &path, const QList<QPair<QString, QString>> &fields = {},
        Json *data = nullptr);
    // The rows the server keeps of the user's own, outside the books they
    // share: accounts of money and their groups, trend values, budgets,
    // cards, schedules, saving plans, imports, tags, live tokens and the
    // default book's bills and categories.
    int ownRows(const QString &userId);

    // Every "table.column" where a row still names the user: their id as a
    // text value, "u:<id>", their id quoted inside stored JSON, or their
    // address, or one of `also` (the digests of tokens they had). Read from
    // the schema, so a table added later is checked too.
    QStringList traces(const QString &userId, const QString &address, const QStringList &also = {});
    // The digests of the user's tokens, each device's key in the sync marks.
    QStringList tokenDigests(const QString &userId);
    // A picture stored for the user under `key` as an upload of theirs
    // would store it; false when the server refused it.
    bool storeFile(const User &who, const QString &key);
    // The regular files under the server's stored-files folder.
    int storedFileCount() const;

    // A book the user makes through "book/submit"; its id, or 0 when refused.
    qint64 createBook(const User &owner, const QString &name);

    // The live bills the user can see on the server (their default book's
    // and those of the books they are a member of), as stored.
    std::vector<Json> bills(const QString &userId);

    // The ids of the categories the server keeps of the user's default book.
    QList<qint64> categoryIds(const QString &userId);

    // The server's daily jobs for `day` (repeat tasks and instalment plans
    // due by then, among others), as its own daily thread runs them.
    void runDay(const QDate &day);

    // Pull pages of at most `bills` rows, so a test pages through a few
    // bills; 0 goes back to the server's own size. Server-wide: set it
    // while one server runs, and reset it at the end.
    static void setPullPageSize(int bills);

private:
    struct Impl;
    std::unique_ptr<Impl> _d;
};
