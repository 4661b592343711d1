#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class AccountPresenter;
class LoginInputBox;
class QLabel;
class ServerUnreachableNotice;
class User;
class ProcessButton;
class WeChatAuthHelper;

// The risks of deleting the account, and the way on to the deletion page
// that fits how the account was made.
class DeleteAccoutnStep1 : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccoutnStep1(QWidget *parent = nullptr);
    void next();
};

// Deletes a phone or e-mail account after its password. Once the server
// confirms, the device signs out and forgets the user's data; a refusal
// leaves everything as it was.
class DeleteAccountByPwd : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountByPwd(QWidget *parent = nullptr);

    bool canSubmit() const { return _canSubmit; }
    bool inProgress() const { return _inProgress; }
    QCoro::Task<> gotoDelete();

private:
    void verify();

    AccountPresenter *_presenter;
    LoginInputBox *_password = nullptr;
    ProcessButton *_button = nullptr;
    bool _canSubmit = false;
    bool _inProgress = false;
};

// Deletes an account made through an outside party after that party
// authorised it again. Only WeChat has a way to authorise here; the other
// kits are not on this platform and say so. A held record that does not say
// how the account was made is fetched again first; until it is, the page
// offers nothing to press.
class DeleteAccountByAuth : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountByAuth(QWidget *parent = nullptr);
    ~DeleteAccountByAuth() override;

    bool inProgress() const { return _inProgress; }
    void gotoDelete();
    QCoro::Task<> doDeleteAccount(int kind, QString outsideUserId, QString token, bool webAuth);
    static void onThirdLoginFailed(const QString &message, const QString &platform);
    ServerUnreachableNotice *failureNotice() const { return _unreachable; }

private:
    void showUser(const User &user);
    QCoro::Task<> loadUser();

    AccountPresenter *_presenter;
    QLabel *_tips = nullptr;
    ServerUnreachableNotice *_unreachable = nullptr;
    ProcessButton *_button = nullptr;
    bool _inProgress = false;
    std::unique_ptr<WeChatAuthHelper> _weChat;
};
