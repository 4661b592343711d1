/*
 * Carries out the account actions of a signed-in user: changing the profile, linking and
 * unlinking, signing out on the server, listing sign-ins and deleting the account. The usual path
 * reads the user id, sends the request through WriteService and, on success, puts the user into
 * AccountManager with holdUser. Work that must outlast the page runs in free functions or detached
 * tasks, while results meant for the page are checked against a QPointer. A deletion continues
 * locally with afterAccountDeleted, which sets the erase marker, signs out and erases the data.
 */
#include "core/account/account_presenter.h"

#include "account/account_manager.h"
#include "bean/user_log.h"
#include "common/deploy/security.h"
#include "core/account/account_erase.h"
#include "core/async/fire_and_forget.h"
#include "core/config/own_server.h"
#include "core/database/database.h"
#include "core/database/sql_connection.h"
#include "core/home_page/home_page_initer.h"
#include "core/kv/kv.h"
#include "core/network/api/account_api.h"
#include "core/network/api/user_api.h"
#include "core/network/api_environment.h"
#include "core/network/api_request_helper.h"
#include "core/write/write_service.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "widgetkit/widget_kit_helper.h"

#include <QDebug>
#include <QPointer>

namespace {
bool blank(const std::optional<QString> &s)
{
    return !s || s->isEmpty();
}

QString signedInUserId()
{
    return AccountManager::instance().getLoginUserId();
}

// The way back into AccountManager for a changed user; heldUser later parses the same JSON. No
// user gives false and leaves the held one alone.
QCoro::Task<bool> holdUser(std::optional<User> user)
{
    if (!user)
        co_return false;
    auto update = AccountManager::instance().updateInfo(user->toJson());
    co_return co_await std::move(update);
}
} // namespace

namespace AccountRules {
// A row without a value is one that can still be linked. A phone account with a number, no WeChat
// link and no email gets the phone row and an empty email row, plus an empty WeChat row only when
// socialSignIn() allows it. The kind the user signed in with gets no WeChat or email row of its
// own.
QList<AccountBind> bindRows(const User &user)
{
    QList<AccountBind> rows;
    const int kind = user.platform.value_or(-1);
    if (!blank(user.phone))
        rows.append({ User::Phone, S::bind_phone(), user.phone });
    // A WeChat link already made stays shown; a new one only where the server takes it.
    if (kind != User::WeChat && (OwnServer::socialSignIn() || !blank(user.weixinid)))
        rows.append({ User::WeChat, S::bind_weixin(),
            blank(user.weixinid) ? std::nullopt : std::optional<QString>(S::bind_has()) });
    if (kind != User::Email)
        rows.append({ User::Email, S::bind_email(), blank(user.email) ? std::nullopt : user.email });
    return rows;
}

// True when the account signs in by phone and has no Apple, WeChat or email link; a single one of
// them makes it false.
bool phoneIsLastSignIn(const User &user)
{
    return user.platform.value_or(-1) == User::Phone && blank(user.appleid) && blank(user.weixinid)
        && blank(user.email);
}

// Phone and email accounts confirm with a password. Other kinds, and a missing platform, give
// false.
bool deletesByPassword(const User &user)
{
    const int kind = user.platform.value_or(-1);
    return kind == User::Phone || kind == User::Email;
}

std::optional<User> heldUser()
{
    const auto &json = AccountManager::instance().user();
    // User data can still be there while nobody is signed in; it is not handed out then.
    if (!json || !AccountManager::instance().isSignedIn())
        return std::nullopt;
    // User::fromJson throws for a value of the wrong kind. Callers get none instead, the same as
    // when signed out.
    try {
        return User::fromJson(*json);
    } catch (const std::exception &e) {
        qWarning().noquote() << "held user unreadable:" << e.what();
        return std::nullopt;
    }
}
} // namespace AccountRules

AccountPresenter::AccountPresenter(QObject *parent)
    : Presenter(parent)
{
}

