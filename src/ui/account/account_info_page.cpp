/*
 * Shows the held user's details and carries out the account changes started from its rows. What is
 * on screen comes from a few fields (loaded, signing out, bindings under way, nickname, chosen
 * avatar) and from AccountRules::heldUser(), and rebuild() makes the column anew from them, so a
 * change sets its field first and calls rebuild() after. Taps lead through a dialog, a route or an
 * authorisation to coroutines that call the presenter. The page can be destroyed while one of them
 * is suspended, so code that returns to it checks a QPointer first.
 */
#include "ui/account/account_info_page.h"

#include "account/account_manager.h"
#include "core/account/account_presenter.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/login/we_chat_auth_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/scroll_keys.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/login/avatar_change_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dovane_dialog.h"
#include "ui/widget/option_row_styles.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The sign-out row: its title in the error colour, a spinner while signing out.
class LogoutRow : public DVTappable {
public:
    // The busy state is fixed at construction, since the spinner is only added here. Starting or
    // ending a sign-out therefore needs a new row, which rebuild() supplies.
    LogoutRow(bool busy, std::function<void()> onTap, QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("account_logout_row"), S::logout());
        setOnTap(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        // The stretch takes the free width and pushes the spinner to the right edge, clear of the
        // title painted at the left.
        row->addStretch(1);
        if (busy)
            row->addWidget(new ActivityIndicator(10, QColor(), this));
        setMinimumHeight(52);
    }

protected:
    // Background and title are painted by hand and the theme colours are read on each paint, so a
    // plain repaint picks up a new theme or the pressed state.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(isDown() ? ColorRole::Divider : ColorRole::Card));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // The title in the error colour, as a warning of what the row does.
        const TextStyle style = textStyleOf(TextRole::BodyMedium, std::nullopt, 400);
        p.setFont(style.font());
        p.setPen(currentTheme().color(ColorRole::Error));
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, S::logout());
    }
};

// A missing, zero or negative time gives "--" instead of a day around the epoch. Other values are
// formatted in the local time zone, so the same instant can show as different days on two
// machines.
QString dateText(const std::optional<qint64> &seconds)
{
    if (!seconds || *seconds <= 0)
        return QStringLiteral("--");
    return QDateTime::fromSecsSinceEpoch(*seconds).toString(QStringLiteral("yyyy-MM-dd"));
}

// The strings are taken by value because a coroutine keeps its parameters in its own frame.
// References to the caller's temporaries would dangle once the dialog suspends it.
QCoro::Task<> showTips(QWidget *context, QString message, QString title)
{
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_i_see();
    o.withCancel = false;
    auto shown = DVDialogV2::show(context, DVDialogV2::text(message, title, std::move(o)));
    co_await std::move(shown);
}

// Returns at once, without waiting for an answer: what follows a confirmation belongs in
// onConfirm, not after the call. Without a confirmText the option stays unset.
void dangerConfirm(QWidget *context, const QString &title, const QString &message,
    std::function<void()> onConfirm, std::optional<QString> confirmText = std::nullopt)
{
    DVDialogV2::TextOptions o;
    o.isDanger = true;
    o.withCancel = true;
    o.confirmText = confirmText;
    o.onConfirm = std::move(onConfirm);
    // The lambda captures nothing and gets both pointers as parameters. Parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda at the end of this
    // statement, with the dialog still open.
    fireAndForget(
        [](QWidget *c, DVDialogV2 *d) -> QCoro::Task<> {
            auto shown = DVDialogV2::show(c, d);
            co_await std::move(shown);
        }(context, DVDialogV2::text(message, title, std::move(o))),
        "account dialog");
}
} // namespace

