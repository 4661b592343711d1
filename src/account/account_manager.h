#pragma once

#include "core/json/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Process-wide holder of the signed-in user and the user's token. Signed in
// means both are held. The user is kept in its JSON form (the user record's
// own writer); its id is a text.
class AccountManager {
public:
    static AccountManager &instance();
    // Tests: drop the held state (the stored one is the settings store's).
    static void resetForTest();

    // Called after a sign-in so the automation shortcuts reload their setup.
    static void setLoginRefreshHook(std::function<void()> hook);

    // Restores the user, then the token, from the settings store.
    std::optional<Json> init();

    QString getLoginUserId() const;
    bool isSignedIn() const { return _user.has_value() && _token.has_value(); }
    const std::optional<Json> &user() const { return _user; }
    const std::optional<QString> &token() const { return _token; }

    // Holds both values without storing them; true when both are present.
    bool onPreLogin(std::optional<Json> user, std::optional<QString> token);
    void notifyLogin();
    // Replaces and stores the held user; false for none.
    QCoro::Task<bool> updateInfo(std::optional<Json> user);

    // The persisting steps shared with the sign-in completion and sign-out.
    bool _saveUserInfo(const std::optional<Json> &user);
    bool _saveToken(const std::optional<QString> &token);
    void _setToken(std::optional<QString> token) { _token = std::move(token); }
    void _setUser(std::optional<Json> user) { _user = std::move(user); }
    // "account.change" and "account.refresh" carry the signed-in state.
    static void _sendEvent(const QString &event, bool signedIn);

    static const QString kUserKey;        // "u_account_datav2"
    static const QString kOldUserKey;     // "u_account_data"
    static const QString kTokenPrefix;    // "u_actok2_"
    static const QString kOldTokenPrefix; // "u_actok_"

    // The id of a user object: its "id" as text, empty when it has none.
    static QString userIdOf(const Json &user);
    // The user reader's rule: none for a non-object or one without "id".
    static std::optional<Json> readUser(const Json &value);

private:
    AccountManager() = default;
    void _readUser();
    void _readToken();

    std::optional<Json> _user;
    std::optional<QString> _token;
};
