#include "core/homeactive/home_activity_provider.h"

#include "account/account_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/clock/clock.h"
#include "core/functions.h"
#include "core/json/json.h"
#include "core/kv/kv.h"
#include "core/network/api/client_api.h"

#include <QDebug>

const QString HomeActivityProvider::kActivityKey = QStringLiteral("home_activity");
const QString HomeActivityProvider::kRefreshKey = QStringLiteral("home_activity_refresh");

HomeActivityProvider &HomeActivityProvider::instance()
{
    static HomeActivityProvider p;
    return p;
}

void HomeActivityProvider::watch()
{
    if (_started)
        return;
    _started = true;
    invalidate();
}

void HomeActivityProvider::invalidate()
{
    _started = true;
    fireAndForget(run(), "home activity");
}

QCoro::Task<> HomeActivityProvider::run()
{
    const quint64 runNumber = ++_runs;
    _loading = true;
    emit changed();
    std::optional<HomeActivity> next = co_await load();
    if (runNumber != _runs)
        co_return;
    _loading = false;
    _value = std::move(next);
    emit changed();
}

QCoro::Task<> HomeActivityProvider::onClose(HomeActivity activity)
{
    if (activity.id)
        co_await KV::saveUserInt(HomeActivity::getRemoveKey(*activity.id), Clock::instance().nowMs());
    invalidate();
}

QCoro::Task<std::optional<HomeActivity>> HomeActivityProvider::load()
{
    std::optional<HomeActivity> candidate;
    // The cards are a signed-in user's; nobody else asks the server.
    if (AccountManager::instance().getLoginUserId().isEmpty())
        co_return std::nullopt;
    try {
        if (isExpired(kRefreshKey, kRefreshMs)) {
            const QString uid = AccountManager::instance().getLoginUserId();
            const APIResult<HomeActivity> r = co_await ClientAPI().homeActivity(uid);
            if (r.isSuccess()) {
                candidate = r.data;
                const std::optional<Json> json = candidate ? candidate->toJson() : std::nullopt;
                KV::saveUserString(kActivityKey, json ? dumpJsonText(*json) : QStringLiteral("null"));
                KV::saveUserInt(kRefreshKey, Clock::instance().nowMs());
            }
        } else {
            const std::optional<QString> stored = KV::getUserString(kActivityKey);
            if (!stored || stored->isEmpty())
                co_return std::nullopt;
            const Json decoded = parseJsonOrDiscarded(*stored);
            if (decoded.is_discarded())
                throw std::runtime_error("the stored activity is not JSON");
            candidate = HomeActivity::fromJson(decoded);
        }
    } catch (const std::exception &e) {
        qDebug() << "home activity:" << e.what();
        candidate.reset();
    }
    if (HomeActivity::check(candidate))
        co_return candidate;
    // The built-in activities (the year report, the HarmonyOS guides) are
    // not offered on this desktop.
    co_return std::nullopt;
}

void HomeActivityProvider::resetForTest()
{
    ++_runs;
    _started = false;
    _loading = false;
    _value.reset();
}