AccountInfoPage::AccountInfoPage(QWidget *parent)
    : QWidget(parent)
    , _presenter(new AccountPresenter(this))
{
    setObjectName(QStringLiteral("account_info_page"));
    // Must come before the first rebuild(), which uses both _scroll and the page's QVBoxLayout
    // that holds it.
    _scroll = buildSettingsScroll(this, QStringLiteral("account_info_scroll"));
    if (const auto user = AccountRules::heldUser())
        _oldAvatar = user->avatar.value_or(QString());
    initState();
    // The first build runs with _loaded still false, so it shows the placeholder until load() runs
    // kLoadDelayMs (250 ms) later.
    rebuild();
    QPointer<AccountInfoPage> self = this;
    QTimer::singleShot(kLoadDelayMs, this, [self] {
        if (self)
            self->load();
    });
}

AccountInfoPage::~AccountInfoPage()
{
    // Called from this destructor, while the members and overrides of this class still exist; in a
    // base destructor they would already be gone.
    dispose();
    if (_weChat)
        _weChat->dispose();
    _weChat.reset();
    // The avatar chosen here is committed once, when the page goes.
    const auto user = AccountRules::heldUser();
    // Nothing is sent when nobody is held any more, when no avatar was picked, or when the pick
    // equals the current one. Going from A to B and back to A thus costs no request, because only
    // the last choice is kept.
    if (user && _newAvatar && *_newAvatar != user->avatar.value_or(QString()))
        fireAndForget(commitAvatar(user->avatar.value_or(QString()), *_newAvatar), "avatar change");
}

EventMap AccountInfoPage::initEventBus()
{
    QPointer<AccountInfoPage> self = this;
    const auto handler = [self](const QVariant &) {
        if (self)
            self->onAccountEvent();
    };
    return { { QStringLiteral("account.change"), handler }, { QStringLiteral("account.refresh"), handler } };
}

void AccountInfoPage::onAccountEvent()
{
    // After sign-out there is no user to draw, so the page closes and skips the rebuild.
    if (!AccountManager::instance().isSignedIn()) {
        closeRouteOf(this);
        return;
    }
    rebuild();
}

void AccountInfoPage::load()
{
    const auto user = AccountRules::heldUser();
    // The helper is only needed to bind WeChat to an account that signed in another way. An
    // unknown platform reads as -1 and so counts as another way. For a WeChat sign-in _weChat
    // stays null, which onBindWeiXin() checks.
    if (user && user->platform.value_or(-1) != User::WeChat) {
        _weChat = std::make_unique<WeChatAuthHelper>();
        QPointer<AccountInfoPage> self = this;
        // The code arrives later through this callback, possibly after the page has gone, hence
        // the guarded pointer. onBindWeiXin() only starts the authorisation; the binding itself
        // begins here.
        _weChat->init([self](const QString &code, bool webAuth) {
            if (self)
                fireAndForget(self->doBindWeiXin(code, webAuth), "bind WeChat");
        });
    }
    // Set before rebuild(), which would otherwise draw the placeholder again.
    _loaded = true;
    rebuild();
}

