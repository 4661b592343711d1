#include "ui/login/register_verify_page_v2.h"

#include "account/account_manager.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/config/own_server.h"
#include "core/functions.h"
#include "core/login/login_presenter.h"
#include "generated/l10n/s.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/login/location_widget.h"
#include "ui/login/login_input_box.h"
#include "ui/login/login_page_parts.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace register_verify_detail {
QCoro::Task<> showDialog(QPointer<QWidget> context, DVDialogV2 *dialog, QString route)
{
    co_await DVDialogV2::show(context, dialog, route);
}

QString titleOf(int mode)
{
    switch (mode) {
    case 0:
        return S::register_account();
    case 1:
        return S::find_password();
    case 2:
        return S::bind_phone();
    default:
        return S::bind_email();
    }
}

QString hintOf(int mode)
{
    switch (mode) {
    case 1:
        return S::login_phone_or_email();
    case 2:
        return S::phone();
    default:
        return S::email();
    }
}

bool userHasContact()
{
    const auto &user = AccountManager::instance().user();
    if (!user || !user->is_object())
        return false;
    for (const char *key : { "email", "phone" }) {
        const auto it = user->find(key);
        if (it != user->end() && it->is_string() && !it->get<std::string>().empty())
            return true;
    }
    return false;
}
} // namespace register_verify_detail

RegisterVerifyPageV2::RegisterVerifyPageV2(int mode, std::optional<QString> account, QWidget *parent)
    : QWidget(parent)
    , _mode(mode)
    , _presenter(new LoginPresenter(this))
{
    namespace d = register_verify_detail;
    setObjectName(QStringLiteral("register_verify_page"));
    QPointer<RegisterVerifyPageV2> self = this;
    auto *column = LoginPageParts::scaffold(this, d::titleOf(mode), false);
    QWidget *body = column->parentWidget();
    if (mode == 0) {
        column->addWidget(LoginPageParts::heading(S::common_welcome_for_small(), 0, body));
        column->addSpacing(28);
    }
    column->addWidget(new LocationWidget(body));
    column->addSpacing(16);
    _unreachable = new ServerUnreachableNotice(body);
    column->addWidget(_unreachable);
    column->addSpacing(12);
    _account = new LoginInputBox(QStringLiteral("verify_account_input"), d::hintOf(mode), body);
    if (account)
        _account->setText(*account);
    column->addWidget(_account);
    column->addSpacing(12);
    _code = new LoginInputBox(QStringLiteral("verify_code_input"), S::login_verify_code_hint(), body);
    _code->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    _getCode = LoginPageParts::textButton(
        S::login_get_verify_code(), QStringLiteral("verify_get_code_button"), false, [self] {
            if (self)
                fireAndForget(self->_getVerifyCode(), "verification code");
        });
    _code->setTrailing(_getCode);
    _spinner = new ActivityIndicator(8, {});
    _spinner->setObjectName(QStringLiteral("verify_code_spinner"));
    _spinner->setFixedSize(24, 24);
    _code->setTrailing(_spinner);
    _spinner->hide();
    // After a code went out: the wait before the next one, in the button's place.
    _resendIn = themedLabel(QString(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint));
    _resendIn->setObjectName(QStringLiteral("verify_resend_in"));
    _code->setTrailing(_resendIn);
    _resendIn->hide();
    _resendTicker.setInterval(1000);
    connect(&_resendTicker, &QTimer::timeout, this, [this] { refreshResend(); });
    column->addWidget(_code);
    _sentNote = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), body);
    _sentNote->setObjectName(QStringLiteral("verify_code_sent_note"));
    _sentNote->setWordWrap(true);
    _sentNote->hide();
    column->addSpacing(8);
    column->addWidget(_sentNote);
    connect(_account->edit(), &QLineEdit::returnPressed, _code->edit(), qOverload<>(&QWidget::setFocus));
    connect(_code->edit(), &QLineEdit::returnPressed, this, [self] {
        if (self)
            fireAndForget(self->_startRegister(), "verification next step");
    });
    column->addSpacing(12);
    auto *cannot = LoginPageParts::textButton(
        S::login_cannot_get_verify_code(), QStringLiteral("verify_cannot_get_code"), true, [self] {
            if (!self)
                return;
            if (QWidget *f = QApplication::focusWidget())
                f->clearFocus();
            DVDialogV2::TextOptions o;
            o.confirmText = S::common_i_see();
            fireAndForget(register_verify_detail::showDialog(self.data(),
                              DVDialogV2::text(OwnServer::current().isEmpty()
                                      ? S::login_cannot_get_verify_code_weixin()
                                      : S::login_cannot_get_verify_code_own_server(),
                                  S::common_tips(), o),
                              QStringLiteral("verify_code_help")),
                "verification help");
        });
    column->addWidget(cannot, 0, Qt::AlignLeft);
    column->addSpacing(24);
    ProcessButtonOptions next;
    next.color = ColorRole::AccentV2;
    next.radius = 8;
    next.semanticsIdentifier = QStringLiteral("verify_next_button");
    next.onPressed = [self] {
        if (self)
            fireAndForget(self->_startRegister(), "verification next step");
    };
    _next = new ProcessButton(S::common_next(), next, body);
    _next->hide();
    column->addWidget(_next);
    column->addStretch(1);
    LoginPageParts::finish(column);
    // The page opens with the keyboard in its first field still to fill.
    LoginPageParts::focusFirst(this, account && !account->isEmpty() ? _code->edit() : _account->edit());
    initState();
}

