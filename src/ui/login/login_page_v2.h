#pragma once

#include "core/login/we_chat_auth_helper.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class LoginInputBox;
class LoginPresenter;
class ProcessButton;
class QHBoxLayout;
class ServerUnreachableNotice;
class QWidget;
class ThirdLoginButton;

// Signing in with an account and a password; leads to registration and to
// the forgotten-password flow. Closes itself once a user is signed in.
class LoginPageV2 : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit LoginPageV2(QWidget *parent = nullptr);
    ~LoginPageV2() override;

    // Sign-in kinds under way.
    const QSet<int> &inProgress() const { return _inProgress; }
    LoginInputBox *accountInput() const { return _account; }
    LoginInputBox *passwordInput() const { return _password; }
    WeChatAuthHelper &weChatAuth() { return *_wechat; }

    QCoro::Task<> _gotoLogin();
    QCoro::Task<> _doWeiXinLogin(QString code, bool webAuth);
    void _onThirdLoginFailed(int kind, const QString &name);

protected:
    EventMap initEventBus() override;
    void showEvent(QShowEvent *) override;

private:
    void _onLoginStart(int kind);
    void _onLoginFinished(int kind);
    void rebuildThirdRow();
    void _beforeLoginByThird();
    void closeIfSignedIn();

    LoginPresenter *_presenter = nullptr;
    LoginInputBox *_account = nullptr;
    LoginInputBox *_password = nullptr;
    ProcessButton *_submit = nullptr;
    ServerUnreachableNotice *_unreachable = nullptr;
    QWidget *_thirdBlock = nullptr;
    QHBoxLayout *_thirdRow = nullptr;
    QSet<int> _inProgress;
    bool _qqAvailable = false;
    bool _wechatAvailable = false;
    bool _guessed = false;
    std::unique_ptr<WeChatAuthHelper> _wechat;
};
