#pragma once

#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class AccountPresenter;
class QScrollArea;
class WeChatAuthHelper;

// The signed-in user's profile: avatar, nickname, registration, the
// bindings of a phone number, WeChat and e-mail, the signed-in devices,
// signing out and the way into deleting the account. It closes itself once
// nobody is signed in.
class AccountInfoPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    static constexpr int kLoadDelayMs = 250;
    static constexpr int kLogoutDelayMs = 200;

    explicit AccountInfoPage(QWidget *parent = nullptr);
    ~AccountInfoPage() override;

    bool loaded() const { return _loaded; }
    bool signingOut() const { return _signingOut; }
    bool binding(int kind) const { return _binding.contains(kind); }
    QString nicknameShown() const { return _nickname; }

    void onBindClicked(int kind);
    void onSetName(const QString &text);
    QCoro::Task<> doBindWeiXin(QString code, bool webAuth);
    QCoro::Task<> unBindAccount(int kind);
    void onLogoutClicked();
    QCoro::Task<> doLogout();
    void showDeleteDialog();
    // Builds the body again now (after the events that change it).
    void rebuild();

protected:
    EventMap initEventBus() override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void onAccountEvent();
    void load();
    void fill();
    void onUnBindPhone();
    void onBindWeiXin();
    void onBindEmail();
    void confirmUnbind(const QString &title, const QString &message, int kind);
    QCoro::Task<> saveName(QString name);
    void editNickname();

    AccountPresenter *_presenter;
    QScrollArea *_scroll = nullptr;
    QPointer<QWidget> _appBar;
    bool _loaded = false;
    bool _signingOut = false;
    QString _nickname;
    bool _nicknameTaken = false;
    std::optional<QString> _newAvatar;
    QString _oldAvatar;
    QSet<int> _binding;
    std::unique_ptr<WeChatAuthHelper> _weChat;
};
