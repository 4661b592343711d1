#pragma once

#include "core/configkit/mate_apps_api.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// Opening a companion app from the list the server publishes. The links
// come from outside: only http and https addresses are opened, anything
// else counts as a link that could not be opened.
namespace MateAppLaunch {
enum class Outcome { noLink, opened, failed };

// "market" when the app has a store link, else "url".
QString target(const MateApp &app);
// Opens the store link as given, or the web link with the app's web query
// (`withWebQuery`); when the store link does not open and there is a web
// link, that one. `open` gets only web addresses.
using Opener = std::function<QCoro::Task<bool>(QString url, bool withWebQuery)>;
QCoro::Task<Outcome> launch(MateApp app, Opener open);
} // namespace MateAppLaunch
