#pragma once

#include "peer/api_peer.h"

#include <QMutex>
#include <QString>

#include <map>

// The server's account operations on an API stand-in, per user: a profile
// ("name", "avatar", "phone", "email", "time", "platform", "weixinid",
// "appleid"), a password kept only as a salted hash of the digest the client
// sends, and the signed-in devices.
// - "user/update": "v" a JSON object with "name" and/or "avatar"; a blank
//   name is refused (400).
// - "account/bindwx": a "wxcode" already bound to another user is refused
//   with 8888/40006; otherwise the WeChat id is set. Answers {"user"}.
// - "account/unbind": "pt" 2, 6 or 7 clears that binding; unbinding the
//   only way left to sign in is refused (8888/40020); other kinds 400.
// - "account/loginrecords2": {"list": [...]}, as stored.
// - "account/removelogin": removes the record "did" when its "v" matches;
//   an unknown record is refused (404).
// - "account/cancelaccount": "pwd" must be the password's digest (8888/40002
//   otherwise); the account and its tokens are gone.
// - "account/cancelthirdaccount": "pt" and "access_token" must match the
//   outside account set with setOutsideAccount.
class AccountPeer {
public:
    // The api peer hands this peer's profiles back in its start-up reply:
    // keep this one until the server has stopped.
    explicit AccountPeer(ApiPeer &api);
    AccountPeer(const AccountPeer &) = delete;
    AccountPeer &operator=(const AccountPeer &) = delete;

    // The user's profile fields (merged over the defaults) and password.
    void setProfile(const QString &userId, const Json &fields, const QString &password = QString());
    Json profile(const QString &userId) const;
    void setOutsideAccount(const QString &userId, int kind, const QString &accessToken);
    // A signed-in device of the user.
    void addDevice(const QString &userId, qint64 id, const QString &deviceId, const QString &name,
        qint64 time, bool current = false);
    Json devices(const QString &userId) const;
    bool deleted(const QString &userId) const;
    int calls(const char *action) const;

private:
    struct Account {
        Json profile = Json::object();
        QString salt;
        QString passwordHash;
        int outsideKind = 0;
        QString outsideToken;
        Json devices = Json::array();
        bool deleted = false;
    };
    Account &account(const QString &userId);
    static QString hash(const QString &salt, const QString &digest);
    void count(const char *action);

    ApiPeer &_api;
    mutable QMutex _mutex;
    std::map<QString, Account> _accounts;
    std::map<std::string, int> _calls;
};
