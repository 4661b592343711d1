#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class LoginInputBox;
class LoginPresenter;
class ServerUnreachableNotice;
class ProcessButton;

// Completes a registration: avatar, nickname and password; the new user is
// then signed in.
class RegisterInfoPage : public QWidget {
    Q_OBJECT
public:
    RegisterInfoPage(QString account, QString code, QWidget *parent = nullptr);

    const std::optional<QString> &avatar() const { return _avatar; }
    bool loading() const { return _loading; }
    QCoro::Task<> submit();

private:
    bool validate();

    QString _account;
    QString _code;
    std::optional<QString> _avatar;
    bool _loading = false;
    LoginPresenter *_presenter = nullptr;
    ServerUnreachableNotice *_unreachable = nullptr;
    LoginInputBox *_nickname = nullptr;
    LoginInputBox *_password = nullptr;
    ProcessButton *_done = nullptr;
};
