/*
 * Runs a real server on a temporary directory for tests and talks to it over HTTP as a signed
 * client. The fixture builds a config for SQLite or for a throwaway PostgreSQL database, start()
 * creates the server from it, and client() hands out a client with the same signing constants and
 * package name. Requests go from form fields through signing to a parsed JSON envelope. Between
 * stop() and the next start() the fixture keeps the port bound with a socket of its own.
 */
#include "server/server_fixture.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>

#include "common/time/clock.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
struct PgAddress {
    QString host;
    int port = 5432;
    QString user;
};

// Needs at least three colon-separated fields, and ignores those after the third. For example,
// "localhost:5433:me" gives host "localhost", port 5433 and user "me", while "localhost:5433"
// gives nullopt.
std::optional<PgAddress> pgAddress()
{
    // "host:port:user" of the cluster ./dev test starts; unset without one.
    const QString address = qEnvironmentVariable("DOVANE_TEST_PG");
    const QStringList fields = address.split(QLatin1Char(':'));
    if (address.isEmpty() || fields.size() < 3)
        return std::nullopt;
    return PgAddress { fields[0], fields[1].toInt(), fields[2] };
}

// Runs one statement on the cluster's maintenance database.
bool pgAdmin(const QString &statement)
{
    const auto a = pgAddress();
    if (!a)
        return false;
    // Qt keeps connections in a process-wide registry by name, and adding a name already in use
    // replaces the older connection, so each call takes a fresh number.
    static QAtomicInteger<int> n;
    const QString name = QStringLiteral("pg-admin-%1").arg(n.fetchAndAddOrdered(1));
    bool ok = false;
    {
        // This block ends the life of db and the query before removeDatabase() runs; Qt warns that
        // the connection is still in use if either outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(a->host);
        db.setPort(a->port);
        db.setUserName(a->user);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(statement);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

// An envelope with ec 8888 carries a second JSON document as a string in "em". With em =
// {"code":5} the result is 5; another ec, unparsable text or a missing code gives 0.
int TestClient::Answer::innerCode() const
{
    if (ec() != 8888)
        return 0;
    const Json inner = parseJsonOrDiscarded(QString::fromStdString(envelope.value("em", std::string())));
    return inner.is_object() ? inner.value("code", 0) : 0;
}

TestClient::TestClient(QString baseUrl, SigningConstants signing, QString packageName)
    : _base(std::move(baseUrl))
    , _k(std::move(signing))
    , _package(std::move(packageName))
{
}

QByteArray TestClient::formBody(const Fields &fields)
{
    QByteArray body;
    for (const auto &f : fields) {
        // A field adds at least '=', so the body is empty only before the first one, even if that
        // field's name and value are both empty. Encoding turns '&' inside a value into %26, which
        // keeps it apart from this separator.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return body;
}

QList<QPair<QByteArray, QByteArray>> TestClient::signedHeaders(const QString &path) const
{
    // "account/register" splits into module "account" and action "register". The path must come
    // without a leading slash, which would leave the module empty; postRaw() adds the slash for
    // the URL.
    const QString module = path.section(QLatin1Char('/'), 0, 0);
    const QString action = path.section(QLatin1Char('/'), 1, 1);
    // The token is computed from this same id, module and action, so Reqidv2, Ctrl, Act and Tok
    // have to come from one call.
    const QString reqId
        = Security::buildRequestId(_k, _package, nowMs(), QStringLiteral("100"), module, action);
    QList<QPair<QByteArray, QByteArray>> h {
        { "Content-Type", "application/x-www-form-urlencoded" },
        { "devid", "test-device" },
        { "os", "7" },
        { "Pkg", _package.toUtf8() },
        { "Mk", "vudido" },
        { "Ctrl", module.toUtf8() },
        { "Act", action.toUtf8() },
        { "Reqidv2", reqId.toLatin1() },
        { "Tok", Security::buildRequestToken(_k, reqId, module, action).toLatin1() },
    };
    if (!_token.isEmpty())
        h.append({ "utoken", _token.toUtf8() });
    return h;
}

TestClient::Answer TestClient::post(const QString &path, const Fields &fields) const
{
    return postRaw(path, formBody(fields), {});
}

TestClient::Answer TestClient::postRaw(const QString &path, const QByteArray &body,
    const std::function<void(QList<QPair<QByteArray, QByteArray>> &)> &tamper) const
{
    QList<QPair<QByteArray, QByteArray>> headers = signedHeaders(path);
    // Runs after signing, so whatever it changes is sent without a new token being computed.
    // post() passes an empty function, which skips this.
    if (tamper)
        tamper(headers);
    httplib::Client cli(_base.toStdString());
    cli.set_read_timeout(60, 0);
    // This stand-in device takes any certificate: the app's own checks are
    // what the TLS tests are about.
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    cli.enable_server_certificate_verification(false);
#endif
    httplib::Headers h;
    std::string contentType = "application/x-www-form-urlencoded";
    for (const auto &[k, v] : headers) {
        // httplib takes the content type as a separate argument to Post(), so it is kept out of
        // the header map to avoid sending it twice. A tampered value still gets through.
        if (k.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = v.toStdString();
        else
            h.emplace(k.toStdString(), v.toStdString());
    }
    const auto res = cli.Post(("/" + path).toStdString(), h, body.toStdString(), contentType);
    Answer a;
    // No HTTP response arrived, for instance on a refused connection or a timeout, so the answer
    // keeps its default values.
    if (!res)
        return a;
    a.status = res->status;
    a.envelope = parseJsonOrDiscarded(QByteArray::fromStdString(res->body));
    return a;
}

const char *backendName(Backend b)
{
    return b == Backend::Postgres ? "Postgres" : "Sqlite";
}

bool postgresAvailable()
{
    return pgAddress().has_value();
}

std::vector<Backend> testBackends()
{
    std::vector<Backend> out { Backend::Sqlite };
    if (postgresAvailable())
        out.push_back(Backend::Postgres);
    return out;
}

SigningConstants ServerFixture::testSigning()
{
    SigningConstants k;
    k.timeAddend = 12345678;
    k.requestIdSuffix = QStringLiteral("abcdefghijklmnopqrst");
    k.tokenDigits = QStringLiteral("7654321");
    k.innerSuffix = QStringLiteral("zyxwvutsrqponm");
    return k;
}

// Backend::Postgres may be passed only when postgresAvailable() is true, because the address is
// dereferenced here unchecked.
ServerFixture::ServerFixture(Backend backend)
{
    _config.dataDir = _dir.path();
    _config.signing = testSigning();
    _config.packageNames = QStringList { testPackage() };
    _config.codeSeparator = QStringLiteral("#d$");
    if (backend == Backend::Postgres) {
        static QAtomicInteger<int> n;
        const auto a = pgAddress();
        // The process id separates test processes running at once and the counter separates
        // fixtures within one: process 4242 gets dovane_test_4242_0, then dovane_test_4242_1. The
        // drop that follows clears a leftover from an earlier process with the same id.
        _pgDatabase = QStringLiteral("dovane_test_%1_%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(n.fetchAndAddOrdered(1));
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + _pgDatabase);
        pgAdmin(QStringLiteral("CREATE DATABASE ") + _pgDatabase);
        _config.database.driver = QStringLiteral("postgres");
        _config.database.pgHost = a->host;
        _config.database.pgPort = a->port;
        _config.database.pgUser = a->user;
        _config.database.pgDatabase = _pgDatabase;
    }
}

// The server goes first, so that it no longer uses the database when it is dropped; FORCE ends
// sessions that are still connected.
ServerFixture::~ServerFixture()
{
    stop();
    releasePort();
    if (!_pgDatabase.isEmpty())
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + _pgDatabase + QStringLiteral(" WITH (FORCE)"));
}

bool ServerFixture::start()
{
    // A non-empty result from finish() makes start() return false without recording a test
    // failure, unlike a failed server start below.
    if (!_config.finish().isEmpty())
        return false;
    // The socket held since stop() would otherwise block a server that binds the same port.
    releasePort();
    _server = std::make_unique<DovaneServer>(_config);
    QString error;
    if (!_server->start(&error)) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << error.toStdString();
        return false;
    }
    return true;
}

void ServerFixture::stop()
{
    if (!_server)
        return;
    // Read before reset(), which destroys the server. A second stop() returns above and leaves the
    // held socket in place.
    const int port = _server->port();
    _server.reset();
    releasePort();
    // Any address, so a free port looked for on any of them skips this one;
    // reusable, so neither the closed connections nor the restart are refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd >= 0
        && (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0
            || ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof(a)) != 0)) {
        ::close(fd);
        return;
    }
    // Bound but never listening, so the port stays taken while connections to it are refused. If
    // socket() failed, fd is negative, which releasePort() treats as nothing held.
    _heldSocket = fd;
}