void AccountInfoPage::rebuild()
{
    // Created before anything is changed; its swapIn() at the end puts the finished column in
    // place. The placeholder path returns before that.
    SettingsColumnPlace place(_scroll);
    if (_appBar) {
        // The old bar is hidden now because deleteLater() keeps it until the event loop runs
        // again, and two bars would show meanwhile. It is not deleted directly, since a rebuild
        // may be running inside one of its own handlers.
        _appBar->hide();
        _appBar->deleteLater();
    }
    const auto user = AccountRules::heldUser();
    auto *outer = static_cast<QVBoxLayout *>(layout());
    // Covers both the delay before load() and a user that has gone. The scroll area is hidden
    // rather than removed, so a later rebuild can show it again.
    if (!_loaded || !user) {
        auto *empty = new LazyLoadEmptyPage(S::account_info_title(), false, QColor(Qt::transparent));
        _appBar = empty;
        outer->insertWidget(0, empty);
        _scroll->hide();
        return;
    }
    _scroll->show();
    DVAppBarOptions bar;
    bar.closeIcon = QIcon();
    bar.title = S::account_info_title();
    bar.centerTitle = false;
    bar.withDivider = false;
    bar.backgroundColor = currentTheme().color(ColorRole::Background);
    SimpleBarActionOptions del;
    del.title = S::cancel_account_title_simply();
    del.semanticsIdentifier = QStringLiteral("account_delete_action");
    QPointer<AccountInfoPage> self = this;
    bar.actions = { new DVAppBarAction(
        [self] {
            if (self)
                self->showDeleteDialog();
        },
        del) };
    bar.scrollArea = _scroll;
    _appBar = DVAppBar::build(bar, this);
    outer->insertWidget(0, _appBar);
    // The name is taken from the user only on the first full build. Later builds keep _nickname,
    // so one that happens while a new name is being saved does not bring the old name back.
    if (!_nicknameTaken) {
        _nickname = user->name.value_or(QString());
        _nicknameTaken = true;
    }

    QWidget *column = buildSettingsSurface();
    column->setObjectName(QStringLiteral("account_info_column"));
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(12, 24, 12, 16);
    l->setSpacing(0);

    AvatarChangeWidget::Options avatar;
    // A fresh pick wins over the stored avatar. It is not sent until the page is destroyed, so
    // without this any rebuild would show the old picture again.
    avatar.avatar = _newAvatar ? _newAvatar : user->avatar;
    avatar.showActions = true;
    avatar.foldable = true;
    avatar.confirmRandom = true;
    // Only records the choice; no rebuild is asked for here.
    avatar.onChanged = [self](const QString &address) {
        if (self)
            self->_newAvatar = address;
    };
    auto *avatarView = new AvatarChangeWidget(avatar, column);
    avatarView->setObjectName(QStringLiteral("account_avatar"));
    l->addWidget(avatarView, 0, Qt::AlignHCenter);
    l->addSpacing(12);

    SettingsRow nick;
    nick.id = QStringLiteral("account_nickname_row");
    nick.title = S::nickname();
    nick.trailingText = _nickname;
    nick.onTap = [self] {
        if (self)
            self->editNickname();
    };
    SettingsRow date;
    date.id = QStringLiteral("account_register_date_row");
    date.title = S::register_date();
    date.trailingText = dateText(user->time);
    date.chevron = false;
    SettingsRow account;
    account.id = QStringLiteral("account_register_row");
    account.title = S::account();
    account.trailingText = user->getAccount();
    account.chevron = false;
    l->addWidget(buildSettingsCard({ nick, date, account }, 8, column));

    // The rules decide which bindings are listed, and with none the card and its spacing are left
    // out.
    const QList<AccountBind> binds = AccountRules::bindRows(*user);
    if (!binds.isEmpty()) {
        l->addSpacing(12);
        QList<SettingsRow> rows;
        for (const AccountBind &b : binds) {
            SettingsRow r;
            r.id = QStringLiteral("account_bind_row_%1").arg(b.kind);
            r.title = b.title;
            // While a binding is changing, a spinner stands in place of its value. An unbound kind
            // has no value and shows the "not bound" text.
            if (_binding.contains(b.kind))
                r.trailingExtra = new ActivityIndicator(10, QColor());
            else
                r.trailingText = b.value.value_or(S::bind_not());
            // Copied so that the handler keeps its own kind; b refers to a list that is gone when
            // the row is tapped.
            const int kind = b.kind;
            r.onTap = [self, kind] {
                if (self)
                    self->onBindClicked(kind);
            };
            rows.append(r);
        }
        l->addWidget(buildSettingsCard(rows, 8, column));
    }

    l->addSpacing(12);
    SettingsRow devices;
    devices.id = QStringLiteral("account_devices_row");
    devices.title = S::login_record_manage();
    devices.onTap = [self] {
        if (self)
            NamedRoutes::push(Routes::kLoginRecordManage, {}, self);
    };
    l->addWidget(buildSettingsCard({ devices }, 8, column));
    l->addSpacing(1);
    l->addWidget(new LogoutRow(
        _signingOut,
        [self] {
            if (self)
                self->onLogoutClicked();
        },
        column));
    l->addSpacing(16);
    l->addStretch(1);

    // Last step, so the column goes in complete with its rows and layout.
    place.swapIn(column);
}

