/*
 * Runs the home page's background duties. After start(), a single-shot timer leads through a chain
 * of coroutines: the change log, then the client configuration, then the remote configuration with
 * its dialog. Separately, each return to the foreground moves the displayed period along with
 * today and starts a synchronisation. The page or this object can disappear during any wait, so
 * the coroutines test guarded pointers before they touch members again.
 */
#include "ui/home/duties/home_page_duties.h"

#include "account/account_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/configkit/config_kit.h"
#include "core/home_page/home_switch_providers.h"
#include "core/kv/kv.h"
#include "core/l10n/language_provider.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "ui/configkit/config_kit_dialogs.h"
#include "ui/home/duties/home_period_hooks.h"
#include "ui/widget/notice/upgrade_info_dialog.h"
#include "utils/changelog_service.h"

#include <QGuiApplication>

namespace {
const QString kMinimalBottomNavigationKey = QStringLiteral("home_minimal_bottom_navigation");

std::optional<HomePageDuties::ServiceHooks> &testServiceHooks()
{
    // Built on first use inside the function, so it doesn't depend on the order in which static
    // objects are initialised.
    static std::optional<HomePageDuties::ServiceHooks> hooks;
    return hooks;
}
} // namespace

void HomePageDuties::setServiceHooksForTest(std::optional<ServiceHooks> hooks)
{
    testServiceHooks() = std::move(hooks);
}

HomePageDuties::PeriodHooks HomePageDuties::defaultPeriodHooks()
{
    return homePeriodHooks();
}

HomePageDuties::ServiceHooks HomePageDuties::defaultServiceHooks()
{
    // Test hooks replace the whole set, not single calls. A hook left empty is skipped, since each
    // one is tested before it is called.
    if (testServiceHooks())
        return *testServiceHooks();
    ServiceHooks s;
    s.refreshClientConfigs = [] { return HomePageIniter::refreshClientConfigs(); };
    s.pullConfigKit = [] { return ConfigKit::pull(); };
    s.startSyncIfNeeded = [] { return HomePageIniter::startSyncIfNeeded(); };
    s.showUpgradeLog
        = [](QWidget *context) { fireAndForget(UpgradeInfoDialog::show(context), "UpgradeInfoDialog"); };
    s.showConfigKit = [](QWidget *context, ConfigKitData data, bool upgradeLogShown) {
        return showConfigKitData(context, std::move(data), {}, upgradeLogShown);
    };
    return s;
}

QPointer<QWidget> &HomePageDuties::homeV2MobileKey()
{
    // The pointer turns null by itself when the widget is destroyed, so callers must test it
    // before use.
    static QPointer<QWidget> key;
    return key;
}

// The follower starts from today's period, or from a new month filter when that hook is empty. Its
// initialiser reads _periods, so _follower must stay declared after it in the class.
HomePageDuties::HomePageDuties(QWidget *page, PeriodHooks periods, ServiceHooks services)
    : QObject(page)
    , _page(page)
    , _periods(std::move(periods))
    , _services(std::move(services))
    , _follower(_periods.today ? _periods.today() : DateFilter::newMonthFilter())
{
    _upgradeLogTimer.setSingleShot(true);
    _upgradeLogTimer.setInterval(kUpgradeLogDelayMs);
    connect(&_upgradeLogTimer, &QTimer::timeout, this, [this] {
        if (!_page)
            return;
        QPointer<HomePageDuties> self = this;
        // The guarded pointer is passed as a parameter, not captured: the lambda object is gone
        // once this statement ends, while parameters live on in the coroutine's frame.
        fireAndForget(
            [](QPointer<HomePageDuties> self) -> QCoro::Task<> {
                if (!self)
                    co_return;
                co_await self->_handleUpgradeLog();
                // The duties may have been destroyed during the wait, so the signal needs a second
                // test.
                if (self)
                    emit self->upgradeLogDone();
            }(self),
            "HomePage._handleUpgradeLog");
    });
}

