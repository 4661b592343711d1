#include "core/startup/app_init.h"

#include "core/async/fire_and_forget.h"

#include <QTimer>

std::vector<StartupStep> AppInit::steps(const AppInitHooks &h)
{
    std::vector<StartupStep> out;
    out.push_back(StartupStep::awaited(QStringLiteral("KV.init"), h.openSettings));
    out.push_back(StartupStep::sync(QStringLiteral("AccountManager.init"), h.readAccount));
    out.push_back(StartupStep::sync(QStringLiteral("Configs.init"), h.recordStartTime));
    out.push_back(
        StartupStep::awaited(QStringLiteral("DVMoneyFormatter.initFromNative"), h.initMoneyFormatter));
    out.push_back(StartupStep::awaited(QStringLiteral("DeviceInfoCompat.init"), h.readDeviceInfo));
    out.push_back(StartupStep::sync(QStringLiteral("SqliteAdapter.initDB"), h.selectDatabaseEngine));
    out.push_back(StartupStep::sync(QStringLiteral("ProxyHttpOverrides"), h.installProxyOverride));
    out.push_back(StartupStep::detached(QStringLiteral("FableTroveHelper.init"), h.configureFeedback));

    std::function<void()> analytics;
    if (h.initAnalytics) {
        analytics = [init = h.initAnalytics, sw = h.analyticsSwitch]() { init(sw && sw()); };
    }
    out.push_back(StartupStep::sync(QStringLiteral("OpenPanel.init"), analytics));

    std::function<void()> identify;
    if (h.identifyAnalyticsUser) {
        identify = [id = h.identifyAnalyticsUser, user = h.signedInUserId]() {
            const QString uid = user ? user() : QString();
            if (!uid.isEmpty())
                id(uid);
        };
    }
    out.push_back(StartupStep::sync(QStringLiteral("OpenPanel.identifyUser"), identify));
    out.push_back(StartupStep::awaited(QStringLiteral("S.load"), h.loadCatalogue));
    out.push_back(StartupStep::awaited(QStringLiteral("BookManager.init"), h.restoreCurrentBook));

    std::function<void()> cleanup;
    if (h.startupCleanup) {
        cleanup = [task = h.startupCleanup, schedule = h.schedule]() {
            auto start = [task]() { fireAndForget(task(), "StorageService.performStartupCleanup"); };
            if (schedule)
                schedule(kCleanupDelayMs, start);
            else
                QTimer::singleShot(kCleanupDelayMs, start);
        };
    }
    out.push_back(StartupStep::sync(QStringLiteral("StorageService.performStartupCleanup"), cleanup));
    out.push_back(StartupStep::awaited(QStringLiteral("PlatformVersion.init"), h.initPlatformVersion));
    return out;
}

QCoro::Task<StartupReport> AppInit::run(AppInitHooks hooks)
{
    co_return co_await StartupSequence::run(steps(hooks));
}
