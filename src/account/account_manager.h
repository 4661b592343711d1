#pragma once

#include "common/json/json.h"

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

    // What a sign-in and a sign-out reach beyond the holder: the current
    // book, the app lock, the per-user switches, the home-screen panels, the
    // feedback client and the analytics identity. Start-up wires them; each
    // left empty is skipped.
    struct SessionHooks {
        std::function<QCoro::Task<>()> reloadCurrentBook;
        std::function<void(const QString &userId)> clearAppLock;
        std::function<void()> resetUserSwitches;
        std::function<void()> refreshHomePanels;
        // The signed-in user, or none after a sign-out.
        std::function<void(const std::optional<Json> &user)> configureFeedback;
        std::function<void(const QString &id)> identifyAnalytics;
        std::function<QString()> deviceId; // empty when the device has none
    };
    static void setSessionHooks(SessionHooks hooks);

    // True when signed in; otherwise shows `toastMsg` (or the sign-in hint)
    // and gives false.
    bool checkLogin(std::optional<QString> toastMsg = std::nullopt) const;
    // The persisting half of a sign-in, after onPreLogin.
    QCoro::Task<> afterLogin();
    // Signs out: true at once, the rest completes asynchronously.
    bool onLogout();
    // The analytics identity of a signed-out device.
    static QString signedOutIdentity(const QString &deviceId);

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
    void _setToken(std::optional<QString> token);
    void _setUser(std::optional<Json> user);
    // "account.change" and "account.refresh" carry the signed-in state.
    static void _sendEvent(const QString &event, bool signedIn);

    static const QString kUserKey; // "u_account_datav2"
    static const QString kOldUserKey; // "u_account_data"
    static const QString kTokenPrefix; // "u_actok2_"
    static const QString kOldTokenPrefix; // "u_actok_"

    // The id of a user object: its "id" as text, empty when it has none.
    static QString userIdOf(const Json &user);
    // The user reader's rule: none for a non-object or one without "id".
    static std::optional<Json> readUser(const Json &value);

private:
    AccountManager() = default;
    QCoro::Task<> _logoutTail();
    // Hands the held id and token to the session context after each change.
    void publish() const;
    void _readUser();
    void _readToken();

    std::optional<Json> _user;
    std::optional<QString> _token;
};
