/*
 * Leads the user through deleting the account. The risk page picks the next page by
 * AccountRules::deletesByPassword(), and that page collects a password or a third-party
 * authorisation. Both kinds end in runDeletion(), which holds the page's in-progress flag and
 * button while the presenter works and closes the page on success. The authorisation page may
 * first have to fetch the user, when the sign-in kind is unknown, and can still hand over to the
 * password page.
 */
#include "ui/account/delete_account_pages.h"

#include "core/account/account_presenter.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/login/we_chat_auth_helper.h"
#include "generated/l10n/s.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/login/login_input_box.h"
#include "ui/navigator/named_routes.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Counted after trimming, in DeleteAccountByPwd::verify().
constexpr int kMinPasswordLength = 4;

// Runs a deletion with the button busy: the page closes once the account is
// gone; a refused one offers the button again.
QCoro::Task<> runDeletion(
    QWidget *page, bool *inProgress, ProcessButton *button, std::function<QCoro::Task<bool>()> deletion)
{
    // The flag and the button belong to the page, so this one pointer guards all three. After the
    // await none of them may be touched until it has been checked.
    QPointer<QWidget> self = page;
    *inProgress = true;
    button->setProcessing(true);
    // The function object is a parameter and so stays in this coroutine's frame, keeping its
    // captured values alive until the task has finished.
    auto run = deletion();
    const bool deleted = co_await std::move(run);
    if (!self)
        co_return;
    if (deleted) {
        // The flag stays set and the button busy on this path, so no second deletion can start
        // while the page is closing.
        closeRouteOf(page);
        co_return;
    }
    *inProgress = false;
    button->setProcessing(false);
}

// Gives a page its bar, scroll area and padded body. The caller adds widgets to the returned
// column and uses bodyOut as their parent. To be called once per page, as it also installs the
// page's layout.
QVBoxLayout *scaffold(QWidget *page, const QString &title, QWidget **bodyOut)
{
    QScrollArea *scroll = buildSettingsScroll(page, QString());
    BuildAppBarOptions bar;
    bar.withDivider = true;
    bar.scrollArea = scroll;
    // Relies on buildSettingsScroll() having given the page a QVBoxLayout; index 0 puts the bar
    // above the scroll area.
    static_cast<QVBoxLayout *>(page->layout())->insertWidget(0, buildAppBar(title, bar, page));
    // The body of the deletion pages, on the card colour.
    QWidget *body = buildSettingsSurface(nullptr, ColorRole::Card);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // The scroll area takes ownership of the body here. The layout is set before this call because
    // QScrollArea needs it in place to size the widget.
    scroll->setWidget(body);
    *bodyOut = body;
    return column;
}

QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}
} // namespace

// ---- the risks ---------------------------------------------------------------

DeleteAccoutnStep1::DeleteAccoutnStep1(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("delete_account_step1"));
    QWidget *body = nullptr;
    QVBoxLayout *column = scaffold(this, S::cancel_account_risk(), &body);
    column->addWidget(wrapped(themedLabel(S::cancel_account_risk_hint(),
        textStyleOf(TextRole::TitleLarge, 22, 700), textRoleColor(TextRole::TitleLarge), body)));
    column->addSpacing(24);
    const QList<QPair<QString, QString>> risks { { S::cancel_account_risk_1_title(),
                                                     S::cancel_account_risk_1_hint() },
        { S::cancel_account_risk_3_title(), S::cancel_account_risk_3_hint() },
        { S::cancel_account_risk_4_title(), S::cancel_account_risk_4_hint() } };
    for (int i = 0; i < risks.size(); ++i) {
        if (i > 0)
            column->addSpacing(16);
        column->addWidget(wrapped(themedLabel(risks[i].first,
            textStyleOf(TextRole::BodyLarge, std::nullopt, 700), textRoleColor(TextRole::BodyLarge), body)));
        column->addSpacing(4);
        column->addWidget(wrapped(themedLabel(
            risks[i].second, textStyleOf(TextRole::BodyMedium, 14), roleColor(ColorRole::Hint), body)));
    }
    column->addSpacing(50);
    ProcessButtonOptions o;
    o.color = ColorRole::Error;
    o.semanticsIdentifier = QStringLiteral("delete_account_risk_next");
    QPointer<DeleteAccoutnStep1> self = this;
    o.onPressed = [self] {
        if (self)
            self->next();
    };
    column->addWidget(new ProcessButton(S::cancel_account_risk_next(), o, body));
    column->addStretch(1);
}

void DeleteAccoutnStep1::next()
{
    const auto user = AccountRules::heldUser();
    if (!user)
        return;
    // An account that can be deleted with a password goes to that page, and the others must
    // authorise.
    const RouteName next
        = AccountRules::deletesByPassword(*user) ? Routes::kDeleteAccountByPwd : Routes::kDeleteAccountByAuth;
    // The risk page gives its place to the deletion page.
    NamedRoutes::push(next, {}, this);
    // Closed after the push, because the push still uses this page as its context.
    closeRouteOf(this);
}

