#pragma once

#include "common/json/json.h"
#include "store/store.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ServerContext;
namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// What an operation answers: the envelope {"ec", "em", "data"}.
struct Reply {
    Json envelope;
    // A refusal rolls its request back; this keeps what it wrote (a failed
    // attempt counted against a lock).
    bool keepWrites = false;
    // Members that go first in "data", already JSON text: a large list read
    // from storage goes out without being parsed and written again.
    std::vector<std::pair<std::string, QByteArray>> dataText;

    // The envelope as it goes on the wire.
    QByteArray text() const;
};
Reply ok(const Json &data = Json::object());
// A plain failure: the client shows "em".
Reply fail(int ec, const QString &em);
// 8888 with {"code", "msg"}: the failures the client tells apart by code
// (40005 signs it out).
Reply refuse(int innerCode, const QString &msg);

// The error codes this server answers with, as the client reads them.
namespace ErrorCode {
constexpr int kBadRequest = 400; // a field missing or malformed
constexpr int kNotFound = 404;
constexpr int kTooLarge = 413;
constexpr int kTooMany = 429;
constexpr int kServer = 500;
constexpr int kRefused = 8888;
// Inner codes of 8888.
constexpr int kBadSignature = 40001;
constexpr int kWrongPassword = 40002;
constexpr int kForbidden = 40003;
constexpr int kSignedOut = 40005;
constexpr int kNotSupported = 40007;
constexpr int kAccountExists = 40010;
constexpr int kWrongCode = 40011;
constexpr int kCodeExpired = 40012;
constexpr int kLocked = 40013;
} // namespace ErrorCode

// One request as an operation sees it, after the signature and token checks.
struct Call {
    ServerContext &ctx;
    QString module;
    QString action;
    QList<QPair<QString, QString>> fields; // form fields, in order, decoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QString userId; // empty on public operations called without a token
    QString tokenDigest; // of the token sent, empty when none
    QString clientAddress;
    Sql *sql = nullptr; // the request's transaction
    // The token sent is still to be looked up: the operation reads it with
    // its own first statements (see OperationTable::addReadingToken).
    bool tokenPending = false;

    // The first value of a form field, or a null QString when absent.
    QString field(const char *name) const;
    bool has(const char *name) const;
    QByteArray header(const char *name) const;
    // The address the asking client reaches this server at ("http://host:port",
    // no slash at the end): the configured public address, else the host the
    // request was sent to (each client is answered with the address it used,
    // so a second machine of a household gets one it can reach), else the
    // listen address.
    QString origin() const;
    Sql &db() const { return *sql; }
    // For operations that run their own transactions: `body` in one, with
    // db() reaching it meanwhile.
    void transaction(Store::Kind kind, const std::function<void()> &body);
    // A caller who is not signed in lets signed-in devices' writes go first.
    Store::Turn writeTurn() const;

    // The token's row as read (its user and expiry), or none when the token
    // sent is not live: the refusal to answer, if any. Otherwise the caller
    // is that user, and a token in use gets a full life again (written with
    // `db`).
    struct TokenRow {
        QString userId;
        qint64 expiresAt = 0;
    };
    std::optional<Reply> takeToken(const std::optional<TokenRow> &row, Sql &db);
    // Looks the token sent up with `db` (for a pending one, the request's own
    // transaction); the refusal to answer, if any.
    std::optional<Reply> lookUpToken(Sql &db);
};

enum class Access {
    Public, // answered without a token; a token sent is still checked
    SignedIn, // needs a live token
};

// The address a client reaches this server at, from the Host header it sent
// (see Call::origin); for the routes that are not operations.
QString originOf(const ServerContext &ctx, const QByteArray &host);

using Handler = std::function<Reply(Call &)>;
// Routes that are not operations (stored files); they run their own checks.
using RawHandler = std::function<void(ServerContext &, const httplib::Request &, httplib::Response &)>;

struct Operation {
    Access access = Access::SignedIn;
    Store::Kind kind = Store::Kind::Read; // Write: one write transaction
    Handler handler;
    // The handler opens its transactions itself (Call::transaction), so
    // slow work between them, such as a password check, holds no lock.
    bool ownTransactions = false;
    // The handler reads the token with its first statements (on PostgreSQL,
    // a round trip less) and must have taken it before it answers.
    bool readsToken = false;
};

// Every operation by "module/action". Each module file fills its part from
// a static installer, so modules are added without touching one another:
//   static const ModuleInstaller install("book", [](OperationTable &t) { t.add("book/list", ...); });
class OperationTable {
public:
    void add(const QString &path, Access access, Store::Kind kind, Handler handler);
    // An operation that runs in transactions of its own making.
    void addSteps(const QString &path, Access access, Handler handler);
    // A signed-in operation that, on PostgreSQL, reads the token sent with
    // its own first statements (Call::tokenPending until Call::takeToken).
    void addReadingToken(const QString &path, Store::Kind kind, Handler handler);
    // Routes are tried in `order`, lowest first (a catch-all takes a high one).
    void addRaw(const QString &method, const QString &pattern, RawHandler handler, int order = 100);
    const Operation *find(const QString &path) const;
    QStringList paths() const;

    struct RawRoute {
        QString method;
        QString pattern; // a regular expression on the path, as cpp-httplib takes it
        RawHandler handler;
        int order = 100;
    };
    std::vector<RawRoute> rawRoutes() const;

    // The table of every installed module.
    static OperationTable build();

private:
    std::map<QString, Operation> _ops;
    std::vector<RawRoute> _raw;
};

struct ModuleInstaller {
    using Install = void (*)(OperationTable &);
    ModuleInstaller(const char *name, Install install);
};
