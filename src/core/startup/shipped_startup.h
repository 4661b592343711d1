#pragma once

#include "core/startup/app_init.h"

#include <functional>

// The start-up the application ships, up to the window: each step's hook is
// the real service. Kept apart from the window so a test can run it as is.
class ShippedStartup {
public:
    // The real service behind every step of the start-up order.
    static AppInitHooks initHooks();

    // Wires the services (`wire`), runs the start-up order, then loads the
    // catalogue of the language the interface asks for: the user's choice,
    // else the best match of the system's language.
    static QCoro::Task<StartupReport> run(std::function<void()> wire, AppInitHooks hooks);
};
