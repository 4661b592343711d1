#pragma once

#include "bean/user.h"
#include "core/network/parser/value_parsers.h"
#include "core/presenter/presenter.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One binding row of the profile: the sign-in kind it names (2 phone,
// 7 WeChat, 6 e-mail), its title and what is bound (none: nothing).
struct AccountBind {
    int kind = 0;
    QString title;
    std::optional<QString> value;
};

// What the profile's rows and guards read from the user record.
namespace AccountRules {
// The rows in their order: phone only when a number is held, WeChat unless
// the account was made with WeChat, e-mail unless it was made with e-mail.
QList<AccountBind> bindRows(const User &user);
// Unbinding the phone would leave no way to sign in: a phone account with
// no Apple id, WeChat id or e-mail address.
bool phoneIsLastSignIn(const User &user);
// Deletion by password for phone and e-mail accounts, by authorisation else.
bool deletesByPassword(const User &user);
// The held user as a record; none when nobody is signed in.
std::optional<User> heldUser();
} // namespace AccountRules

// The server side of the profile, the bindings, the signed-in devices and
// the account's deletion. Every call answers a value; refusals were shown
// by the request layer. Passwords go out only as their digest.
class AccountPresenter : public Presenter {
public:
    explicit AccountPresenter(QObject *parent = nullptr);

    // user/update with a new name and/or avatar; a name the server accepted
    // is handed to the account holder.
    QCoro::Task<bool> updateInfo(std::optional<QString> name, std::optional<QString> avatar);
    // account/bindwx. A WeChat account bound to another user (40006) calls
    // `boundElsewhere` with the server's text in place of the usual toast.
    QCoro::Task<bool> bindWeChat(
        QString code, bool webAuth, std::function<void(const QString &)> boundElsewhere = {});
    // account/unbind; the user the server answers goes to the account holder.
    QCoro::Task<bool> unbind(int kind);
    // account/logout, not awaited by anyone.
    void logoutOnServer();

    // Deletion. Both end, once the server confirmed, with the local steps of
    // `afterAccountDeleted` and true (an erase left unfinished is said); a
    // refusal leaves everything as it was.
    QCoro::Task<bool> deleteByPassword(QString password);
    QCoro::Task<bool> deleteByAuth(int kind, QString outsideUserId, QString token, bool webAuth);

    // The user record fetched again, with the client configuration it comes
    // with; the holder has it once this succeeds.
    QCoro::Task<Result<EmptyValue>> refreshUser();

    // The signed-in devices; none when the load failed.
    QCoro::Task<std::optional<QList<LoginRecord>>> loginRecords();
    QCoro::Task<bool> removeLoginRecord(LoginRecord record);
};

// A new avatar chosen on the profile, when the page closes: the held user
// takes it, the server is told, the home panels refresh and the change is
// written to the local audit log. Not tied to any page.
QCoro::Task<> commitAvatar(QString oldAvatar, QString newAvatar);

// After the server deleted the account: mark the erase as begun, sign out,
// then remove what the device kept of that user (see AccountErase: the
// rows of every user table in one transaction, then the settings and the
// lock code, then the cache folders). Runs whether or not a page is still
// open; false when something is left (the next start finishes it).
QCoro::Task<bool> afterAccountDeleted(QString userId);
// The local part of that: true when everything went.
QCoro::Task<bool> eraseLocalUserData(QString userId);
