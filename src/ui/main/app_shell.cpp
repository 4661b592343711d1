#include "ui/main/app_shell.h"

#include "core/async/fire_and_forget.h"
#include "core/auth/local_auth_kit.h"
#include "core/auto/shortcuts_handler.h"
#include "core/auto/xcallback_handler.h"
#include "core/config/user_api_configs.h"
#include "core/configs.h"
#include "core/database/database.h"
#include "core/database/db_alerts.h"
#include "core/database/db_upgrade_progress.h"
#include "core/database/sqlite_malformed_checker.h"
#include "core/kv/kv.h"
#include "core/l10n/language_provider.h"
#include "core/methodchannel/native_call_handler.h"
#include "core/methodchannel/native_method_channel.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/startup/service_wiring.h"
#include "core/startup/shipped_startup.h"
#include "core/startup/startup_mark.h"
#include "generated/l10n/s/app.h"
#include "generated/l10n/s/common.h"
#include "generated/l10n/s/sqlite.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/account/local_auth_page.h"
#include "ui/auto/xcallback/app_xcallback_context.h"
#include "ui/base/ui_base.h"
#include "ui/main/app_routes.h"
#include "ui/main/data_upgrade_window.h"
#include "ui/main/desktop_app_shortcuts.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "utils/crash/crash_catcher.h"
#include "utils/money/dv_money_formatter.h"
#include "utils/open_panel.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QTimer>

#include <memory>

namespace {
const QString kThemeIdKey = QStringLiteral("theme_id");
const QString kEnableFpsKey = QStringLiteral("enable_fps");
const QString kQuickOpenKey = QStringLiteral("isQuickOpen");

// The start-up check and damage met by any later statement share one offer.
QCoro::Task<bool> checkDatabaseDamaged()
{
    const bool damaged = co_await SqliteMalformedChecker::checkDBMalformed();
    co_return damaged &&DbAlerts::claimRepairOffer();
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
        DVDialogV2::text(
            S::sqlite_file_newer_version_message(), S::sqlite_file_newer_version(), std::move(o)),
        QStringLiteral("sqlite_newer_version_dialog"));
}