QCoro::Task<bool> AccountPresenter::updateInfo(std::optional<QString> name, std::optional<QString> avatar)
{
    // Holds only the fields to change; one that is not given is left out of the request.
    Json profile = Json::object();
    if (name)
        profile["name"] = toStd(*name);
    if (avatar)
        profile["avatar"] = toStd(*avatar);
    // Fixed before the wait, so that the answer can be matched with the account it was sent for.
    const QString uid = signedInUserId();
    // The profile change is the user's write: it goes on when the page closes.
    auto call = WriteService::send([&] { return UserAPI().updateInfo(uid, profile); });
    const auto r = co_await std::move(call);
    // After a success without a new name there is nothing to hold here; a new avatar is held by
    // commitAvatar.
    if (!r || !name)
        co_return bool(r);
    // Read after the wait, so that changes made to the held user meanwhile are kept.
    std::optional<User> user = AccountRules::heldUser();
    // The user signed out or changed account during the wait. The server took the change, so this
    // is still a success, but the name must not go into another profile.
    if (!user || user->id != uid)
        co_return true;
    user->name = *name;
    co_return co_await holdUser(std::move(user));
}

QCoro::Task<bool> AccountPresenter::bindWeChat(
    QString code, bool webAuth, std::function<void(const QString &)> boundElsewhere)
{
    // Becomes null when the presenter is destroyed during one of the waits below.
    QPointer self = this;
    const QString uid = signedInUserId();
    AbsRequest::ErrorCallback onError;
    // Error code 40006 calls boundElsewhere; without that function the request gets an empty
    // callback.
    if (boundElsewhere)
        onError = buildOnRequestErrorMultiple({ { 40006, boundElsewhere } });
    auto call = WriteService::send([=] { return AccountAPI().bindWX(uid, code, webAuth, onError); });
    Result<User> r = co_await std::move(call);
    if (!r)
        co_return false;
    // The binding the server made is held whether or not the page is still there.
    auto held = WriteService::storedIfTrue("wechat binding", holdUser(std::move(r).value()));
    const Result<bool> done = co_await std::move(held);
    // False also when the page is gone, although the binding was made and held by then.
    co_return self &&done.ok();
}

QCoro::Task<bool> AccountPresenter::unbind(int kind)
{
    QPointer self = this;
    const QString uid = signedInUserId();
    auto call = WriteService::send([=] { return AccountAPI().unbind(uid, kind); });
    Result<User> r = co_await std::move(call);
    if (!r)
        co_return false;
    // As in bindWeChat, the user the server sends back replaces the held one even when the page
    // has closed.
    auto held = WriteService::storedIfTrue("account unbinding", holdUser(std::move(r).value()));
    const Result<bool> done = co_await std::move(held);
    co_return self &&done.ok();
}

void AccountPresenter::logoutOnServer()
{
    // Read now, because the task may still be running after the local sign-out.
    const QString uid = signedInUserId();
    // The id is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would be lost with the temporary lambda at its first wait. The answer is not
    // looked at.
    fireAndForget(
        [](QString id) -> QCoro::Task<> {
            auto call = WriteService::send([&] { return AccountAPI().logout(id); });
            co_await std::move(call);
        }(uid),
        "account/logout");
}

namespace {
// Free of the page: once the request is out, the local steps follow it.
QCoro::Task<bool> deleteWith(QString uid, std::function<QCoro::Task<APIResult<EmptyValue>>()> send)
{
    auto call = WriteService::send(std::move(send));
    const auto r = co_await std::move(call);
    // The server refused or could not be reached: nothing local has been touched, and the user
    // stays signed in.
    if (!r)
        co_return false;
    // The account is gone on the server, so the page is done with it; an
    // erase left unfinished here is said, and the next start ends it.
    auto after = afterAccountDeleted(uid);
    if (!co_await std::move(after))
        ApiEnvironment::current().toast(S::account_erase_unfinished());
    // True means that the account is gone on the server, even when the local erase is unfinished.
    co_return true;
}
} // namespace