void ServerFixture::releasePort()
{
    if (_heldSocket >= 0)
        ::close(_heldSocket);
    _heldSocket = -1;
}

// Call only after start() has created the server and before stop(), since _server is dereferenced.
TestClient ServerFixture::client() const
{
    // The signature the server was started with (a test may start it with
    // the app's own).
    return TestClient(_server->baseUrl(), _config.signing, _config.packageNames.value(0, testPackage()));
}

QString ServerFixture::outboxCode(const QString &address) const
{
    QFile f(_config.outboxPath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString code;
    const QString to = QStringLiteral("to=") + address + QLatin1Char(' ');
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (line.contains(to))
            code = line.section(QStringLiteral("code="), 1).trimmed();
    return code;
}

// Requests a code, reads it back from the outbox file, then registers with it and the MD5 hex of
// the password. Returns the session token, or an empty string if either request fails, in which
// case userId is left untouched.
QString ServerFixture::registerUser(const QString &address, const QString &password, QString *userId)
{
    const TestClient c = client();
    const auto sent = c.post(QStringLiteral("account/getverifycode"), { { "v", address }, { "t", "1" } });
    if (sent.ec() != 200)
        return {};
    const Json v { { "name", "Test" }, { "gender", "0" }, { "pwd", toStd(Security::md5Hex(password)) },
        { "code", toStd(outboxCode(address)) }, { "account", toStd(address) }, { "avatar", nullptr } };
    const auto a = c.post(QStringLiteral("account/register"), { { "v", dumpJsonText(v) } });
    if (a.ec() != 200)
        return {};
    if (userId)
        *userId = fromStd(a.data()["user"].value("id", std::string()));
    return fromStd(a.data().value("token", std::string()));
}