void AccountInfoPage::keyPressEvent(QKeyEvent *e)
{
    // Scroll keys are tried first and end here when used. Other keys go to the base class, which
    // leaves them to the parent widgets.
    if (ScrollKeys::scroll(_scroll, e))
        return;
    QWidget::keyPressEvent(e);
}

void AccountInfoPage::editNickname()
{
    QPointer<AccountInfoPage> self = this;
    fireAndForget(showTextFieldDialogV2(this, S::nickname(), _nickname, S::nickname_input_hint(),
                      [self](const QString &text) {
                          if (self)
                              self->onSetName(text);
                      }),
        "nickname dialog");
}

void AccountInfoPage::onSetName(const QString &text)
{
    const auto user = AccountRules::heldUser();
    // An unchanged name closes the matter without a request or a loading dialog.
    if (!user || text == user->name.value_or(QString()))
        return;
    // Spaces at the ends are dropped, so "  Ann " is shown and saved as "Ann". The new name
    // appears at once, before the save has been answered.
    _nickname = text.trimmed();
    rebuild();
    fireAndForget(saveName(_nickname), "save nickname");
}

QCoro::Task<> AccountInfoPage::saveName(QString name)
{
    QPointer<AccountInfoPage> self = this;
    // Shared between this coroutine and the dialog's callback, because either may outlive the
    // other.
    auto dismissed = std::make_shared<bool>(false);
    // Held through a QPointer, which turns null if the route is destroyed during the save.
    QPointer<Route> loading = showLoadingDialog(
        this, [dismissed] { *dismissed = true; }, false);
    auto update = _presenter->updateInfo(name, std::nullopt);
    co_await std::move(update);
    // Removes this very route rather than whatever is on top, and only if the user has not
    // dismissed it already. Nothing after the await touches the page, so its closing meanwhile
    // does no harm here.
    if (loading && !*dismissed)
        if (Navigator *nav = Navigator::of(loading))
            nav->removeRoute(loading);
    (void)self;
}

// Takes the kind from the tapped binding row. Kinds without a flow of their own end in a "not
// supported" toast.
void AccountInfoPage::onBindClicked(int kind)
{
    switch (kind) {
    case User::Phone:
        onUnBindPhone();
        break;
    case User::WeChat:
        onBindWeiXin();
        break;
    case User::Email:
        onBindEmail();
        break;
    default:
        toast(S::not_support());
        break;
    }
}

void AccountInfoPage::confirmUnbind(const QString &title, const QString &message, int kind)
{
    QPointer<AccountInfoPage> self = this;
    dangerConfirm(this, title, message, [self, kind] {
        if (self)
            fireAndForget(self->unBindAccount(kind), "unbind");
    });
}

void AccountInfoPage::onUnBindPhone()
{
    const auto user = AccountRules::heldUser();
    if (!user)
        return;
    // When the phone is the last way to sign in, the user only gets an explanation and no unbind
    // is offered.
    if (AccountRules::phoneIsLastSignIn(*user)) {
        fireAndForget(
            showTips(this, S::unbind_phone_not_other_bind(), S::unbind_phone()), "unbind phone tips");
        return;
    }
    confirmUnbind(S::unbind_phone(), S::unbind_phone_msg(), User::Phone);
}

