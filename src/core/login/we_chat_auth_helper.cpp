/*
 * Obtains a WeChat authorisation code by one of two routes and passes it to the callbacks given to
 * init(). startAuth() makes a new state, then either asks the installed kit, whose answer arrives
 * later through the response handler, or waits for a QR page runner to return a code and state.
 * Both routes compare the returned state with the stored one before reporting success. init() has
 * to run before startAuth(), or there is no callback to report to.
 */
#include "core/login/we_chat_auth_helper.h"

#include "common/deploy/deploy_settings.h"
#include "core/platform/social/social_kits.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"

#include <QDebug>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <exception>

namespace wechat_auth_detail {
WeChatAuthHelper::QrPageRunner &defaultRunner()
{
    // Built at first use, so a runner can be set without depending on the order in which static
    // objects are constructed.
    static WeChatAuthHelper::QrPageRunner runner;
    return runner;
}
} // namespace wechat_auth_detail

WeChatAuthHelper::WeChatAuthHelper() = default;

WeChatAuthHelper::~WeChatAuthHelper()
{
    // Takes the handler, which captures this helper's address, out of the kit before the members
    // go.
    dispose();
    *_alive = false;
}

void WeChatAuthHelper::setDefaultQrPageRunner(QrPageRunner runner)
{
    wechat_auth_detail::defaultRunner() = std::move(runner);
}

void WeChatAuthHelper::init(SuccessCallback onSuccess, ErrorCallback errorCallback)
{
    // Stored before the kit is touched, so the QR page can still report when registering with the
    // kit throws.
    _onSuccess = std::move(onSuccess);
    _onError = std::move(errorCallback);
    try {
        WeChatKit &kit = SocialKits::wechat();
        kit.registerApp(DeploySettings::value(QStringLiteral("wechat_app_id")),
            DeploySettings::value(QStringLiteral("wechat_universal_link")));
        // Weak on purpose: a shared copy inside the kit's handler would keep the flag alive after
        // the helper, and lock() would go on succeeding.
        std::weak_ptr<bool> alive = _alive;
        kit.setResponseHandler([this, alive](const WeChatAuthResponse &r) {
            if (alive.lock())
                onKitResponse(r.errorCode, r.code, r.state);
        });
        // Set only once the handler is in place. dispose() relies on it, so a helper that never
        // subscribed does not clear a handler installed by another.
        _subscribed = true;
    } catch (const std::exception &e) {
        qWarning("WeChat kit: %s", e.what());
    }
}

void WeChatAuthHelper::dispose()
{
    if (!_subscribed)
        return;
    _subscribed = false;
    try {
        SocialKits::wechat().setResponseHandler({});
    } catch (const std::exception &e) {
        qWarning("WeChat kit: %s", e.what());
    }
}

bool WeChatAuthHelper::isWeChatInstalled() const
{
    try {
        return SocialKits::wechat().isInstalled();
    } catch (const std::exception &e) {
        // A kit that throws counts as not installed, which sends startAuth() to the QR page.
        qWarning("WeChat kit: %s", e.what());
        return false;
    }
}

QString WeChatAuthHelper::newState()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString WeChatAuthHelper::redirectPage()
{
    return QStringLiteral("https://") + DeploySettings::value(QStringLiteral("wechat_redirect_host"))
        + QStringLiteral("/service/wechatauth.html");
}

QString WeChatAuthHelper::qrConnectUrl(const QString &state)
{
    // The redirect address is itself a query value, so it is percent-encoded: ":" becomes %3A and
    // "/" becomes %2F. The hexadecimal state from newState() needs no encoding.
    return QStringLiteral("https://") + DeploySettings::value(QStringLiteral("wechat_open_host"))
        + QStringLiteral("/connect/qrconnect?appid=") + DeploySettings::value(QStringLiteral("wechat_app_id"))
        + QStringLiteral("&redirect_uri=") + QString::fromLatin1(QUrl::toPercentEncoding(redirectPage()))
        + QStringLiteral("&response_type=code&scope=snsapi_login&state=") + state
        + QStringLiteral("#wechat_redirect");
}

std::optional<QStringList> WeChatAuthHelper::redirectResult(const QString &url)
{
    // A prefix test, because the code and state follow the page's address as a query.
    if (!url.startsWith(redirectPage()))
        return std::nullopt;
    const QUrlQuery query(QUrl(url).query());
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (code.isEmpty() || state.isEmpty())
        return std::nullopt;
    return QStringList { code, state };
}

QCoro::Task<> WeChatAuthHelper::startAuth()
{
    // Replaces the state of an earlier attempt, so a late answer to that attempt no longer matches
    // and ends in the error callback.
    _state = newState();
    if (isWeChatInstalled()) {
        try {
            const bool sent
                = SocialKits::wechat().sendAuth(QStringLiteral("snsapi_userinfo"), *_state, false);
            qCDebug(lcDovane) << "WeChat auth request sent:" << sent;
        } catch (const std::exception &e) {
            qWarning("WeChat kit: %s", e.what());
        }
        // The kit answers through onKitResponse(), so there is nothing to wait for. A request that
        // failed to go out is only logged.
        co_return;
    }
    // A runner set on this helper goes before the process-wide one. The copy lives in the
    // coroutine frame and so lasts through the wait even if the helper is destroyed.
    QrPageRunner runner = _runner ? _runner : wechat_auth_detail::defaultRunner();
    if (!runner)
        co_return;
    std::weak_ptr<bool> alive = _alive;
    const QString url = qrConnectUrl(*_state);
    const QString title = S::platform_wechat();
    const std::optional<QStringList> result = co_await runner(url, title);
    // The flag is tested first, since members may not be used once the helper is gone. A page
    // closed without a result ends quietly, without the error callback.
    if (!alive.lock() || !result || result->size() < 2)
        co_return;
    onWebAuthCallback(result->at(0), result->at(1));
}

void WeChatAuthHelper::onKitResponse(int errorCode, const QString &code, const QString &state)
{
    // The code itself stays out of the log.
    qCDebug(lcDovane) << "微信登录回调 resp=" << (errorCode == 0)
                      << " code=" << (code.isEmpty() ? "none" : "(set)") << "  state=" << state;
    // The error code is looked at before the state, so a failed authorisation is reported without
    // comparing states.
    if (errorCode != 0) {
        if (_onError)
            _onError();
        return;
    }
    if (_state && state == *_state) {
        // The false marks a code from the kit; the web route passes true, and
        // LoginPresenter::loginByWeChat() takes the same flag.
        if (_onSuccess)
            _onSuccess(code, false);
        return;
    }
    qWarning() << "======WeChat Auth Error: wrong state " << state;
    if (_onError)
        _onError();
}

void WeChatAuthHelper::onWebAuthCallback(
    const std::optional<QString> &code, const std::optional<QString> &state)
{
    if (!code || code->isEmpty()) {
        if (_onError)
            _onError();
        return;
    }
    // With no authorisation started there is no stored state, and the code is refused even though
    // it is not empty.
    if (_state && state && *state == *_state) {
        if (_onSuccess)
            _onSuccess(*code, true);
        return;
    }
    qWarning() << "======WeChat Web Auth Error: wrong state " << state.value_or(QString());
    if (_onError)
        _onError();
}
