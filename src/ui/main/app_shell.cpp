#include "ui/main/app_shell.h"

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/auth/local_auth_kit.h"
#include "core/config/server_host_config.h"
#include "core/config/user_api_configs.h"
#include "core/configkit/config_kit.h"
#include "core/configs.h"
#include "core/database/database.h"
#include "core/database/db_alerts.h"
#include "core/database/sqlite_malformed_checker.h"
#include "core/encrypt/encrypt.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/language_provider.h"
#include "core/methodchannel/native_call_handler.h"
#include "core/methodchannel/native_method_channel.h"
#include "core/network/api_environment_wiring.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s.h"
#include "services/storage/storage_service.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/main/desktop_app_shortcuts.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "utils/money/dv_money_formatter.h"
#include "utils/open_panel.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QTimer>

namespace {
const QString kThemeIdKey = QStringLiteral("theme_id");
const QString kEnableFpsKey = QStringLiteral("enable_fps");
const QString kQuickOpenKey = QStringLiteral("isQuickOpen");

QCoro::Task<> ready()
{
    co_return;
}

QCoro::Task<> configureFeedback()
{
    ServiceWiring::configureFeedback(AccountManager::instance().user());
    co_return;
}

// The start-up check and damage met by any later statement share one offer.
QCoro::Task<bool> checkDatabaseDamaged()
{
    const bool damaged = co_await SqliteMalformedChecker::checkDBMalformed();
    co_return damaged && DbAlerts::claimRepairOffer();
}

QCoro::Task<> repairDatabase()
{
    try {
        const QString movedTo = co_await SqliteMalformedChecker::repairDBMalformed();
        qInfo().noquote() << "database repaired; damaged file kept at" << movedTo;
    } catch (const std::exception &e) {
        qWarning().noquote() << "database repair failed:" << e.what();
    }
}

DVDialogV2 *repairDialog()
{
    DVDialogV2::TextOptions o;
    o.confirmText = S::sqlite_file_malformed_fix();
    o.withCancel = false;
    o.dismissible = false;
    o.onConfirm = [] { fireAndForget(repairDatabase(), "repairDBMalformed"); };
    return DVDialogV2::text(S::sqlite_file_malformed_message(), S::sqlite_file_malformed(), std::move(o));
}

QCoro::Task<> offerRepair()
{
    Navigator *nav = Navigator::main();
    if (!nav)
        co_return;
    co_await DVDialogV2::show(nav, repairDialog(), QStringLiteral("sqlite_malformed_dialog"));
}

// A report may come before the window is up (the start-up steps read the
// database); it waits for the navigator, a bounded time.
QCoro::Task<Navigator *> navigatorWhenUp()
{
    for (int i = 0; i < 100 && !Navigator::main(); ++i) {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(100);
        co_await wait;
    }
    co_return Navigator::main();
}

QCoro::Task<> onDbAlert(DbAlerts::Alert alert)
{
    Navigator *nav = co_await navigatorWhenUp();
    if (!nav)
        co_return;
    if (alert == DbAlerts::Alert::Damaged) {
        DataSyncerV2::instance().interrupt();
        co_await DVDialogV2::show(nav, repairDialog(), QStringLiteral("sqlite_malformed_dialog"));
        co_return;
    }
    // Nothing is offered over a newer app's file: it stays as that app left it.
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_ok();
    co_await DVDialogV2::show(nav,
                              DVDialogV2::text(S::sqlite_file_newer_version_message(), S::sqlite_file_newer_version(),
                                               std::move(o)),
                              QStringLiteral("sqlite_newer_version_dialog"));
}

QCoro::Task<> pullConfiguration()
{
    // Applies the hosts and the analytics switch it carries; the notice and
    // upgrade offer belong to the home screen.
    co_await ConfigKit::pull();
}

void installNativeChannel(MainAppWidget *page)
{
    NativeCallHandler::Hooks h;
    QPointer<MainAppWidget> guard = page;
    h.markOpenedExternally = [guard] {
        if (guard)
            guard->markOpenedExternally();
    };
    h.isLockScreenUp = [guard] { return guard && guard->lockScreen(); };
    h.openShortcutPage = [](ShortcutTarget target) {
        qInfo() << "shortcut page" << int(target) << "has no page in this build";
    };
    auto *handler = new NativeCallHandler(std::move(h), page);
    NativeMethodChannel::init(handler->asMethodCallHandler());
}

RootPageHooks rootHooks()
{
    RootPageHooks r;
    r.initNativeMethodChannel = installNativeChannel;
    r.readLockSettings = [] { LocalAuthKit::init(); };
    r.lockIsSet = [] { return !LocalAuthKit::isNotSet(); };
    r.quickOpenOn = [] { return KV::getUserBool(kQuickOpenKey); };
    r.checkDatabaseDamaged = [] { return checkDatabaseDamaged(); };
    r.interruptSync = [] { DataSyncerV2::instance().interrupt(); };
    r.offerRepair = [] { return offerRepair(); };
    r.trackAppStart = [](const QString &type) { OpenPanel::instance().trackAppStart(type); };
    return r;
}

void wireUiServices()
{
    ServiceWiring::install();
    DbAlerts::setHandler([](DbAlerts::Alert a) { fireAndForget(onDbAlert(a), "database alert"); });
    ThemeHelper::setStore([] { return KV::getSysString(kThemeIdKey).value_or(QString()); },
                          [](const QString &id) { KV::saveSysString(kThemeIdKey, id); });
    A11ySemantics::setTextSource(
        [](const QString &key, const QStringList &args) { return ServiceWiring::messageText(key, args); });
    setMoneyColorFlagSource([] { return UserApiConfigs::getMoneyColorFlag(); });
}
} // namespace