void AccountInfoPage::onBindWeiXin()
{
    const auto user = AccountRules::heldUser();
    if (!user)
        return;
    // No WeChat id means the tap binds: it starts the authorisation, whose code comes back through
    // the callback set in load(). Before load() has made the helper, the tap does nothing.
    if (!user->weixinid || user->weixinid->isEmpty()) {
        if (_weChat)
            fireAndForget(_weChat->startAuth(), "WeChat authorisation");
        return;
    }
    // A WeChat sign-in cannot unbind the WeChat it relies on, so the tap is ignored. An unknown
    // platform reads as -1 and may unbind.
    if (user->platform.value_or(-1) != User::WeChat)
        confirmUnbind(S::common_tips(), S::unbind_weixin_msg(), User::WeChat);
}

void AccountInfoPage::onBindEmail()
{
    const auto user = AccountRules::heldUser();
    if (!user)
        return;
    // Without an address the tap opens the verification route instead of asking to unbind.
    if (!user->email || user->email->isEmpty()) {
        NamedRoutes::push(Routes::kRegisterVerifyV2, { { QStringLiteral("mode"), 3 } }, this);
        return;
    }
    // As with WeChat, the address the user signed in with is not offered for unbinding.
    if (user->platform.value_or(-1) != User::Email)
        confirmUnbind(S::unbind_email(), S::unbind_email_msg(), User::Email);
}

QCoro::Task<> AccountInfoPage::doBindWeiXin(QString code, bool webAuth)
{
    QPointer<AccountInfoPage> self = this;
    // _binding is a set, so several kinds can be under way and show their spinners independently.
    _binding.insert(User::WeChat);
    rebuild();
    // The presenter may report a message during the call, for which a tips dialog opens; the
    // coroutine itself goes on to clear the spinner.
    auto bind = _presenter->bindWeChat(code, webAuth, [self](const QString &message) {
        if (self)
            fireAndForget(showTips(self, message, S::common_tips()), "WeChat bound elsewhere");
    });
    co_await std::move(bind);
    if (!self)
        co_return;
    _binding.remove(User::WeChat);
    rebuild();
}

QCoro::Task<> AccountInfoPage::unBindAccount(int kind)
{
    QPointer<AccountInfoPage> self = this;
    _binding.insert(kind);
    rebuild();
    auto unbind = _presenter->unbind(kind);
    co_await std::move(unbind);
    if (!self)
        co_return;
    // Reached whatever the outcome, so the spinner does not stay after a refusal. The rebuild then
    // shows what the held user says.
    _binding.remove(kind);
    rebuild();
}

void AccountInfoPage::onLogoutClicked()
{
    if (_signingOut)
        return;
    QPointer<AccountInfoPage> self = this;
    dangerConfirm(this, S::logout(), S::logout_confirm_msg(), [self] {
        if (self)
            fireAndForget(self->doLogout(), "sign out");
    });
}

QCoro::Task<> AccountInfoPage::doLogout()
{
    // Checked again here because the dialog opened by onLogoutClicked() may be confirmed after
    // another sign-out has begun, and because this method is public.
    if (_signingOut)
        co_return;
    QPointer<AccountInfoPage> self = this;
    _signingOut = true;
    rebuild();
    // The outcome is not looked at here: the local sign-out below goes ahead regardless of it.
    _presenter->logoutOnServer();
    // The timer lives in the coroutine frame and has no parent, so closing the page during the
    // wait does not stop it. It is started before the await because an idle timer has no timeout
    // to wait for.
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(kLogoutDelayMs);
    co_await wait;
    // Comes before the check of self on purpose: the sign-out must finish even if the page was
    // closed during the wait.
    AccountManager::instance().onLogout();
    if (!self)
        co_return;
    // Only matters when the page is still there; it takes the spinner off the row and allows
    // another attempt.
    _signingOut = false;
    rebuild();
}

void AccountInfoPage::showDeleteDialog()
{
    QPointer<AccountInfoPage> self = this;
    dangerConfirm(
        this, S::cancel_account_title(), S::cancel_account_hint(),
        [self] {
            if (self)
                NamedRoutes::push(Routes::kDeleteAccountStep1, {}, self);
        },
        S::cancel_account_view_risk());
}
