/*
 * Decides which activity card the home lists offer and holds the result for them. watch() starts
 * the first load and invalidate() any later one; both go through run(), which publishes what
 * load() returns. load() takes the server's answer, fresh or stored, and when that fails
 * HomeActivity::check() it turns to the built-in cards in a fixed order. A run counter keeps an
 * overtaken load from publishing its result.
 */
#include "core/homeactive/home_activity_provider.h"
#include "core/network/request_origin.h"
#include "core/settings/labs/appstore_helper.h"
#include "utils/logger/logger.h"

#include "account/account_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/json/json.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/goto/goto_handler.h"
#include "core/kv/kv.h"
#include "core/network/api/client_api.h"
#include "core/statistics/stat_summary_rules.h"
#include "harmony/harmony_anti_peep_helper.h"

#include <QDateTime>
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
    // Set here as well, so that a watch() after a direct invalidate() does not start a second
    // load.
    _started = true;
    fireAndForget(run(), "home activity");
}

QCoro::Task<> HomeActivityProvider::run()
{
    // Each run takes the next number. The held value stays readable while loading, since it is
    // replaced only at the end.
    const quint64 runNumber = ++_runs;
    _loading = true;
    emit changed();
    std::optional<HomeActivity> next = co_await load();
    // An overtaken run leaves _loading alone too: the newer run is still going and will clear it.
    if (runNumber != _runs)
        co_return;
    _loading = false;
    _value = std::move(next);
    emit changed();
}

// The activity is taken by value because the coroutine may outlast the caller's object. The write
// is awaited before the reload, so the new run starts with the dismissal recorded. An activity
// without an id has nothing to record and just causes a reload.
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
            const APIResult<HomeActivity> r
                = co_await BackgroundRequests::run([&] { return ClientAPI().homeActivity(uid); });
            // An unsuccessful answer leaves the refresh time as it was, so the next load asks the
            // server again.
            if (r.isSuccess()) {
                candidate = r.data;
                const std::optional<Json> json = candidate ? candidate->toJson() : std::nullopt;
                // A successful answer without an activity is stored as the JSON text null and
                // stamped like any other, so the server is not asked again until the two hours
                // have passed.
                KV::saveUserString(kActivityKey, json ? dumpJsonText(*json) : QStringLiteral("null"));
                KV::saveUserInt(kRefreshKey, Clock::instance().nowMs());
            }
        } else {
            const std::optional<QString> stored = KV::getUserString(kActivityKey);
            if (!stored || stored->isEmpty())
                co_return std::nullopt;
            const Json decoded = parseJsonOrDiscarded(*stored);
            // The throw ends in the catch below, which clears the candidate; the load then goes on
            // to the built-in cards.
            if (decoded.is_discarded())
                throw std::runtime_error("the stored activity is not JSON");
            candidate = HomeActivity::fromJson(decoded);
        }
    } catch (const std::exception &e) {
        qCDebug(lcDovane) << "home activity:" << e.what();
        candidate.reset();
    }
    // Fresh and stored activities pass the same test, so one taken from the store is judged again
    // on every load.
    if (HomeActivity::check(candidate))
        co_return candidate;
    auto builtIn = firstBuiltIn();
    co_return co_await std::move(builtIn);
}

// The order is the priority: year report, then anti-peep guide, then rating prompt, and the first
// to pass the check wins. One try block spans all three, so an exception in one also ends the
// search for those after it.
QCoro::Task<std::optional<HomeActivity>> HomeActivityProvider::firstBuiltIn()
{
    try {
        const HomeActivitySources sources = builtInSources();
        auto yearCard = HomeActivity::newYearStat(sources);
        std::optional<HomeActivity> a = co_await std::move(yearCard);
        if (HomeActivity::check(a))
            co_return a;
        auto antiPeep = HomeActivity::newHarmonyAntiPeep(sources);
        a = co_await std::move(antiPeep);
        if (HomeActivity::check(a))
            co_return a;
        a = HomeActivity::newAppStoreScore(sources);
        if (HomeActivity::check(a))
            co_return a;
    } catch (const std::exception &e) {
        // As with the server's activity: a failure shows no card.
        qCDebug(lcDovane) << "home activity:" << e.what();
    }
    co_return std::nullopt;
}

std::optional<int> HomeActivityProvider::yearReportToOffer(const QDateTime &now)
{
    // The year test accepts only a whole-year period: this year's report is
    // due at the end of December, last year's in January and February.
    for (const int year : { now.date().year(), now.date().year() - 1 }) {
        const int offered = checkShouldShowYearStat(DateFilter::create(year), now);
        if (offered >= 1)
            return offered;
    }
    return std::nullopt;
}

// The functions capture nothing and look up their facts when called, so the struct holds no state
// of the provider, and the clock is read when the year is asked for.
HomeActivitySources HomeActivityProvider::builtInSources()
{
    HomeActivitySources s;
    s.yearToOffer = []() -> QCoro::Task<std::optional<int>> {
        co_return yearReportToOffer(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()));
    };
    s.showAntiPeepGuide = [] { return HarmonyAntiPeepHelper::showAntiPeepGuide(); };
    // The rating prompt leads to HarmonyOS's app store: never due on this desktop.
    s.showAppStoreScore = [] { return AppStoreHelper::showAppStoreScore(); };
    s.buildGoto = [](const QString &path, const HomeActivitySources::Params &params) {
        QVariantMap query;
        for (const auto &[key, value] : params)
            query.insert(key, value);
        return GotoHandler::buildGoto(path, query);
    };
    s.helpHost = [] { return DeploySettings::value(QStringLiteral("help_site_url")); };
    return s;
}

void HomeActivityProvider::resetForTest()
{
    // Makes a load still in flight find itself overtaken, so it cannot write into the reset state.
    ++_runs;
    _started = false;
    _loading = false;
    _value.reset();
}