// The pages of the desktop shortcuts, by route name.
void openShortcutPage(ShortcutTarget target)
{
    switch (target) {
    case ShortcutTarget::AddSpend:
        NamedRoutes::push(Routes::kSubmitBill);
        break;
    case ShortcutTarget::AddIncome:
        NamedRoutes::push(Routes::kSubmitBill, { { QStringLiteral("initType"), 1 } });
        break;
    case ShortcutTarget::Statistics:
        NamedRoutes::push(Routes::kBillStat);
        break;
    case ShortcutTarget::Search:
        NamedRoutes::push(Routes::kSearch);
        break;
    }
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
    h.openShortcutPage = [](ShortcutTarget target) { openShortcutPage(target); };
    // A new handler serves each payload; they take their turn inside it.
    h.receiveAutoShortcuts = [](QString text) -> QCoro::Task<AutoResult> {
        ShortcutsHandler handler;
        auto receive = handler.receiveDovaneAutoShortcuts(text);
        co_return co_await std::move(receive);
    };
    h.processXCallback = [](QVariantMap args) -> QCoro::Task<bool> {
        auto process = XCallbackHandler::process(std::make_shared<AppXCallbackContext>(), args);
        co_return co_await std::move(process);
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
    r.buildLockScreen = [](std::function<void(bool)> onFinished) -> QWidget * {
        return new LocalAuthPage(std::move(onFinished));
    };
    r.quickOpenOn = [] { return KV::getUserBool(kQuickOpenKey); };
    r.checkDatabaseDamaged = [] { return checkDatabaseDamaged(); };
    r.interruptSync = [] { DataSyncerV2::instance().interrupt(); };
    r.offerRepair = [] { return offerRepair(); };
    r.trackAppStart = [](const QString &type) { OpenPanel::instance().trackAppStart(type); };
    r.openNewBill = [] { NamedRoutes::push(Routes::kSubmitBill); };
    return r;
}

// The window of a long upgrade that runs before the main window exists
// (the start-up steps open the file): shown while it runs, closed once the
// main window is up.
class UpgradeWindowWatch {
public:
    explicit UpgradeWindowWatch(int delayMs)
    {
        _watch
            = QObject::connect(&DbUpgradeProgress::instance(), &DbUpgradeProgress::changed, [this, delayMs] {
                  if (!DbUpgradeProgress::instance().active() || _window || _pending)
                      return;
                  if (delayMs <= 0) {
                      show();
                      return;
                  }
                  _pending = std::make_unique<QTimer>();
                  _pending->setSingleShot(true);
                  QObject::connect(_pending.get(), &QTimer::timeout, [this] {
                      if (DbUpgradeProgress::instance().active())
                          show();
                  });
                  _pending->start(delayMs);
              });
    }
    ~UpgradeWindowWatch()
    {
        QObject::disconnect(_watch);
        if (_window)
            _window->handOver();
        delete _window.data();
    }
    UpgradeWindowWatch(const UpgradeWindowWatch &) = delete;
    UpgradeWindowWatch &operator=(const UpgradeWindowWatch &) = delete;

private:
    void show()
    {
        // The settings are read by now: the window speaks the user's language
        // rather than the catalogue the start-up order stands in with.
        LanguageProvider::instance().applyToInterface();
        _window = new DataUpgradeWindow();
        const QSize size { int(WindowSizeRules::kDefaultWidth), int(WindowSizeRules::kDefaultHeight) };
        const QRect area = MainWindow::primaryArea();
        if (area.isValid())
            _window->setGeometry(WindowSizeRules::centredIn(size.boundedTo(area.size()), area));
        else
            _window->resize(size);
        _window->show();
        StartupMark::markOnce("upgrade_window_shown");
    }
    QMetaObject::Connection _watch;
    std::unique_ptr<QTimer> _pending;
    QPointer<DataUpgradeWindow> _window;
};

void wireUiServices()
{
    ServiceWiring::install();
    DbAlerts::setHandler([](DbAlerts::Alert a) { fireAndForget(onDbAlert(a), "database alert"); });
    ThemeHelper::setStore([] { return KV::getSysString(kThemeIdKey).value_or(QString()); },
        [](const QString &id) {
            // No id: the system brightness is followed again.
            if (id.isEmpty())
                KV::removeSys(kThemeIdKey);
            else
                KV::saveSysString(kThemeIdKey, id);
        });
    A11ySemantics::setTextSource(
        [](const QString &key, const QStringList &args) { return ServiceWiring::messageText(key, args); });
    setMoneyColorFlagSource([] { return UserApiConfigs::getMoneyColorFlag(); });
}
} // namespace

AppShellHooks AppShell::defaultHooks()
{
    AppShellHooks h;
    h.wireServices = wireUiServices;
    h.init = ShippedStartup::initHooks();

    h.root = rootHooks();
    h.windowSize.read = [](const QString &key) { return KV::getSysDouble(key); };
    h.windowSize.write = [](const QString &key, double value) { KV::saveSysDouble(key, value); };
    h.appName = [] { return S::app_name(); };
    h.fpsOverlayEnabled = [] { return KV::getSysInt(kEnableFpsKey) == 1; };
    h.storedThemeId = [] { return ThemeHelper::getThemeId(); };
    h.initCatcher = [] { CrashCatcher::install(); };
    return h;
}

QCoro::Task<MainWindow *> AppShell::start(AppShellHooks hooks, std::optional<QSize> requestedSize)
{
    auto upgradeWindow = std::make_unique<UpgradeWindowWatch>(hooks.upgradeWindowDelayMs);
    co_await ShippedStartup::run(hooks.wireServices, hooks.init);
    registerAppRoutes();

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
    QObject::connect(
        &LanguageProvider::instance(), &LanguageProvider::changed, window, &MainWindow::refreshTitle);
    window->setFpsOverlayVisible(hooks.fpsOverlayEnabled && hooks.fpsOverlayEnabled());
    if (hooks.initCatcher)
        hooks.initCatcher();
    window->show();
    window->raise();
    window->activateWindow();
    upgradeWindow.reset();
    co_return window;
}
