#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class LoginInputBox;
class LoginPresenter;
class ProcessButton;

// Sets a password: mode 1 a new one after the find-password flow, mode 2
// the first one of an account the signed-in user has just bound.
class SetPwdPage : public QWidget {
    Q_OBJECT
public:
    SetPwdPage(int mode, QString account, QString code, QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    QCoro::Task<> submit();

private:
    int _mode;
    QString _account;
    QString _code;
    bool _loading = false;
    LoginPresenter *_presenter = nullptr;
    LoginInputBox *_password = nullptr;
    ProcessButton *_next = nullptr;
};
