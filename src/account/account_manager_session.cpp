// Sign-in completion, sign-out and the login check.
#include "account/account_manager.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/snyc/data_syncer_v2.h"
#include "generated/l10n/s/login.h"

#include <QCoro/QCoroTimer>
#include <QRandomGenerator>
#include <QTimer>

namespace {
AccountManager::SessionHooks &hooks()
{
    static AccountManager::SessionHooks h;
    return h;
}

QString loginHint()
{
    return S::login_check_not();
}

QCoro::Task<> reloadBook()
{
    if (hooks().reloadCurrentBook)
        co_await hooks().reloadCurrentBook();
}

// Analytics identity from the user record's id.
void identify(const QString &id)
{
    if (hooks().identifyAnalytics)
        hooks().identifyAnalytics(id);
}
} // namespace

void AccountManager::setSessionHooks(SessionHooks h)
{
    hooks() = std::move(h);
}

bool AccountManager::checkLogin(std::optional<QString> toastMsg) const
{
    if (isSignedIn())
        return true;
    toast(toastMsg.value_or(loginHint()));
    return false;
}

QCoro::Task<> AccountManager::afterLogin()
{
    _saveUserInfo(_user);
    _saveToken(_token);
    co_await reloadBook();
    notifyLogin();
    if (hooks().configureFeedback)
        hooks().configureFeedback(_user);
    identify(_user ? userIdOf(*_user) : QString());
}

QString AccountManager::signedOutIdentity(const QString &deviceId)
{
    if (!deviceId.isEmpty())
        return QStringLiteral("device_") + deviceId;
    const quint32 n = QRandomGenerator::system()->bounded(1000000u);
    return QStringLiteral("device_") + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

bool AccountManager::onLogout()
{
    const QString userId = _user ? userIdOf(*_user) : QString();
    if (hooks().clearAppLock && !userId.isEmpty())
        hooks().clearAppLock(userId);
    if (hooks().resetUserSwitches)
        hooks().resetUserSwitches();
    _token.reset();
    publish();
    // The user is still held, so the key of the token is known.
    _saveToken(std::nullopt);
    fireAndForget(_logoutTail(), "sign-out");
    return true;
}

QCoro::Task<> AccountManager::_logoutTail()
{
    // The rest runs after the caller has its answer: until then the user is
    // still held while nobody counts as signed in.
    QTimer later;
    later.setSingleShot(true);
    later.start(0);
    co_await later;
    DataSyncerV2::instance().endSession();
    _user.reset();
    publish();
    co_await reloadBook();
    if (hooks().refreshHomePanels)
        hooks().refreshHomePanels();
    _saveUserInfo(std::nullopt);
    notifyLogin();
    if (hooks().configureFeedback)
        hooks().configureFeedback(std::nullopt);
    identify(signedOutIdentity(hooks().deviceId ? hooks().deviceId() : QString()));
}