HomePageDuties::~HomePageDuties()
{
    // The lifecycle observer goes first, before the page's event handlers.
    QObject::disconnect(_appState);
    _pageLifecycleListener.reset();
}

void HomePageDuties::start()
{
    // The listener hands over the time away; resuming ignores it.
    _pageLifecycleListener = std::make_unique<PageLifecycleListener>([this](qint64) { onResumed(); });
    _appState
        = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
              if (_pageLifecycleListener)
                  _pageLifecycleListener->didChangeAppLifecycleState(appLifecycleStateFromQt(s));
          });
    _upgradeLogTimer.start();
}

void HomePageDuties::onAccountChange()
{
    SwitchProvider &minimal = HomeSwitchProviders::instance().minimalBottomNavigationProvider;
    const bool stored = KV::getUserBool(kMinimalBottomNavigationKey, true);
    // An unchanged choice ends here, so an account change doesn't throw the user back to the first
    // tab without need.
    if (minimal.value() == stored)
        return;
    minimal.set(stored);
    // The narrow home, when it is shown, goes back to its first tab.
    if (QWidget *mobile = homeV2MobileKey())
        QMetaObject::invokeMethod(mobile, "setCurrentPage", Q_ARG(int, 0));
}

void HomePageDuties::onResumed()
{
    // The period is settled before the synchronisation starts, and that one is not waited for.
    _syncHomeTimeWithCurrentDate();
    if (_services.startSyncIfNeeded)
        fireAndForget(_services.startSyncIfNeeded(), "HomePage._startSyncIfNeeded");
}

void HomePageDuties::_syncHomeTimeWithCurrentDate()
{
    if (!_periods.shown || !_periods.today)
        return;
    const DateFilter today = _periods.today();
    // An empty result from follow() leaves the displayed period as it is.
    if (const auto next = _follower.follow(_periods.shown(), today); next && _periods.setShown)
        _periods.setShown(*next);
}

QCoro::Task<> HomePageDuties::_handleUpgradeLog()
{
    QPointer<HomePageDuties> self = this;
    // A build whose log holds nothing but its title opens no sheet.
    const AppLocale locale = LanguageProvider::instance().value().value_or(AppLocale::platform());
    const std::optional<VersionLog> log
        = co_await ChangelogService::getVersionLog(changeLogLocaleTag(locale));
    // self is a local of the coroutine and can be read even when this object is gone; _page is a
    // member, so it has to be tested second.
    if (!self || !_page)
        co_return;
    // The right side runs only when the log has entries, so an empty log never asks for a turn.
    const bool logShown = changeLogHasEntries(buildChangeLogRows(log))
        && takeUpgradeLogTurn(
            DeviceInfoCompat::instance().packageInfo.buildNumber, AccountManager::instance().isSignedIn());
    if (logShown && _page && _services.showUpgradeLog)
        _services.showUpgradeLog(_page);
    if (_services.refreshClientConfigs) {
        // The local copy keeps the function and its captures alive while its task is suspended,
        // even if this object and its hooks are destroyed meanwhile.
        auto refresh = _services.refreshClientConfigs;
        co_await refresh();
    }
    if (!self || !_page)
        co_return;
    // A switch that came with the refreshed settings shows at once.
    HomeSwitchProviders::instance().assetSwitchProvider.set(UserApiConfigs::isAssetOpen());
    // Started without waiting, so upgradeLogDone() says nothing about whether the remote
    // configuration has finished.
    fireAndForget(startConfigKit(logShown), "HomePage.startConfigKit");
}

QCoro::Task<> HomePageDuties::startConfigKit(bool upgradeLogShown)
{
    QPointer<HomePageDuties> self = this;
    if (!_services.pullConfigKit)
        co_return;
    auto pull = _services.pullConfigKit;
    std::optional<ConfigKitData> data = co_await pull();
    // No data means nothing to show. As above, self comes before the members in the test.
    if (!data || !self || !_page || !_services.showConfigKit)
        co_return;
    auto show = _services.showConfigKit;
    co_await show(_page, std::move(*data), upgradeLogShown);
}
