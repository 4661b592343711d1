#pragma once

#include "core/login/login_rules.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <QTimer>

#include <optional>

class LoginInputBox;
class LoginPresenter;
class ServerUnreachableNotice;
class ProcessButton;
class QLabel;
class ActivityIndicator;
class DVTappable;

// Asks for an account, requests a verification code for it and checks the
// typed code locally, then leads on by its mode: 0 registration, 1 a lost
// password, 2 binding a phone number, 3 binding an e-mail address.
class RegisterVerifyPageV2 : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit RegisterVerifyPageV2(
        int mode, std::optional<QString> account = std::nullopt, QWidget *parent = nullptr);
    ~RegisterVerifyPageV2() override;

    int mode() const { return _mode; }
    const std::optional<QString> &digest() const { return _digest; }
    bool sending() const { return _sending; }
    // Whole seconds until another code may be asked for (0: the button shows).
    int resendSeconds() const;
    static constexpr int kResendWaitMs = 60000;

    QCoro::Task<> _getVerifyCode();
    QCoro::Task<> _startRegister();

protected:
    EventMap initEventBus() override;

private:
    void clearErrors();
    void refreshSending();
    void refreshResend();

    int _mode;
    LoginPresenter *_presenter = nullptr;
    ServerUnreachableNotice *_unreachable = nullptr;
    LoginInputBox *_account = nullptr;
    LoginInputBox *_code = nullptr;
    DVTappable *_getCode = nullptr;
    ActivityIndicator *_spinner = nullptr;
    QLabel *_resendIn = nullptr;
    QLabel *_sentNote = nullptr;
    qint64 _resendAtMs = 0;
    QTimer _resendTicker;
    ProcessButton *_next = nullptr;
    std::optional<QString> _digest;
    bool _sending = false;
    VerifyCodeThrottle _throttle;
};