// ---- by password -------------------------------------------------------------

DeleteAccountByPwd::DeleteAccountByPwd(QWidget *parent)
    : QWidget(parent)
    , _presenter(new AccountPresenter(this))
{
    setObjectName(QStringLiteral("delete_account_by_pwd"));
    QWidget *body = nullptr;
    QVBoxLayout *column = scaffold(this, S::cancel_account_title(), &body);
    column->addWidget(themedLabel(
        S::input_password(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::PrimaryTextV2), body));
    column->addSpacing(6);
    _password
        = new LoginInputBox(QStringLiteral("delete_account_password"), S::cancel_account_by_password(), body);
    _password->edit()->setEchoMode(QLineEdit::Password);
    // Asks an on-screen keyboard not to predict or keep what is typed; the echo mode above only
    // masks the display.
    _password->edit()->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    column->addWidget(_password);
    column->addSpacing(16);
    QPointer<DeleteAccountByPwd> self = this;
    ProcessButtonOptions o;
    o.color = ColorRole::Error;
    o.semanticsIdentifier = QStringLiteral("delete_account_confirm");
    o.onPressed = [self] {
        if (self)
            fireAndForget(self->gotoDelete(), "delete account");
    };
    _button = new ProcessButton(S::cancel_account_confirm(), o, body);
    // Matches the empty field. verify() touches the button only when its answer changes, so the
    // starting state has to be right.
    _button->setEnabled(false);
    column->addWidget(_button);
    column->addStretch(1);
    connect(_password->edit(), &QLineEdit::textChanged, this, [this] { verify(); });
    // The return key does not go through the button, so being disabled would not stop it; the same
    // condition is checked here.
    connect(_password->edit(), &QLineEdit::returnPressed, this, [self] {
        if (self && self->_canSubmit)
            fireAndForget(self->gotoDelete(), "delete account");
    });
    // Focus waits for the event loop, as the page is not on screen yet during construction. With
    // the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, _password->edit(), qOverload<>(&QWidget::setFocus));
}

void DeleteAccountByPwd::verify()
{
    // Trimming only serves the count: "  abc " has 3 characters and keeps the button off, "abcd"
    // turns it on. gotoDelete() passes the text on as typed.
    const bool can = _password->text().trimmed().size() >= kMinPasswordLength;
    if (can == _canSubmit)
        return;
    _canSubmit = can;
    _button->setEnabled(can);
}

QCoro::Task<> DeleteAccountByPwd::gotoDelete()
{
    // The return key can still arrive while a deletion is running, so the flag is checked as well
    // as the length.
    if (_inProgress || !_canSubmit)
        co_return;
    // The password is copied now, so later typing does not change the request. The presenter is
    // captured on its own and the page is not needed by the lambda.
    auto run
        = runDeletion(this, &_inProgress, _button, [presenter = _presenter, password = _password->text()] {
              return presenter->deleteByPassword(password);
          });
    co_await std::move(run);
}

// ---- by authorisation --------------------------------------------------------

DeleteAccountByAuth::DeleteAccountByAuth(QWidget *parent)
    : QWidget(parent)
    , _presenter(new AccountPresenter(this))
{
    setObjectName(QStringLiteral("delete_account_by_auth"));
    const auto user = AccountRules::heldUser();
    if (!user) {
        // Without a user the page stays blank: no tips, button or authorisation helper is made,
        // and an empty layout is all it gets.
        new QVBoxLayout(this);
        return;
    }
    QWidget *body = nullptr;
    QVBoxLayout *column = scaffold(this, S::cancel_account_title(), &body);
    _tips = wrapped(
        themedLabel(QString(), textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall), body));
    _tips->setObjectName(QStringLiteral("delete_account_auth_tips"));
    column->addWidget(_tips);
    QPointer<DeleteAccountByAuth> self = this;
    _unreachable = new ServerUnreachableNotice(body, ServerUnreachableNotice::Kind::Read);
    // The notice offers another try at loading the user, not at the deletion.
    _unreachable->setRetry([self] {
        if (self)
            fireAndForget(self->loadUser(), "delete account user");
    });
    column->addWidget(_unreachable);
    column->addSpacing(16);
    ProcessButtonOptions o;
    o.color = ColorRole::Error;
    o.semanticsIdentifier = QStringLiteral("delete_account_auth_confirm");
    o.onPressed = [self] {
        if (self)
            self->gotoDelete();
    };
    _button = new ProcessButton(S::cancel_account_auth_confirm(), o, body);
    column->addWidget(_button);
    column->addStretch(1);
    // A known sign-in kind is enough to show the page at once, with no request.
    if (user->platform) {
        showUser(*user);
        return;
    }
    // Without the sign-in kind there is neither an account to name nor a way
    // to authorise it.
    _tips->hide();
    _button->setEnabled(false);
    // Comes last because the coroutine starts running inside this call, and what follows its
    // request uses the tips, the notice and the button made above.
    fireAndForget(loadUser(), "delete account user");
}

