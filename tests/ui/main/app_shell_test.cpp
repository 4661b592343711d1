#include "core/config/server_host_config.h"
#include "core/image/network_image_cache.h"
#include "core/l10n/app_locale.h"
#include "core/network/api_environment.h"
#include "generated/l10n/s_base.h"
#include "peer/stand_in_server.h"
#include "support/await.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/main/app_shell.h"
#include "ui/main/fps_overlay.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {
QCoro::Task<> note(QStringList *log, QString name)
{
    log->append(name);
    co_return;
}

QCoro::Task<> broken(QStringList *log, QString name)
{
    log->append(name);
    throw std::runtime_error("unreadable");
    co_return;
}

// Every step's hook, recording its name; the device information fails.
AppShellHooks recordingHooks(QStringList *log)
{
    AppShellHooks h;
    h.wireServices = [log] { log->append("wire"); };
    AppInitHooks &i = h.init;
    i.openSettings = [log] { return note(log, "settings"); };
    i.readAccount = [log] { log->append("account"); };
    i.recordStartTime = [log] { log->append("start time"); };
    i.initMoneyFormatter = [log] { return note(log, "money formatter"); };
    i.readDeviceInfo = [log] { return broken(log, "device info"); };
    i.selectDatabaseEngine = [log] { log->append("database engine"); };
    i.installProxyOverride = [log] { log->append("proxy"); };
    i.configureFeedback = [log] { return note(log, "feedback"); };
    i.initAnalytics = [log](bool) { log->append("analytics"); };
    i.loadCatalogue = [log] { return note(log, "catalogue"); };
    i.restoreCurrentBook = [log] { return note(log, "book"); };
    i.schedule = [log](int, std::function<void()>) { log->append("cleanup scheduled"); };
    i.startupCleanup = [log] { return note(log, "cleanup"); };
    i.initPlatformVersion = [log] { return note(log, "platform version"); };
    h.root.initNativeMethodChannel = [log](MainAppWidget *) { log->append("native channel"); };
    h.root.trackAppStart = [log](const QString &type) { log->append("start " + type); };
    h.root.enteredHome = [log] { log->append("home"); };
    h.storedThemeId = [log] {
        log->append("theme");
        return kThemeIdDark;
    };
    h.fpsOverlayEnabled = [] { return true; };
    return h;
}
} // namespace

TEST(AppShell, WiresFirstThenRunsTheStepsThenShowsTheWindowPastAFailingStep)
{
    QStringList log;
    std::unique_ptr<MainWindow> window(awaitTask(AppShell::start(recordingHooks(&log), QSize(900, 600))));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ThemeState::instance().themeId(), kThemeIdDark);
    EXPECT_TRUE(window->fpsOverlayVisible());
    // Pages reached by name are defined by the start-up, not by the tests.
    EXPECT_TRUE(NamedRoutes::has(Routes::kAssetList));
    EXPECT_TRUE(NamedRoutes::has(Routes::kChooseBookSheetV2));
    pumpEvents(20);
    EXPECT_EQ(log,
        QStringList({ "wire", "settings", "account", "start time", "money formatter", "device info",
            "database engine", "proxy", "feedback", "analytics", "catalogue", "book", "cleanup scheduled",
            "platform version", "theme", "native channel", "start default", "home" }));
    ThemeState::instance().setThemeId(QString());
}

// The shipped hooks leave no step of the start-up order unwired, and the
// real services come up in a scratch data directory without a failure.
TEST(AppShell, DefaultHooksWireEveryStepAndRunCleanly)
{
    AppShellHooks h = AppShell::defaultHooks();
    for (const StartupStep &step : AppInit::steps(h.init))
        EXPECT_TRUE(bool(step.run)) << step.name.toStdString();
    for (const auto &[name, wired] :
        { std::pair<const char *, bool> { "native channel", bool(h.root.initNativeMethodChannel) },
            { "lock settings", bool(h.root.readLockSettings) }, { "lock set", bool(h.root.lockIsSet) },
            { "quick open", bool(h.root.quickOpenOn) },
            { "database check", bool(h.root.checkDatabaseDamaged) },
            { "interrupt sync", bool(h.root.interruptSync) }, { "repair", bool(h.root.offerRepair) },
            { "start event", bool(h.root.trackAppStart) },
            { "window size", bool(h.windowSize.read && h.windowSize.write) },
            { "fps", bool(h.fpsOverlayEnabled) }, { "theme", bool(h.storedThemeId) },
            { "new bill", bool(h.root.openNewBill) }, { "crash catcher", bool(h.initCatcher) } })
        EXPECT_TRUE(wired) << name;

    QList<int> delays;
    h.init.schedule = [&delays](int ms, std::function<void()>) { delays << ms; };
    h.wireServices();
    const StartupReport report = awaitTask(AppInit::run(h.init), 20000);
    EXPECT_TRUE(report.skipped.isEmpty()) << report.skipped.join(", ").toStdString();
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.join(", ").toStdString();
    EXPECT_EQ(delays, QList<int>({ 10000 }));
    // The catalogue step loads zh_CN; later tests of this process read English.
    S::load(AppLocale::of(QStringLiteral("en")));
}

// The start-up's proxy step makes the user's proxy carry the traffic of
// every client made afterwards, not only the API's.
TEST(AppShell, TheProxyStepRoutesTheOtherClientsThroughTheUsersProxy)
{
    StandInServer target;
    StandInServer proxy;
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(proxy.start());
    proxy.routePrefix(
        target.baseUrl().toUtf8(), [](const PeerRequest &) { return PeerResponse::text("img"); });
    AppShell::defaultHooks().init.installProxyOverride();
    ServerHostConfig::setServerProxy(QStringLiteral("127.0.0.1:%1").arg(proxy.port()));

    QTemporaryDir dir;
    NetworkImageCache cache(dir.path());
    bool done = false;
    QObject::connect(&cache, &NetworkImageCache::ready, [&] { done = true; });
    QObject::connect(&cache, &NetworkImageCache::failed, [&] { done = true; });
    cache.request(target.baseUrl() + QStringLiteral("/cover.jpg"));
    pumpUntil([&] { return done; }, 5000);

    ServerHostConfig::setServerProxy(QString());
    ApiEnvironment::install(ApiEnvironment::defaults());
    EXPECT_EQ(proxy.requests().size(), 1);
    EXPECT_TRUE(target.requests().isEmpty());
}
