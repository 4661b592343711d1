#include "core/startup/shipped_startup.h"

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/account/account_erase.h"
#include "core/config/app_paths.h"
#include "core/config/own_server.h"
#include "core/config/server_host_config.h"
#include "core/configkit/config_kit.h"
#include "core/configs.h"
#include "core/database/database.h"
#include "core/encrypt/encrypt.h"
#include "core/encrypt/secret_store.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/language_provider.h"
#include "core/network/api_environment_wiring.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s_base.h"
#include "services/storage/storage_service.h"
#include "utils/money/dv_money_formatter.h"
#include "utils/open_panel.h"

namespace {
QCoro::Task<> ready()
{
    co_return;
}

// The settings, then the end of an account erase a kill interrupted, before
// anything reads the account.
QCoro::Task<> openSettings()
{
    // Secrets are sealed with this installation's own key; values of the
    // earlier form are read once more and sealed again.
    auto key = SecretStore::open(AppPaths::dataDir());
    co_await std::move(key);
    KV::setCipher(
        [](const QString &plain) { return SecretStore::isOpen() ? SecretStore::seal(plain) : QString(); },
        [](const QString &stored) { return SecretStore::unseal(stored); });
    KV::init();
    SecretStore::migrateStoredValues();
    OwnServer::restoreChoice();
    auto finish = AccountErase::finishPending();
    co_await std::move(finish);
}

QCoro::Task<> configureFeedback()
{
    ServiceWiring::configureFeedback(AccountManager::instance().user());
    co_return;
}
} // namespace

AppInitHooks ShippedStartup::initHooks()
{
    AppInitHooks h;
    h.openSettings = [] { return openSettings(); };
    h.readAccount = [] { AccountManager::instance().init(); };
    h.recordStartTime = [] { Configs::init(); };
    h.initMoneyFormatter = [] {
        DVMoneyFormatter::initFromNative();
        return ready();
    };
    h.readDeviceInfo = [] { return DeviceInfoCompat::init(); };
    // The file itself is opened on first use.
    h.selectDatabaseEngine = [] { DBProvider::db(); };
    // Requests go out with the selected host, the user's proxy, the account's
    // token and the device facts from here on.
    h.installProxyOverride = [] {
        ApiEnvironmentHooks api;
        api.apiHost = [] { return ServerHostConfig::getCurrentHost(); };
        api.serverProxy = [] { return ServerHostConfig::getServerProxy(); };
        ApiEnvironmentWiring::install(std::move(api));
    };
    h.configureFeedback = [] { return configureFeedback(); };
    h.analyticsSwitch
        = [] { return KV::getSysInt(QString::fromLatin1(ConfigKit::kEnableOpenPanelKey)) == 1; };
    h.initAnalytics = [](bool enabled) { OpenPanel::instance().init(enabled, false); };
    h.signedInUserId = [] {
        auto &account = AccountManager::instance();
        return account.isSignedIn() ? account.getLoginUserId() : QString();
    };
    h.identifyAnalyticsUser = [](const QString &id) { OpenPanel::instance().identifyUser(id); };
    h.loadCatalogue = [] {
        S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
        return ready();
    };
    h.restoreCurrentBook = [] { return BookManager::instance().init(); };
    h.startupCleanup = [] { return StorageService::performStartupCleanup(); };
    // The platform-version reader of this desktop only marks itself ready.
    h.initPlatformVersion = [] { return ready(); };
    return h;
}

QCoro::Task<StartupReport> ShippedStartup::run(std::function<void()> wire, AppInitHooks hooks)
{
    if (wire)
        wire();
    StartupReport report = co_await AppInit::run(std::move(hooks));
    // What the main view asks for when it is first built; the zh_CN texts of
    // the start-up order only stand in until here.
    LanguageProvider::instance().applyToInterface();
    // The current book was read under the stand-in texts; a language chosen
    // later renames it too.
    BookManager::instance().renameUnchosenDefaultBook();
    static const bool following = QObject::connect(&LanguageProvider::instance(), &LanguageProvider::changed,
        &BookManager::instance(), [] { BookManager::instance().renameUnchosenDefaultBook(); });
    Q_UNUSED(following);
    co_return report;
}
