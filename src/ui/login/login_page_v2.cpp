#include "ui/login/login_page_v2.h"

#include "account/account_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/config/own_server.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/login/location_state.h"
#include "core/login/login_presenter.h"
#include "core/login/login_rules.h"
#include "core/login/qq_handler.h"
#include "generated/l10n/s.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/login/location_widget.h"
#include "ui/login/login_input_box.h"
#include "ui/login/login_page_parts.h"
#include "ui/login/third_login_button.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

LoginPageV2::LoginPageV2(QWidget *parent)
    : QWidget(parent)
    , _presenter(new LoginPresenter(this))
    , _wechat(std::make_unique<WeChatAuthHelper>())
{
    setObjectName(QStringLiteral("login_page"));
    QPointer<LoginPageV2> self = this;
    auto *column = LoginPageParts::scaffold(this, std::nullopt, true);
    QWidget *body = column->parentWidget();

    auto *heading = LoginPageParts::heading(S::common_welcome_for_small(), 3, body);
    column->addWidget(heading);
    column->addSpacing(24);
    column->addWidget(new LocationWidget(body));
    column->addSpacing(16);
    _unreachable = new ServerUnreachableNotice(body);
    column->addWidget(_unreachable);
    column->addSpacing(12);

    _account = new LoginInputBox(QStringLiteral("login_email_input"), S::login_phone_or_email(), body);
    column->addWidget(_account);
    column->addSpacing(12);
    _password = new LoginInputBox(QStringLiteral("login_password_input"), S::account_pwd_hint(), body);
    _password->edit()->setEchoMode(QLineEdit::Password);
    _password->edit()->setMaxLength(LoginRules::kPasswordMax);
    _password->edit()->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    _password->setTypedLetterSpacing(4);
    auto *forget = LoginPageParts::textButton(
        S::login_forget_pwd(), QStringLiteral("login_forget_pwd"), false, [self] {
            if (!self)
                return;
            NamedRoutes::push(Routes::kRegisterVerifyV2,
                { { QStringLiteral("mode"), 1 },
                    { QStringLiteral("account"), self->_account->text().trimmed() } },
                self);
        });
    _password->setTrailing(forget);
    column->addWidget(_password);
    connect(_account->edit(), &QLineEdit::returnPressed, _password->edit(), qOverload<>(&QWidget::setFocus));
    connect(_password->edit(), &QLineEdit::returnPressed, this, [self] {
        if (self)
            fireAndForget(self->_gotoLogin(), "sign-in");
    });
    column->addSpacing(24);

    ProcessButtonOptions submit;
    submit.color = ColorRole::AccentV2;
    submit.radius = 8;
    submit.semanticsIdentifier = QStringLiteral("login_submit_button");
    submit.onPressed = [self] {
        if (self)
            fireAndForget(self->_gotoLogin(), "sign-in");
    };
    _submit = new ProcessButton(S::login_start(), submit, body);
    column->addWidget(_submit);
    column->addSpacing(16);
    column->addWidget(LoginPageParts::registerRow(body, [self] {
        if (self)
            NamedRoutes::push(Routes::kRegisterVerifyV2, { { QStringLiteral("mode"), 0 } }, self);
    }));
    column->addStretch(1);

    _thirdBlock = new QWidget(body);
    _thirdBlock->setObjectName(QStringLiteral("login_third_block"));
    auto *third = new QVBoxLayout(_thirdBlock);
    third->setContentsMargins(0, 32, 0, 16);
    third->setSpacing(16);
    third->addWidget(LoginPageParts::dividerTitle(S::login_by_third(), _thirdBlock));
    _thirdRow = new QHBoxLayout;
    _thirdRow->setSpacing(28);
    third->addLayout(_thirdRow);
    column->addWidget(_thirdBlock);
    LoginPageParts::finish(column);
    // The page opens with the keyboard in its first field.
    LoginPageParts::focusFirst(this, _account->edit());

    // Start of the page.
    initState();
    _account->setText(KV::getSysString(QStringLiteral("login_account")).value_or(QString()));
    if (!_qqAvailable) {
        const bool qq = QQHandler::isQQInstalled();
        if (qq != _qqAvailable)
            _qqAvailable = qq;
    }
    _wechatAvailable = true;
    _wechat->init(
        [self](const QString &code, bool webAuth) {
            if (self)
                fireAndForget(self->_doWeiXinLogin(code, webAuth), "WeChat sign-in");
        },
        [self] {
            if (self)
                self->_onThirdLoginFailed(LoginKind::kWeChat, S::platform_wechat());
        });
    rebuildThirdRow();
    // The server chosen on this page decides which sign-in ways it offers.
    connect(&LocationState::instance(), &LocationState::changed, this, [self] {
        if (self)
            self->rebuildThirdRow();
    });
}

LoginPageV2::~LoginPageV2()
{
    dispose();
    _wechat->dispose();
}

