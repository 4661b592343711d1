#include "ui/main/app_shell.h"

#include "account/account_manager.h"
#include "core/config/server_host_config.h"
#include "core/encrypt/encrypt.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/network/api_environment_wiring.h"
#include "core/l10n/language_provider.h"
#include "generated/l10n/s.h"
#include "services/storage/storage_service.h"
#include "ui/main/desktop_app_shortcuts.h"
#include "ui/theme/theme_state.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>

namespace {
QCoro::Task<> ready()
{
    co_return;
}
} // namespace

AppShellHooks AppShell::defaultHooks()
{
    AppShellHooks h;
    h.init.openSettings = [] {
        KV::setCipher([](const QString &plain) { return Encrypt::aesEncrypt(plain); },
                      [](const QString &cipher) { return Encrypt::aesDecrypt(cipher); });
        KV::init();
        return ready();
    };
    h.init.readAccount = [] { AccountManager::instance().init(); };
    // Requests go out with the selected host, the user's proxy and the
    // account's token from here on.
    h.init.installProxyOverride = [] {
        ApiEnvironmentHooks api;
        api.apiHost = [] { return ServerHostConfig::getCurrentHost(); };
        api.serverProxy = [] { return ServerHostConfig::getServerProxy(); };
        ApiEnvironmentWiring::install(std::move(api));
    };
    h.init.startupCleanup = [] { return StorageService::performStartupCleanup(); };
    h.init.initMoneyFormatter = [] {
        DVMoneyFormatter::initFromNative();
        return ready();
    };
    h.init.loadCatalogue = [] {
        S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
        return ready();
    };
    h.appName = [] { return S::app_name(); };
    // The platform-version reader of this desktop only marks itself ready.
    h.init.initPlatformVersion = [] { return ready(); };
    return h;
}

QCoro::Task<MainWindow *> AppShell::start(AppShellHooks hooks, std::optional<QSize> requestedSize)
{
    co_await AppInit::run(hooks.init);

    if (hooks.storedThemeId)
        ThemeState::instance().setThemeId(hooks.storedThemeId());

    auto *root = new MainAppWidget(hooks.root);
    auto *window = new MainWindow(root);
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