void DeleteAccountByAuth::showUser(const User &user)
{
    const QString account = user.getAccount();
    // The account is named twice, between the three parts of the text, all joined by single
    // spaces.
    _tips->setText(QStringList { S::cancel_account_auth_tips_1(), account, S::cancel_account_auth_tips_2(),
        account, S::cancel_account_auth_tips_3() }
                       .join(u' '));
    // Together with the next two lines this undoes the waiting state set by the constructor when
    // the sign-in kind was missing.
    _tips->show();
    _unreachable->hide();
    _button->setEnabled(true);
    // The helper is made once: a further call with a WeChat user keeps the existing one and its
    // callbacks.
    if (user.platform.value_or(-1) == User::WeChat && !_weChat) {
        QPointer<DeleteAccountByAuth> self = this;
        _weChat = std::make_unique<WeChatAuthHelper>();
        // Success leads straight to the deletion with the received code. The failure callback
        // needs no page, as it only shows a toast.
        _weChat->init(
            [self](const QString &code, bool webAuth) {
                if (self)
                    fireAndForget(
                        self->doDeleteAccount(User::WeChat, QString(), code, webAuth), "delete account");
            },
            [] { onThirdLoginFailed(QString(), S::platform_wechat()); });
    }
}

// Fetches the user again to learn the sign-in kind. The result only tells success or failure; the
// user itself is then read through heldUser(). A failure leaves the button off and shows the
// notice with its retry.
QCoro::Task<> DeleteAccountByAuth::loadUser()
{
    QPointer<DeleteAccountByAuth> self = this;
    auto call = ServerUnreachableNotice::post([this] { return _presenter->refreshUser(); });
    const Result<EmptyValue> r = co_await std::move(call);
    if (!self)
        co_return;
    if (!r) {
        _unreachable->showAfterLoad(r);
        co_return;
    }
    const auto user = AccountRules::heldUser();
    if (!user)
        co_return;
    // The request went through but the kind is still missing, which is treated as a failed load so
    // that the user can retry.
    if (!user->platform) {
        _unreachable->showLoadFailed(std::nullopt);
        co_return;
    }
    if (AccountRules::deletesByPassword(*user)) {
        // A phone or e-mail account after all: its page asks for the password.
        NamedRoutes::push(Routes::kDeleteAccountByPwd, {}, this);
        closeRouteOf(this);
        co_return;
    }
    showUser(*user);
}

DeleteAccountByAuth::~DeleteAccountByAuth()
{
    // Ends the helper's work with the page; a late callback would find its guarded pointer null.
    if (_weChat)
        _weChat->dispose();
}

// Reads the held user on each press instead of keeping the one shown. Nothing is deleted here: for
// WeChat this only starts the authorisation, and the callback set in showUser() goes on from
// there.
void DeleteAccountByAuth::gotoDelete()
{
    const auto user = AccountRules::heldUser();
    if (!user)
        return;
    switch (user->platform.value_or(-1)) {
    case User::WeChat:
        if (_weChat)
            fireAndForget(_weChat->startAuth(), "WeChat authorisation");
        break;
    case User::Apple:
        // Apple sign-in cannot be authorised here, so the toast names the account and says where
        // it can be done.
        toast(QStringList { S::only_ios_support_auth_prefix(), user->getAccount(), S::login() }.join(u' '));
        break;
    case User::Weibo:
        // No Weibo kit on this platform: the authorisation cannot start.
        onThirdLoginFailed(QString(), S::platform_weibo());
        break;
    case User::QQ:
        // Nor a QQ kit: the request fails as the kit's own error would.
        onThirdLoginFailed(QString(), QStringLiteral("QQ"));
        break;
    default:
        break;
    }
}

// Called from a lambda without captures, so it must stay static and not use the page. A message is
// shown as it is; an empty one gives the platform name, a space and the cancelled text, such as
// "QQ" followed by that text.
void DeleteAccountByAuth::onThirdLoginFailed(const QString &message, const QString &platform)
{
    if (!message.isEmpty()) {
        toast(message);
        return;
    }
    toast(platform + u' ' + S::auth_cancel_suffix());
}

// For WeChat the outside user id is empty and the token is the authorisation code. The strings are
// taken by value because they must last until the request has ended.
QCoro::Task<> DeleteAccountByAuth::doDeleteAccount(
    int kind, QString outsideUserId, QString token, bool webAuth)
{
    // A second authorisation may return while the first deletion is still running; it is dropped
    // here.
    if (_inProgress)
        co_return;
    auto run = runDeletion(
        this, &_inProgress, _button, [presenter = _presenter, kind, outsideUserId, token, webAuth] {
            return presenter->deleteByAuth(kind, outsideUserId, token, webAuth);
        });
    co_await std::move(run);
}
