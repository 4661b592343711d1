/*
 * Brings the client configuration and the user's own settings from the server into the local
 * stores, starts a due synchronisation, and moves the home period on with the calendar.
 * refreshClientConfigs is the throttled way in and fetchClientConfigs the request itself; they
 * share the user's refresh time, which the fetch writes and the throttle reads. HomeTimeFollower
 * is independent of both and remembers only the last automatic period.
 */
#include "core/home_page/home_page_initer.h"
#include "core/network/request_origin.h"

#include "account/account_manager.h"
#include "bean/user.h"
#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "core/config/api_configs.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "core/network/api/client_api.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"
#include "core/snyc/data_syncer_v2.h"

#include <QDebug>

QCoro::Task<> HomePageIniter::refreshClientConfigs()
{
    const qint64 now = Clock::instance().nowMs();
    // A user with no stored time is due at once. With the limit at 14,400,000 ms, a refresh three
    // hours ago (10,800,000 ms) is skipped, while one exactly four hours ago is repeated.
    if (const auto last = KV::getUserInt(kRefreshTimeKey); last && now - *last < kClientConfigRefreshMs) {
        co_await UserSwitches::sendUnsent();
        co_return;
    }
    auto fetch = BackgroundRequests::run([] { return fetchClientConfigs(); });
    co_await std::move(fetch);
}

QCoro::Task<APIResult<EmptyValue>> HomePageIniter::fetchClientConfigs()
{
    const bool installed = KV::getSysBool(kInstalledKey, false);
    const qint64 version = KV::getSysInt(kConfigVersionKey).value_or(-1);
    // Taken before the request because the signed-in user can change while it is awaited; the
    // reply is later compared with this value.
    const QString uid = SessionContext::instance().loginUserId();
    auto call = ClientAPI().init(uid, version, !installed);
    APIResult<EmptyValue> result = co_await std::move(call);
    try {
        if (result.isSuccess()) {
            // Throwing here leaves through the handler below, so neither the settings nor the
            // refresh time is written.
            if (!result.json || !result.json->is_object())
                throw JsonFormatError(QStringLiteral("client/init: no data object"));
            const Json data = *result.json;
            // These go under system keys rather than user keys, so they are stored even when the
            // user has changed since the request.
            if (hasKey(data, "configs")) {
                const Json &configs = data["configs"];
                KV::saveSysInt(kConfigVersionKey,
                    reqInt<qint64>(configs, "version", "client configs", Leniency::NumberText));
                ApiConfigs::saveConfigs(configs);
            }
            // A reply for a user who has signed out (or been replaced) since
            // must not bring that user's record or settings back.
            if (SessionContext::instance().loginUserId() == uid) {
                if (hasKey(data, "userinfo")) {
                    // The record is checked by its reader; the holder keeps the
                    // server's own form of it.
                    if (User::fromJson(data["userinfo"]))
                        co_await AccountManager::instance().updateInfo(data["userinfo"]);
                }
                // What this device changed while the server was away wins
                // over the server's older copy, and goes to it now.
                if (hasKey(data, "userconfigs"))
                    co_await UserApiConfigs::saveConfigs(UserSwitches::withoutUnsent(data["userconfigs"]));
                // Written only once a reply for the same user has been stored; an exception on the
                // way leaves the old time, and the next refresh stays due.
                KV::saveUserInt(kRefreshTimeKey, Clock::instance().nowMs());
                co_await UserSwitches::sendUnsent();
            }
        }
        if (!installed)
            KV::saveSysBool(kInstalledKey, true);
    } catch (const std::exception &e) {
        qWarning().noquote() << "刷新客户端配置失败:" << e.what();
    }
    co_return result;
}

QCoro::Task<> HomePageIniter::startSyncIfNeeded()
{
    DataSyncerV2 &syncer = DataSyncerV2::instance();
    if (syncer.needAutoRefreshByTime())
        co_await syncer.startSync(false);
}

bool HomeTimeFollower::isSameDateFilter(const DateFilter &a, const DateFilter &b)
{
    return a.getKey() == b.getKey() && a.getValue() == b.getValue();
}

std::optional<DateFilter> HomeTimeFollower::follow(const DateFilter &shown, const DateFilter &today)
{
    std::optional<DateFilter> next;
    // With May as the last automatic period, May shown and June as today, this returns June. With
    // March shown it returns nothing.
    if (isSameDateFilter(shown, _lastAutoHomeTime) && !isSameDateFilter(today, _lastAutoHomeTime))
        next = today;
    // Must follow the comparison, which needs the old value.
    _lastAutoHomeTime = today;
    return next;
}
