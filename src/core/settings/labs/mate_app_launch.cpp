/*
 * Tries an app's links in turn, the store link before the web link, and hands the opening itself
 * to the caller's function. The first link that opens ends the attempt.
 */
#include "core/settings/labs/mate_app_launch.h"

#include "core/settings/labs/cross_platform_items.h"

#include <QUrl>

namespace MateAppLaunch {
namespace {
bool safe(const std::optional<QString> &link)
{
    if (!link || !CrossPlatform::isWebLink(*link))
        return false;
    // A link can carry a web scheme and still be malformed or name no host.
    const QUrl url(*link, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}
} // namespace

QString target(const MateApp &app)
{
    return app.marketurl ? QStringLiteral("market") : QStringLiteral("url");
}

QCoro::Task<Outcome> launch(MateApp app, Opener open)
{
    if (!app.resolveLaunchUrl())
        co_return Outcome::noLink;
    if (app.marketurl && safe(app.marketurl)) {
        auto t = open(*app.marketurl, false);
        if (co_await std::move(t))
            co_return Outcome::opened;
    }
    if (app.url && safe(app.url)) {
        auto t = open(*app.url, true);
        if (co_await std::move(t))
            co_return Outcome::opened;
    }
    co_return Outcome::failed;
}

} // namespace MateAppLaunch
