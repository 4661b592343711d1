#pragma once

#include "common/json/json.h"

#include <QString>
#include <functional>
#include <optional>

namespace openpanel {

// Configuration of the analytics client, handed in by its creator; the
// credentials are deployment settings, never built in here.
struct OpenPanelOptions {
    QString clientId;
    QString clientSecret;
    QString apiUrl;
    std::optional<QString> sdkName;
    std::optional<QString> sdkVersion;
    // An event is sent only when this returns true; unset sends everything.
    std::function<bool(const Json &event)> filter;
    QString appName;
    QString appVersion;
    QString appBuildNumber;
    QString platform;
    QString platformVersion;
    bool verbose = false;
};

} // namespace openpanel