AppShellHooks AppShell::defaultHooks()
{
    AppShellHooks h;
    h.wireServices = wireUiServices;
    h.init.openSettings = [] {
        KV::setCipher([](const QString &plain) { return Encrypt::aesEncrypt(plain); },
                      [](const QString &cipher) { return Encrypt::aesDecrypt(cipher); });
        KV::init();
        return ready();
    };
    h.init.readAccount = [] { AccountManager::instance().init(); };
    h.init.recordStartTime = [] { Configs::init(); };
    h.init.initMoneyFormatter = [] {
        DVMoneyFormatter::initFromNative();
        return ready();
    };
    h.init.readDeviceInfo = [] { return DeviceInfoCompat::init(); };
    // The file itself is opened on first use.
    h.init.selectDatabaseEngine = [] { DBProvider::db(); };
    // Requests go out with the selected host, the user's proxy and the
    // account's token from here on.
    h.init.installProxyOverride = [] {
        ApiEnvironmentHooks api;
        api.apiHost = [] { return ServerHostConfig::getCurrentHost(); };
        api.serverProxy = [] { return ServerHostConfig::getServerProxy(); };
        ApiEnvironmentWiring::install(std::move(api));
    };
    h.init.configureFeedback = [] { return configureFeedback(); };
    h.init.analyticsSwitch = [] { return KV::getSysInt(QString::fromLatin1(ConfigKit::kEnableOpenPanelKey)) == 1; };
    h.init.initAnalytics = [](bool enabled) { OpenPanel::instance().init(enabled, false); };
    h.init.signedInUserId = [] {
        auto &account = AccountManager::instance();
        return account.isSignedIn() ? account.getLoginUserId() : QString();
    };
    h.init.identifyAnalyticsUser = [](const QString &id) { OpenPanel::instance().identifyUser(id); };
    h.init.loadCatalogue = [] {
        S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
        return ready();
    };
    h.init.restoreCurrentBook = [] { return BookManager::instance().init(); };
    h.init.startupCleanup = [] { return StorageService::performStartupCleanup(); };
    // The platform-version reader of this desktop only marks itself ready.
    h.init.initPlatformVersion = [] { return ready(); };

    h.root = rootHooks();
    h.windowSize.read = [](const QString &key) { return KV::getSysDouble(key); };
    h.windowSize.write = [](const QString &key, double value) { KV::saveSysDouble(key, value); };
    h.appName = [] { return S::app_name(); };
    h.fpsOverlayEnabled = [] { return KV::getSysInt(kEnableFpsKey) == 1; };
    h.storedThemeId = [] { return ThemeHelper::getThemeId(); };
    h.enteredHome = [] { fireAndForget(pullConfiguration(), "ConfigKit.pull"); };
    return h;
}

QCoro::Task<MainWindow *> AppShell::start(AppShellHooks hooks, std::optional<QSize> requestedSize)
{
    if (hooks.wireServices)
        hooks.wireServices();
    co_await AppInit::run(hooks.init);

    if (hooks.storedThemeId)
        ThemeState::instance().setThemeId(hooks.storedThemeId());

    RootPageHooks root = hooks.root;
    if (hooks.enteredHome)
        root.enteredHome = hooks.enteredHome;
    auto *page = new MainAppWidget(root);
    auto *window = new MainWindow(page);
    new DesktopAppShortcuts(window);
    window->setSizeStore(hooks.windowSize);
    window->setRequestedSize(requestedSize);
    const auto appName = hooks.appName;
    window->setTitleSource([appName]() {
        const QString name = appName ? appName() : QString();
        return name.isEmpty() ? QCoreApplication::applicationName() : name;
    });
    window->configure(MainWindow::currentDisplays(), MainWindow::primaryArea());
    // A new interface language renames the window.
    QObject::connect(&LanguageProvider::instance(), &LanguageProvider::changed, window, &MainWindow::refreshTitle);
    window->setFpsOverlayVisible(hooks.fpsOverlayEnabled && hooks.fpsOverlayEnabled());
    window->show();
    window->raise();
    window->activateWindow();
    co_return window;
}
