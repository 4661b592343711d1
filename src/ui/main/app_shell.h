#pragma once

#include "core/startup/app_init.h"
#include "ui/main/main_app_widget.h"
#include "ui/main/main_window.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

// Everything start-up needs from other areas, in one place: the services
// before the window, the window's settings and the root page's calls.
struct AppShellHooks {
    // Connects the services' providers to each other, before the first step.
    std::function<void()> wireServices;
    AppInitHooks init;
    RootPageHooks root;
    WindowSizeStore windowSize;
    std::function<QString()> appName; // the loaded catalogue's app name
    std::function<bool()> fpsOverlayEnabled; // system setting "enable_fps" equals 1
    std::function<QString()> storedThemeId; // "theme_id", "" when none
    // The home page has been entered (once per start, after the first frame);
    // the home page itself pulls the remote configuration.
    std::function<void()> enteredHome;
    // Puts the running application under the crash catcher (`initCatcher`).
    std::function<void()> initCatcher;
    // An upgrade of the local file still running this long after it began
    // shows its own window until the main one is built; a quick one shows none.
    int upgradeWindowDelayMs = 150;
};

// The process's start-up: the services in order, then the window, then the
// root page. The window lives until the process ends.
class AppShell {
public:
    // The hooks wired to the services this build has.
    static AppShellHooks defaultHooks();
    static QCoro::Task<MainWindow *> start(
        AppShellHooks hooks, std::optional<QSize> requestedSize = std::nullopt);
};
