#include "core/startup/service_wiring.h"

#include "core/home_page/home_budget_refresh_provider.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/startup/session_wiring.h"

#include "account/account_manager.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/budget/user_budget.h"
#include "bean/resource_hosts.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/records/record_services.h"
#include "core/asset/account_refresh.h"
#include "core/async/fire_and_forget.h"
#include "core/auth/local_auth_kit.h"
#include "core/auto/shortcuts_config.h"
#include "core/budget/budget_usage_sources.h"
#include "core/config/api_configs.h"
#include "core/config/image_host_config.h"
#include "core/config/own_server.h"
#include "core/config/server_host_config.h"
#include "core/config/user_api_configs.h"
#include "core/database/sqlite_malformed_checker.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/l10n/language_manager.h"
#include "core/l10n/message_tables.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/snyc/data_syncer_v2.h"
#include "currency/currency_helper.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s_base.h"
#include "services/fabletrove/fabletrove_client.h"
#include "utils/date_utils.h"
#include "utils/open_panel.h"
#include "widgetkit/database_widget_data_source.h"
#include "widgetkit/widget_kit_helper.h"

#include <QDebug>

namespace {
QCoro::Task<> writeUserLog(UserLog log)
{
    co_await UserLogDao().insertOrReplace(std::move(log));
}

QCoro::Task<> deleteBillsOfBook(qint64 bookId)
{
    co_await BillDao().deleteByBookId(bookId);
}

QCoro::Task<> reloadCurrentBook()
{
    co_await BookManager::instance().init();
}

// The settings store applies writes at once, so this completes before the
// sign-out drops the user whose keys it clears.
void clearAppLock(const QString &)
{
    fireAndForget(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE), "clear app lock");
}

QCoro::Task<> startSync()
{
    co_await DataSyncerV2::instance().startSync();
}

void refreshWidgets()
{
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
}

void startSyncDetached()
{
    fireAndForget(startSync(), "sync after repair");
}

QString deviceIdText()
{
    return DeviceInfoCompat::instance().getDeviceIdOrNull().value_or(QString());
}

// Built-in pictures (book covers) live on the resource host the remote
// configuration delivers; uploaded covers on the server-pushed image host.
void installResourceHosts()
{
    ResourceHosts::setResUrlProvider([](const QString &path) { return ServerHostConfig::getResUrl(path); });
    ResourceHosts::setPublicImageHostProvider([] { return ApiConfigs::getPublicImageHost(); });
}
} // namespace

QString ServiceWiring::messageText(const QString &key, const QStringList &args)
{
    const MessageTables &tables = S::tables();
    const int id = messageKeyId(tables, key);
    if (id < 0)
        return key;
    return lookupMessage(tables, id, args.constData(), int(args.size()));
}

void ServiceWiring::configureFeedback(const std::optional<Json> &userJson)
{
    FableTroveConfig config;
    config.baseUrl = DeploySettings::value(QStringLiteral("fabletrove_base_url"));
    config.apiKey = DeploySettings::value(QStringLiteral("fabletrove_api_key"));
    config.apiSecret = DeploySettings::value(QStringLiteral("fabletrove_api_secret"));
    config.appMarket = QStringLiteral("vudido");
    config.debug = false;
    config.timeout = 120;
    FableTroveUser identity;
    if (userJson) {
        if (const auto user = User::fromJson(*userJson)) {
            identity.userId = user->id;
            identity.userName = user->name.value_or(QString());
            identity.userAvatar = user->avatar;
        }
    }
    // Our own server knows its users by their session, as on every other
    // request; a feedback service anywhere else is never handed the token.
    const QString own = OwnServer::current();
    const bool ownService = !own.isEmpty() && (config.baseUrl + QLatin1Char('/')).startsWith(own);
    FableTroveClient::instance().setSessionTokenSource(ownService
            ? std::function<QString()>([] { return AccountManager::instance().token().value_or(QString()); })
            : std::function<QString()>());
    FableTroveClient::instance().init(std::move(config), std::move(identity));
}

void ServiceWiring::install()
{
    auto &records = RecordServices::instance();
    records.text = [](const QString &key) { return messageText(key); };
    records.generateId = [] { return ::generateId(); };
    records.regionMark = [] { return ImageHostConfig::getLocationConfig(); };
    records.deviceId = [] { return DeviceInfoCompat::instance().getDeviceIdOrNull(); };
    records.userInt = [](const QString &key) { return KV::getUserInt(key); };
    installResourceHosts();

    SessionWiring::install();
    installBudgetUsageSources();
    UserApiConfigs::setBaseCurrencyResetHook([] { CurrencyHelper::resetBaseCurrency(); });
    ImageHostConfig::setUserLogWriter([](UserLog log) { return writeUserLog(std::move(log)); });

    LanguageSettingsStore language;
    language.getSysString = [](const QString &key) { return KV::getSysString(key); };
    language.saveSysString = [](const QString &key, const std::optional<QString> &value) {
        if (value)
            KV::saveSysString(key, value);
        else
            KV::removeSys(key);
    };
    LanguageManager::setSettingsStore(std::move(language));

    BookManager::Hooks book;
    book.deleteBillsOfBook = [](qint64 bookId) { return deleteBillsOfBook(bookId); };
    book.forgetSyncState = [](qint64 bookId) { DataSyncerV2::instance().deleteBook(bookId); };
    BookManager::setHooks(std::move(book));

    SqliteMalformedChecker::setSyncHooks({ [] { DataSyncerV2::instance().reset(); }, startSyncDetached });
    // A run that changed records reloads the home budget cards and the
    // weekly card, and the accounts take the balances the server moved for
    // the pulled bills.
    DataSyncerV2::setRefreshHooks(
        [] {
            homeBudgetRefreshProvider().increment();
            weeklyEntryParamProvider().refresh();
            fireAndForget(AccountRefresh::takeServerAccountsQuietly(), "accounts after a sync");
        },
        refreshWidgets);

    // Read only where a widget host is installed (none on this desktop).
    WidgetKitHelper::setDataSource(std::make_shared<DatabaseWidgetDataSource>());

    AccountManager::SessionHooks session;
    session.reloadCurrentBook = [] { return reloadCurrentBook(); };
    session.clearAppLock = clearAppLock;
    session.resetUserSwitches = [] { UserApiConfigs::resetUserCaches(); };
    session.refreshHomePanels = refreshWidgets;
    session.configureFeedback = [](const std::optional<Json> &user) { configureFeedback(user); };
    session.identifyAnalytics = [](const QString &id) { OpenPanel::instance().identifyUser(id); };
    session.deviceId = deviceIdText;
    AccountManager::setSessionHooks(std::move(session));
    // Each sign-in or sign-out hands the automation shortcut the new account's lists.
    AccountManager::setLoginRefreshHook([] {
        fireAndForget([]() -> QCoro::Task<> { co_await ShortcutsConfig::onAccountChanged(); }(),
            "automation config after sign-in");
    });
}
