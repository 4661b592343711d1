#pragma once

#include "app/server.h"
#include "common/json/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A client as the app is one: signed form POSTs to "module/action".
class TestClient {
public:
    TestClient(QString baseUrl, SigningConstants signing, QString packageName);
    void setToken(const QString &token) { _token = token; }
    const QString &token() const { return _token; }

    struct Answer {
        int status = 0; // HTTP status, 0 when nothing came back
        Json envelope;
        int ec() const { return envelope.value("ec", -1); }
        // The inner code of an 8888 refusal, 0 otherwise.
        int innerCode() const;
        const Json &data() const { return envelope["data"]; }
    };
    using Fields = QList<QPair<QString, QString>>;
    Answer post(const QString &path, const Fields &fields = {}) const;
    // The same with the headers changed by `tamper` after signing.
    Answer postRaw(const QString &path, const QByteArray &body,
        const std::function<void(QList<QPair<QByteArray, QByteArray>> &)> &tamper) const;

    QList<QPair<QByteArray, QByteArray>> signedHeaders(const QString &path) const;
    static QByteArray formBody(const Fields &fields);

private:
    QString _base;
    SigningConstants _k;
    QString _package;
    QString _token;
};

// Which storage a test runs on: SQLite in the data folder, or the
// PostgreSQL cluster named by DOVANE_TEST_PG ("host:port:user"), each test
// in a database of its own.
enum class Backend { Sqlite, Postgres };
const char *backendName(Backend b);
// True when a PostgreSQL cluster was given to the tests.
bool postgresAvailable();
// The backends to run a storage test on.
std::vector<Backend> testBackends();

// The real server on 127.0.0.1, an ephemeral port, a fresh data folder.
class ServerFixture {
public:
    explicit ServerFixture(Backend backend = Backend::Sqlite);
    ~ServerFixture();
    // Settings the test wants changed before start.
    ServerConfig &config() { return _config; }
    bool start();
    void stop();

    DovaneServer &server() { return *_server; }
    QString dataDir() const { return _dir.path(); }
    // The code last written to the outbox for that address, empty when none.
    QString outboxCode(const QString &address) const;
    // Registers and signs in a user through the operations; gives the token.
    QString registerUser(const QString &address, const QString &password, QString *userId = nullptr);
    TestClient client() const;
    static SigningConstants testSigning();
    static QString testPackage() { return QStringLiteral("com.test.server"); }

private:
    QTemporaryDir _dir;
    ServerConfig _config;
    std::unique_ptr<DovaneServer> _server;
    QString _pgDatabase; // dropped at the end
    // The stopped server's port, bound but not listening, so no other test
    // process is given it before a restart on the same port.
    int _heldSocket = -1;
    void releasePort();
};
