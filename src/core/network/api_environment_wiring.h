#pragma once

#include "core/network/api_environment.h"

// What the application wires into the request layer beyond the holders it
// reaches itself (the account holder, the toast sink, the texts, the app
// locale). Hooks left empty keep a working default.
struct ApiEnvironmentHooks {
    // The selected API host; the deployment's mainland host until the host
    // selection is wired.
    std::function<QString()> apiHost;
    // "host:port" of the user's proxy, empty when none (the default).
    std::function<QString()> serverProxy;
    // The forced sign-out after a dead token; the account holder's sign-out
    // unless replaced.
    std::function<void()> signOut;
    // The device and package facts; those of DeviceInfoCompat unless replaced.
    std::function<ApiDeviceFacts()> device;
};

class ApiEnvironmentWiring {
public:
    static ApiEnvironment build(ApiEnvironmentHooks hooks = {});
    // Builds and installs the environment the request layer uses.
    static void install(ApiEnvironmentHooks hooks = {});
    // The facts DeviceInfoCompat holds now.
    static ApiDeviceFacts deviceFacts();
    // The request layer's message texts in the current language.
    static QString text(const QString &key);
};
