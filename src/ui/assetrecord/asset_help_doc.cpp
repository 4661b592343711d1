/*
 * Looks up help addresses in the deployment settings and opens them in the in-app web page. An
 * empty setting travels as nullopt from the two lookups into open, which turns it into a toast, so
 * callers can pass a lookup's result on unchecked.
 */
#include "ui/assetrecord/asset_help_doc.h"

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QUrl>
#include <QUrlQuery>

std::optional<QString> AssetHelpDoc::pathUrl(const QString &path)
{
    QString host = DeploySettings::value(QStringLiteral("help_site_url")).trimmed();
    if (host.isEmpty())
        return std::nullopt;
    // The paths begin with a slash, so a host set with "//" at its end still joins "/zhaiwu.html"
    // with a single one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + path;
}

std::optional<QString> AssetHelpDoc::settingUrl(const QString &key)
{
    const QString url = DeploySettings::value(key).trimmed();
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

QString AssetHelpDoc::inAppLink(const QString &url)
{
    QUrl u(url);
    QUrlQuery q(u);
    // Removed before it is added, so an address that already carries innerwebview=0 ends with one
    // innerwebview=1; other query items stay.
    q.removeAllQueryItems(QStringLiteral("innerwebview"));
    q.addQueryItem(QStringLiteral("innerwebview"), QStringLiteral("1"));
    u.setQuery(q);
    return u.toString();
}

bool AssetHelpDoc::open(const std::optional<QString> &url, const QString &title)
{
    if (!url) {
        toast(S::asset_help_unavailable());
        return false;
    }
    // Link and title are by-value parameters, so the coroutine keeps its own copies after open
    // returns. True therefore means the opening was started, not that the page has appeared.
    fireAndForget([](QString link, QString t) -> QCoro::Task<> { co_await AppGotoActions::open(link, t); }(
                                                  inAppLink(*url), title),
        "asset help document");
    return true;
}

QWidget *AssetHelpDoc::barButton(
    const QString &id, std::function<std::optional<QString>()> url, QString title, QWidget *parent)
{
    SimpleBarActionOptions o;
    o.svgAsset = QStringLiteral("assets/nav/help.svg");
    o.svgSize = 24;
    o.tooltips = S::title_help();
    o.semanticsLabel = S::title_help();
    o.semanticsIdentifier = id;
    return DVAppBar::buildSimpleBarAction(
        [url = std::move(url), title = std::move(title)] { open(url(), title); }, o, parent);
}
