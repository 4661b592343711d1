#pragma once

#include "common/deploy/security.h"
#include "peer/stand_in_server.h"

#include <QMutex>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>

// Envelope-level faults of the API stand-in.
enum class ApiFault {
    None,
    Http404, // no such route
    EmptyMessage, // "ec" other than 200 with an empty "em"
    InnerNotJson, // 8888 whose "em" is not JSON
    NoData, // 200 without "data"
    NoCode, // an envelope without "ec"
    DeadToken, // 8888 with inner code 40005
};

// The maker's API server as the client sees it: every operation is a form
// POST to "/module/action" answered with {"ec", "em", "data"}. It checks
// what the real server checks (signature headers, user token, "uid"
// belonging to that token), serves sign-in with server-side verification
// codes and salted password digests, and keeps a small store per user.
class ApiPeer {
public:
    ApiPeer(StandInServer &server, SigningConstants constants, QString packageName);
    ~ApiPeer();

    // A registered user with a password (the plain text; the client sends its digest).
    QString addUser(const QString &account, const QString &password, const QString &name = QString());
    // The user's nickname, as the profile answers it.
    void renameUser(const QString &userId, const QString &name);
    // A token for the user, as a sign-in would give.
    QString issueToken(const QString &userId);
    void killToken(const QString &token);
    // The verification code last sent to the account for that purpose.
    QString verificationCode(const QString &account, int purpose) const;
    // The code last sent for that purpose runs out: using it is refused as expired.
    void expireCode(const QString &account, int purpose);
    // Items of one list of a user ("categories", "tags", "tag_groups", "books", "assets", "groups", "cards").
    Json list(const QString &userId, const std::string &name) const;
    void putItem(const QString &userId, const std::string &name, Json item);
    Json userConfigs(const QString &userId) const;

    // Serves `path` ("module/action") behind the same checks as the
    // built-in operations; the handler gets the caller's user id.
    using UserOperation = std::function<PeerResponse(const PeerRequest &, const QString &userId)>;
    void addOperation(const char *path, UserOperation op);
    // The same for an operation open to callers who are not signed in (the
    // user id is then empty); a token that is sent is still checked.
    void addPublicOperation(const char *path, UserOperation op);
    // The profile another peer keeps for a user (none: this peer's own), so
    // the start-up reply hands back the same profile as that peer's pages.
    using ProfileSource = std::function<std::optional<Json>(const QString &userId)>;
    void setProfileSource(ProfileSource source);

    // The next `times` replies on `path` ("*" for any) carry the fault;
    // `code` is the "ec" of EmptyMessage.
    void failNext(const QByteArray &path, ApiFault fault, int times = 1, int code = 500);
    void clearFaults();

private:
    struct User {
        QString id;
        QString account;
        QString name;
        QString salt;
        QString passwordHash; // over the digest the client sends
        QString wxId;
        Json configs = Json::object();
        Json loginRecords = Json::array();
        std::map<std::string, Json> lists;
    };
    struct Call {
        const PeerRequest &request;
        QString userId; // empty on public operations
        QString field(const char *name) const { return request.formField(QString::fromLatin1(name)); }
        bool has(const char *name) const;
    };
    using Op = std::function<PeerResponse(Call &)>;
    struct FaultRule {
        ApiFault fault = ApiFault::None;
        int times = 0;
        int code = 500;
    };

    void on(const char *path, bool needsUser, Op op);
    PeerResponse handle(const PeerRequest &request, bool needsUser, const Op &op);
    std::optional<PeerResponse> refuseSignature(const PeerRequest &request) const;
    ApiFault takeFault(const QByteArray &path, int *code);
    void installOperations();
    void installListOperations();
    void installCategoryTagOperations(); // category_tag_operations.cpp
    std::optional<PeerResponse> control(const PeerRequest &request);

    bool isExpired(const QString &key, const QString &code) const;
    QString hashPassword(const QString &salt, const QString &clientDigest) const;
    Json userJson(const User &u) const;
    Json loginData(User &u, const PeerRequest &request);
    User *userByAccount(const QString &account);
    Json &userList(const QString &userId, const std::string &name);

    StandInServer &_server;
    SigningConstants _k;
    QString _package;
    mutable QMutex _mutex;
    std::map<QString, User> _users;
    std::map<QString, QString> _tokens; // live token to user id
    std::map<QString, QString> _codes; // account|purpose to code
    std::map<QString, QString> _expiredCodes;
    QString _codeSeparator; // of the code digest handed to the client
    std::map<QByteArray, FaultRule> _faults;
    ProfileSource _profileSource;
    int _nextUser = 100001;
    qint64 _nextId = 5000;
};

// Envelopes.
PeerResponse apiOk(const Json &data = Json::object(), const QString &em = QString());
PeerResponse apiError(int ec, const QString &em);
PeerResponse apiRefuse(int innerCode, const QString &msg); // 8888 with {"code", "msg"}