QCoro::Task<bool> AccountPresenter::deleteByPassword(QString password)
{
    const QString uid = signedInUserId();
    // Spaces around the password are cut before hashing, so " abc " and "abc" give the same
    // digest. The request carries the digest, not the typed text.
    const QString digest = Security::md5Hex(password.trimmed());
    auto run = deleteWith(uid, [uid, digest] { return AccountAPI().deleteAccount(uid, digest); });
    co_return co_await std::move(run);
}

QCoro::Task<bool> AccountPresenter::deleteByAuth(int kind, QString outsideUserId, QString token, bool webAuth)
{
    const QString uid = signedInUserId();
    // Differs from deleteByPassword only in the request, which passes on the outside account's id
    // and token; the local steps after it are the same.
    auto run = deleteWith(uid, [kind, outsideUserId, token, webAuth] {
        return AccountAPI().deleteThirdAccount(kind, outsideUserId, token, webAuth);
    });
    co_return co_await std::move(run);
}

QCoro::Task<Result<EmptyValue>> AccountPresenter::refreshUser()
{
    auto call = serverResult([] { return HomePageIniter::fetchClientConfigs(); });
    co_return co_await std::move(call);
}

QCoro::Task<std::optional<QList<LoginRecord>>> AccountPresenter::loginRecords()
{
    QPointer self = this;
    const QString uid = signedInUserId();
    auto call = serverResult([&] { return AccountAPI().getLoginRecords(uid); });
    Result<QList<LoginRecord>> r = co_await std::move(call);
    // None means a failed request or a closed page; an empty list is a successful answer without
    // records.
    if (!self || !r)
        co_return std::nullopt;
    co_return std::move(r).value();
}

QCoro::Task<bool> AccountPresenter::removeLoginRecord(LoginRecord record)
{
    const QString uid = signedInUserId();
    // A record without a device id is sent with an empty one, next to its own id.
    const QString device = record.deviceid.value_or(QString());
    auto call = WriteService::send([&] { return AccountAPI().removeLoginRecord(uid, record.id, device); });
    const auto r = co_await std::move(call);
    co_return bool(r);
}

// Puts the new avatar into the held user, sends it to the server and refreshes the widgets, all
// without waiting; only the log line is awaited. The three tasks may therefore finish in any
// order, and a failure in one does not stop the others.
QCoro::Task<> commitAvatar(QString oldAvatar, QString newAvatar)
{
    std::optional<User> user = AccountRules::heldUser();
    if (!user)
        co_return;
    // Copied before the user is moved into the first task below.
    const QString uid = user->id;
    user->avatar = newAvatar;
    fireAndForget(
        [](std::optional<User> u) -> QCoro::Task<> {
            auto hold = holdUser(std::move(u));
            co_await std::move(hold);
        }(std::move(user)),
        "avatar held");
    Json profile = Json { { "avatar", toStd(newAvatar) } };
    fireAndForget(
        [](QString id, Json v) -> QCoro::Task<> {
            auto call = WriteService::send([&] { return UserAPI().updateInfo(id, v); });
            co_await std::move(call);
        }(uid, profile),
        "user/update avatar");
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
    auto log = UserLogDao().insertOrReplace(UserLog::newAvatarLog(oldAvatar, newAvatar));
    co_await std::move(log);
}

QCoro::Task<bool> afterAccountDeleted(QString userId)
{
    // Before anything goes: a kill from here on is finished at the next start.
    AccountErase::markPending(userId);
    // Removed here so that the next start does not find the deleted account as the one signed in.
    // The erase removes it again, because finishPending does not come through this function.
    KV::removeSys(QStringLiteral("login_account"));
    // Signs out before the rows go, so the account is no longer in use while they are deleted. The
    // id comes in as a parameter and stays known afterwards.
    AccountManager::instance().onLogout();
    auto erase = eraseLocalUserData(userId);
    const bool erased = co_await std::move(erase);
    if (!erased)
        qWarning().noquote() << "the deleted account's local data could not all be removed";
    co_return erased;
}

QCoro::Task<bool> eraseLocalUserData(QString userId)
{
    if (userId.isEmpty())
        co_return false;
    auto erase = AccountErase::run(userId);
    co_return co_await std::move(erase);
}
