/*
 * Holds the user and token in memory, reads them from KV at start and hands changes to
 * SessionContext. init loads the user first, since the token's key contains the user's id, and
 * values under the old keys move to the new ones. onPreLogin sets memory only and notifyLogin
 * tells listeners; storing is a separate step. Code that changes _user or _token must see that
 * publish follows, or the session context keeps the former account.
 */
#include "account/account_manager.h"

#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"

#include <QDebug>

const QString AccountManager::kUserKey = QStringLiteral("u_account_datav2");
const QString AccountManager::kOldUserKey = QStringLiteral("u_account_data");
const QString AccountManager::kTokenPrefix = QStringLiteral("u_actok2_");
const QString AccountManager::kOldTokenPrefix = QStringLiteral("u_actok_");

namespace {
std::function<void()> &loginRefreshHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

AccountManager &AccountManager::instance()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static AccountManager *manager = new AccountManager();
    return *manager;
}

void AccountManager::publish() const
{
    SessionContext::instance().setAccount(_user ? userIdOf(*_user) : QString(), _token, _user);
}

void AccountManager::_setToken(std::optional<QString> token)
{
    _token = std::move(token);
    publish();
}

void AccountManager::_setUser(std::optional<Json> user)
{
    _user = std::move(user);
    publish();
}

void AccountManager::resetForTest()
{
    AccountManager &m = instance();
    m._user.reset();
    m._token.reset();
    m.publish();
}

void AccountManager::setLoginRefreshHook(std::function<void()> hook)
{
    loginRefreshHook() = std::move(hook);
}

void AccountManager::_sendEvent(const QString &event, bool signedIn)
{
    EventBus::instance().sendEvent(event, QVariant(signedIn));
}

// A text id and a whole number give the same result, so "42" and 42 share one token key; any other
// type gives an empty id.
QString AccountManager::userIdOf(const Json &user)
{
    if (!user.is_object() || !user.contains("id"))
        return QString();
    const Json &id = user["id"];
    if (id.is_string())
        return fromStd(id.get<std::string>());
    if (id.is_number_integer())
        return QString::number(id.get<std::int64_t>());
    return QString();
}

std::optional<Json> AccountManager::readUser(const Json &value)
{
    if (!value.is_object() || !value.contains("id") || value["id"].is_null())
        return std::nullopt;
    return value;
}

QString AccountManager::getLoginUserId() const
{
    return isSignedIn() ? userIdOf(*_user) : QString();
}

std::optional<Json> AccountManager::init()
{
    try {
        _readUser();
        if (_user)
            _readToken();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Account init error:" << e.what();
    }
    // Runs after a caught exception too, so the session context matches whatever was read before
    // it.
    publish();
    return _user;
}

void AccountManager::_readUser()
{
    QString text = KV::getSysString(kUserKey, std::nullopt, true).value_or(QString());
    if (text.isEmpty()) {
        text = KV::getSysString(kOldUserKey).value_or(QString());
        if (text.isEmpty())
            return;
        // Copied to the new key before the old one is removed, so a stop in between does not lose
        // the only copy.
        KV::saveSysString(kUserKey, text, true);
        KV::removeSys(kOldUserKey);
    }
    _user = readUser(parseJsonOrDiscarded(text));
}

// Needs _user to be set, since its id completes the key. A non-empty token under the new key wins,
// and the old key is then not read.
void AccountManager::_readToken()
{
    const QString id = userIdOf(*_user);
    const std::optional<QString> current = KV::getSysString(kTokenPrefix + id, std::nullopt, true);
    if (current && !current->isEmpty()) {
        _token = current;
        return;
    }
    const auto old = KV::getSysString(kOldTokenPrefix + id);
    if (old && !old->isEmpty()) {
        KV::saveSysString(kTokenPrefix + id, *old, true);
        KV::removeSys(kOldTokenPrefix + id);
    }
    // A token stored as the empty text is still held: the user stays signed
    // in, and the home asks for a fresh sign-in instead of quietly signing
    // the user out.
    _token = old ? old : current;
}

// Both fields are set before the one publish, so a new user is not published with the former
// token. They are replaced even when the result is false, which means that the user lacks an id or
// the token is absent.
bool AccountManager::onPreLogin(std::optional<Json> user, std::optional<QString> token)
{
    _user = readUser(user.value_or(Json()));
    _token = std::move(token);
    publish();
    return _user.has_value() && _token.has_value();
}

void AccountManager::notifyLogin()
{
    _sendEvent(QStringLiteral("account.change"), isSignedIn());
    if (loginRefreshHook())
        loginRefreshHook()();
}

// A missing user or one without an id leaves the current account untouched. The event goes last,
// after memory, session context and the save.
QCoro::Task<bool> AccountManager::updateInfo(std::optional<Json> user)
{
    auto read = user ? readUser(*user) : std::nullopt;
    if (!read)
        co_return false;
    _user = std::move(read);
    publish();
    _saveUserInfo(_user);
    _sendEvent(QStringLiteral("account.refresh"), isSignedIn());
    co_return true;
}

bool AccountManager::_saveUserInfo(const std::optional<Json> &user)
{
    if (!user)
        return KV::saveSysString(kUserKey, std::nullopt, true);
    return KV::saveSysString(kUserKey, dumpJsonText(*user), true);
}

bool AccountManager::_saveToken(const std::optional<QString> &token)
{
    // The key needs the user's id, so the user must be set before a token can be stored.
    if (!_user)
        return false;
    return KV::saveSysString(kTokenPrefix + userIdOf(*_user), token, true);
}
