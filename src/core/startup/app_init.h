#pragma once

#include "core/startup/startup_sequence.h"

#include <functional>

// The services the process brings up before the window, each a call into its
// owner. A hook left empty is a step whose owner is not wired in yet.
struct AppInitHooks {
    std::function<QCoro::Task<>()> openSettings; // settings store
    std::function<void()> readAccount; // signed-in user, then token
    std::function<void()> recordStartTime; // configuration start time
    std::function<QCoro::Task<>()> initMoneyFormatter; // separators from en_US
    std::function<QCoro::Task<>()> readDeviceInfo; // device and package information
    std::function<void()> selectDatabaseEngine; // desktop SQLite, opened on first use
    std::function<void()> installProxyOverride; // process-wide HTTP proxy
    std::function<QCoro::Task<>()> configureFeedback; // feedback client with the user, not awaited
    std::function<bool()> analyticsSwitch; // "configkit_enable_open_panel" stored as 1
    std::function<void(bool enabled)> initAnalytics; // analytics facade
    std::function<QString()> signedInUserId; // "" when nobody is signed in
    std::function<void(const QString &)> identifyAnalyticsUser;
    std::function<QCoro::Task<>()> loadCatalogue; // zh_CN texts
    std::function<QCoro::Task<>()> restoreCurrentBook;
    std::function<QCoro::Task<>()> startupCleanup; // temporary files, 10 s later
    // Runs `f` once after `ms`; a single-shot timer by default.
    std::function<void(int ms, std::function<void()> f)> schedule;
    std::function<QCoro::Task<>()> initPlatformVersion;
};

class AppInit {
public:
    static constexpr int kCleanupDelayMs = 10000;

    // The start-up order, as steps.
    static std::vector<StartupStep> steps(const AppInitHooks &hooks);
    static QCoro::Task<StartupReport> run(AppInitHooks hooks);
};
