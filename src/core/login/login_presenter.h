#pragma once

#include "bean/user.h"
#include "core/network/parser/login_data_parser.h"
#include "core/presenter/presenter.h"

#include <QString>

#include <optional>

// The server side of signing in, registering, setting a password and
// binding an account, and what a completed sign-in stores. Every call
// answers a value; server messages were already shown by the request layer.
// Passwords are sent only as their digest and never kept.
class LoginPresenter : public Presenter {
public:
    explicit LoginPresenter(QObject *parent = nullptr);

    // Password sign-in with the trimmed account and password; true when the
    // account holder now holds the user (the page is about to close).
    QCoro::Task<bool> login(QString account, QString password);
    // WeChat code sign-in.
    QCoro::Task<bool> loginByWeChat(QString code, bool webAuth);
    // Hands a sign-in reply to the account holder, stores the server-side
    // settings, the books and the current book's categories, and only then
    // saves the account and broadcasts the change.
    QCoro::Task<bool> onPreLogin(std::optional<LoginData> data);
    // The current book's categories into the local table.
    QCoro::Task<bool> loadInitData();
    // Remembers the account (none removes it) and the kind of sign-in.
    static void onLoginSuccess(int kind, std::optional<QString> recordAccount);

    // The digest of the code the server sent, or none.
    QCoro::Task<std::optional<QString>> getVerifyCode(QString account, int codeType);
    // Registration; true when the reply was a success (a reply without user
    // or token leaves nobody signed in). The account is remembered either way.
    QCoro::Task<bool> registerAccount(
        QString account, QString code, QString nickname, QString password, std::optional<QString> avatar);
    QCoro::Task<bool> resetPassword(QString account, QString code, QString password);
    // Binding an account to the signed-in user; `password` none sends the
    // digest of the empty text. True when the account holder took the new user.
    QCoro::Task<bool> bindAccount(QString account, QString code, std::optional<QString> password);

    // The address of the last sign-in, code or registration request when no
    // server answered there (refused, unreachable or timed out); none after a
    // reply of any kind. Those requests toast no connection failure: their
    // pages say it in place.
    const std::optional<QString> &unreachableHost() const { return _unreachableHost; }

private:
    template<typename T> void noteReachability(const APIResult<T> &r);

    std::optional<QString> _unreachableHost;
};
