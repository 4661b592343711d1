#include "ui/login/register_info_page.h"

#include "core/async/fire_and_forget.h"
#include "core/login/login_presenter.h"
#include "core/login/login_rules.h"
#include "generated/l10n/s.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/login/avatar_change_widget.h"
#include "ui/login/login_input_box.h"
#include "ui/login/login_page_parts.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

RegisterInfoPage::RegisterInfoPage(QString account, QString code, QWidget *parent)
    : QWidget(parent)
    , _account(std::move(account))
    , _code(std::move(code))
    , _presenter(new LoginPresenter(this))
{
    setObjectName(QStringLiteral("register_info_page"));
    QPointer<RegisterInfoPage> self = this;
    auto *column = LoginPageParts::scaffold(this, S::register_set_info(), true);
    QWidget *body = column->parentWidget();
    AvatarChangeWidget::Options avatar;
    avatar.onChanged = [self](const QString &address) {
        if (self)
            self->_avatar = address;
    };
    column->addWidget(new AvatarChangeWidget(avatar, body), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    _unreachable = new ServerUnreachableNotice(body);
    column->addWidget(_unreachable);
    column->addSpacing(12);
    const auto label = [body](const QString &text) {
        return themedLabel(
            text, textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::PrimaryTextV2), body);
    };
    column->addWidget(label(S::nickname()));
    column->addSpacing(6);
    _nickname = new LoginInputBox(QStringLiteral("register_nickname_input"), S::nickname_input_hint(), body);
    _nickname->edit()->setMaxLength(32);
    column->addWidget(_nickname);
    column->addSpacing(16);
    column->addWidget(label(S::common_password()));
    column->addSpacing(6);
    _password = new LoginInputBox(QStringLiteral("register_password_input"), S::input_password_hint(), body);
    _password->edit()->setEchoMode(QLineEdit::Password);
    _password->edit()->setMaxLength(LoginRules::kPasswordMax);
    column->addWidget(_password);
    connect(_nickname->edit(), &QLineEdit::returnPressed, _password->edit(), qOverload<>(&QWidget::setFocus));
    connect(_password->edit(), &QLineEdit::returnPressed, this, [self] {
        if (self)
            fireAndForget(self->submit(), "registration");
    });
    column->addSpacing(24);
    ProcessButtonOptions done;
    done.semanticsIdentifier = QStringLiteral("register_done_button");
    done.onPressed = [self] {
        if (self)
            fireAndForget(self->submit(), "registration");
    };
    _done = new ProcessButton(S::register_done(), done, body);
    column->addWidget(_done);
    column->addStretch(1);
    LoginPageParts::finish(column);
    // The page opens with the keyboard in its first field.
    LoginPageParts::focusFirst(this, _nickname->edit());
}

bool RegisterInfoPage::validate()
{
    _nickname->clearError();
    _password->clearError();
    bool ok = true;
    if (_nickname->text().trimmed().isEmpty()) {
        _nickname->setError(S::nickname_input_hint());
        ok = false;
    }
    if (const std::optional<QString> error = LoginRules::newPasswordError(_password->text())) {
        _password->setError(*error);
        ok = false;
    }
    return ok;
}

QCoro::Task<> RegisterInfoPage::submit()
{
    QPointer<RegisterInfoPage> self = this;
    if (!validate())
        co_return;
    const QString nickname = _nickname->text().trimmed();
    const QString password = _password->text().trimmed();
    _loading = true;
    _done->setProcessing(true);
    const bool ok = co_await _presenter->registerAccount(_account, _code, nickname, password, _avatar);
    if (!self)
        co_return;
    _unreachable->showFor(_presenter->unreachableHost());
    if (ok) {
        closeRouteOf(this);
        co_return;
    }
    _loading = false;
    _done->setProcessing(false);
}
