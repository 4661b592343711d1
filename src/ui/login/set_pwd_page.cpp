#include "ui/login/set_pwd_page.h"

#include "core/async/fire_and_forget.h"
#include "core/eventbus/event_bus.h"
#include "core/login/login_presenter.h"
#include "core/login/login_rules.h"
#include "generated/l10n/s.h"
#include "ui/login/login_input_box.h"
#include "ui/login/login_page_parts.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

SetPwdPage::SetPwdPage(int mode, QString account, QString code, QWidget *parent)
    : QWidget(parent)
    , _mode(mode)
    , _account(std::move(account))
    , _code(std::move(code))
    , _presenter(new LoginPresenter(this))
{
    setObjectName(QStringLiteral("set_pwd_page"));
    QPointer<SetPwdPage> self = this;
    auto *column = LoginPageParts::scaffold(this, QStringLiteral("设置新密码"), false, true);
    QWidget *body = column->parentWidget();
    column->addWidget(themedLabel(
        S::common_password(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::PrimaryTextV2), body));
    column->addSpacing(6);
    _password = new LoginInputBox(QStringLiteral("set_pwd_input"), S::input_password_hint(), body);
    _password->edit()->setEchoMode(QLineEdit::Password);
    _password->edit()->setMaxLength(LoginRules::kPasswordMax);
    _password->edit()->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    column->addWidget(_password);
    connect(_password->edit(), &QLineEdit::returnPressed, this, [self] {
        if (self)
            fireAndForget(self->submit(), "set password");
    });
    column->addSpacing(12);
    ProcessButtonOptions next;
    next.semanticsIdentifier = QStringLiteral("set_pwd_next_button");
    next.onPressed = [self] {
        if (self)
            fireAndForget(self->submit(), "set password");
    };
    _next = new ProcessButton(S::common_next(), next, body);
    column->addWidget(_next);
    column->addStretch(1);
    LoginPageParts::finish(column);
    // The page opens with the keyboard in its field.
    LoginPageParts::focusFirst(this, _password->edit());
}

QCoro::Task<> SetPwdPage::submit()
{
    QPointer<SetPwdPage> self = this;
    _password->clearError();
    if (const std::optional<QString> error = LoginRules::newPasswordError(_password->text())) {
        _password->setError(*error);
        co_return;
    }
    if (_loading)
        co_return;
    _loading = true;
    _next->setProcessing(true);
    const QString password = _password->text().trimmed();
    bool ok = false;
    if (_mode == 1)
        ok = co_await _presenter->resetPassword(_account, _code, password);
    else
        ok = co_await _presenter->bindAccount(_account, _code, password);
    if (!self)
        co_return;
    if (!ok) {
        _loading = false;
        _next->setProcessing(false);
        co_return;
    }
    closeRouteOf(this);
    if (_mode == 1)
        EventBus::instance().sendEvent(QStringLiteral("account.setpwd.success"));
}