RegisterVerifyPageV2::~RegisterVerifyPageV2()
{
    dispose();
}

EventMap RegisterVerifyPageV2::initEventBus()
{
    EventMap events { { QStringLiteral("account.change"), [this](const QVariant &) {
                           if (AccountManager::instance().isSignedIn())
                               closeRouteOf(this);
                       } } };
    if (_mode == 1)
        events.push_back(
            { QStringLiteral("account.setpwd.success"), [this](const QVariant &) { closeRouteOf(this); } });
    return events;
}

void RegisterVerifyPageV2::clearErrors()
{
    _account->clearError();
    _code->clearError();
}

void RegisterVerifyPageV2::refreshSending()
{
    const bool waiting = resendSeconds() > 0;
    _getCode->setVisible(!_sending && !waiting);
    _spinner->setVisible(_sending);
    _resendIn->setVisible(!_sending && waiting);
    _next->setVisible(_digest.has_value());
}

int RegisterVerifyPageV2::resendSeconds() const
{
    const qint64 left = _resendAtMs - Clock::instance().nowMs();
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void RegisterVerifyPageV2::refreshResend()
{
    const int seconds = resendSeconds();
    if (seconds > 0)
        _resendIn->setText(S::login_code_resend_in(seconds));
    else
        _resendTicker.stop();
    refreshSending();
}

QCoro::Task<> RegisterVerifyPageV2::_getVerifyCode()
{
    QPointer<RegisterVerifyPageV2> self = this;
    clearErrors();
    const QString account = _account->text().trimmed();
    if (account.isEmpty()) {
        _account->setError(LoginRules::accountEmpty());
        _account->edit()->setFocus();
        co_return;
    }
    if (_sending)
        co_return;
    _sending = true;
    const bool hasAt = account.contains(QLatin1Char('@'));
    if ((_mode == 2 && hasAt) || (_mode == 3 && !hasAt)) {
        toast(_mode == 2 ? S::phone_is_wrong() : S::email_is_wrong());
        _sending = false;
        refreshSending();
        co_return;
    }
    if (!_throttle.tryStart(account, Clock::instance().nowMs())) {
        toast(S::login_get_verify_code_too_fast());
        _sending = false;
        refreshSending();
        co_return;
    }
    _digest.reset();
    refreshSending();
    const std::optional<QString> digest
        = co_await _presenter->getVerifyCode(account, LoginRules::codeTypeForMode(_mode));
    if (!self)
        co_return;
    _unreachable->showFor(_presenter->unreachableHost());
    if (digest) {
        _digest = digest;
        _code->edit()->setFocus();
        // Our own server writes codes to its outbox unless it was set up to mail them.
        _sentNote->setText(
            OwnServer::current().isEmpty() ? S::login_code_sent() : S::login_code_made_own_server());
        _sentNote->show();
        _resendAtMs = Clock::instance().nowMs() + kResendWaitMs;
        _resendTicker.start();
    }
    _sending = false;
    refreshResend();
}

QCoro::Task<> RegisterVerifyPageV2::_startRegister()
{
    QPointer<RegisterVerifyPageV2> self = this;
    clearErrors();
    const QString account = _account->text().trimmed();
    if (account.isEmpty()) {
        _account->setError(LoginRules::accountEmpty());
        _account->edit()->setFocus();
        co_return;
    }
    const QString code = _code->text().trimmed();
    if (code.isEmpty()) {
        _code->setError(LoginRules::codeEmpty());
        _code->edit()->setFocus();
        co_return;
    }
    if (!LoginRules::checkVerifyCode(account, code, _digest)) {
        _code->setError(LoginRules::codeWrong());
        _code->edit()->setFocus();
        co_return;
    }
    const QVariantMap args { { QStringLiteral("account"), account }, { QStringLiteral("code"), code } };
    if (_mode == 1) {
        QVariantMap a = args;
        a[QStringLiteral("mode")] = 1;
        NamedRoutes::push(Routes::kSetPwd, a, this);
        co_return;
    }
    if (_mode == 0) {
        NamedRoutes::push(Routes::kRegisterInfo, args, this);
        co_return;
    }
    if (register_verify_detail::userHasContact()) {
        const bool bound = co_await _presenter->bindAccount(account, code, std::nullopt);
        if (self && bound)
            closeRouteOf(this);
        co_return;
    }
    // Signed up through an outside account alone: a password comes first.
    QVariantMap a = args;
    a[QStringLiteral("mode")] = 2;
    Navigator *nav = Navigator::of(this);
    closeRouteOf(this);
    NamedRoutes::push(Routes::kSetPwd, a, nav);
}