EventMap LoginPageV2::initEventBus()
{
    return {
        { QStringLiteral("account.change"), [this](const QVariant &) { closeIfSignedIn(); } },
        { QStringLiteral("wechat.auth.callback"),
            [this](const QVariant &data) {
                const QVariantList list = data.toList();
                if (list.size() < 2)
                    return;
                try {
                    _wechat->onWebAuthCallback(list.at(0).toString(), list.at(1).toString());
                } catch (const std::exception &e) {
                    qWarning("WeChat web callback: %s", e.what());
                }
            } },
    };
}

void LoginPageV2::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_guessed)
        return;
    _guessed = true;
    fireAndForget(LocationState::instance().guessLocation(), "guess location");
}

void LoginPageV2::closeIfSignedIn()
{
    if (AccountManager::instance().isSignedIn())
        closeRouteOf(this);
}

void LoginPageV2::rebuildThirdRow()
{
    while (QLayoutItem *item = _thirdRow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    struct Entry {
        int kind;
        QString name;
        QString icon;
        bool shown;
    };
    const QList<Entry> entries {
        // HarmonyOS only: never on this desktop.
        { LoginKind::kHuawei, S::platform_huawei(), QStringLiteral("assets/icons/ic_login_huawei.svg"),
            false },
        { LoginKind::kWeChat, S::platform_wechat(), QStringLiteral("assets/icons/ic_login_weixin.svg"),
            _wechatAvailable },
        { LoginKind::kQQ, S::platform_qq(), QStringLiteral("assets/icons/ic_login_qq.svg"), _qqAvailable },
        { LoginKind::kWeibo, S::platform_weibo(), QStringLiteral("assets/icons/ic_login_weibo.svg"), true },
    };
    _thirdRow->addStretch(1);
    // Social sign-in runs through the maker's servers; our own server refuses it.
    const bool social = OwnServer::socialSignIn();
    bool any = false;
    QPointer<LoginPageV2> self = this;
    for (const Entry &e : entries) {
        if (!e.shown || !social)
            continue;
        any = true;
        auto *button = new ThirdLoginButton(e.kind, e.name, e.icon, _thirdBlock);
        button->setLoading(_inProgress.contains(e.kind));
        button->setOnTap([self] {
            if (self)
                self->_beforeLoginByThird();
        });
        _thirdRow->addWidget(button);
    }
    _thirdRow->addStretch(1);
    _thirdBlock->setVisible(any);
}

void LoginPageV2::_beforeLoginByThird()
{
    DVDialogReact::Options o;
    o.title = S::common_tips();
    o.message = S::login_by_third_hint_for_pc();
    o.actionText = S::common_i_see();
    o.withCancel = false;
    auto *dialog = new DVDialogReact(o);
    dialog->setObjectName(QStringLiteral("login_third_hint"));
    fireAndForget(
        showDialogReact(this, dialog, false, QStringLiteral("login_third_hint")), "third sign-in hint");
}

void LoginPageV2::_onLoginStart(int kind)
{
    _inProgress.insert(kind);
    _submit->setProcessing(_inProgress.contains(LoginKind::kEmail));
    for (ThirdLoginButton *b : _thirdBlock->findChildren<ThirdLoginButton *>())
        b->setLoading(_inProgress.contains(b->kind()));
}

void LoginPageV2::_onLoginFinished(int kind)
{
    _inProgress.remove(kind);
    _submit->setProcessing(_inProgress.contains(LoginKind::kEmail));
    for (ThirdLoginButton *b : _thirdBlock->findChildren<ThirdLoginButton *>())
        b->setLoading(_inProgress.contains(b->kind()));
}

QCoro::Task<> LoginPageV2::_gotoLogin()
{
    QPointer<LoginPageV2> self = this;
    if (_account->hasError() || _password->hasError()) {
        _account->clearError();
        _password->clearError();
    }
    const QString account = _account->text().trimmed();
    if (account.isEmpty()) {
        _account->setError(LoginRules::accountEmpty());
        _account->edit()->setFocus();
        co_return;
    }
    const QString password = _password->text().trimmed();
    if (const std::optional<QString> error = LoginRules::signInPasswordError(password)) {
        _password->setError(*error);
        co_return;
    }
    _onLoginStart(LoginKind::kEmail);
    const bool done = co_await _presenter->login(account, password);
    if (!self)
        co_return;
    _unreachable->showFor(_presenter->unreachableHost());
    // A completed sign-in keeps its kind until the page has gone.
    if (!done)
        _onLoginFinished(LoginKind::kEmail);
}

QCoro::Task<> LoginPageV2::_doWeiXinLogin(QString code, bool webAuth)
{
    QPointer<LoginPageV2> self = this;
    _onLoginStart(LoginKind::kWeChat);
    const bool done = co_await _presenter->loginByWeChat(code, webAuth);
    if (!self)
        co_return;
    if (!done)
        _onLoginFinished(LoginKind::kWeChat);
    else
        closeIfSignedIn();
}

void LoginPageV2::_onThirdLoginFailed(int kind, const QString &name)
{
    _onLoginFinished(kind);
    toast(S::login_third_failed(name));
}
