/*
 * Builds the list of platforms for the cross-platform page, picks the ones to show and tells web
 * links from instructions. Names, links and settings are looked up again at each call, and nothing
 * is cached.
 */
#include "core/settings/labs/cross_platform_items.h"

#include "common/deploy/deploy_settings.h"
#include "core/config/server_host_config.h"
#include "generated/l10n/s.h"

QString CrossPlatformItem::getIcon() const
{
    return ServerHostConfig::getResUrl(QStringLiteral("app/") + iconFile);
}

namespace CrossPlatform {

QList<CrossPlatformItem> allPlatforms()
{
    // The paths added below begin with a slash, so the setting gives the address without one at
    // its end.
    const QString docs = DeploySettings::value(QStringLiteral("help_site_url"));
    // Filled by position: icon file, name, description, link, shown. A field added in the middle
    // of the struct would shift the values after it. The last entry has `shown` false, so
    // `shownPlatforms` returns seven of these eight, in the same order.
    return {
        { QStringLiteral("logindevice_apple.svg"), S::cross_platform_apple(), std::nullopt,
            S::cross_platform_link_ios(), true },
        { QStringLiteral("logindevice_mac2.svg"), S::cross_platform_mac(), std::nullopt,
            S::cross_platform_link_mac(), true },
        { QStringLiteral("logindevice_win.svg"), S::cross_platform_windows(), std::nullopt,
            docs + QStringLiteral("/change-log/change_log_pc.html"), true },
        { QStringLiteral("logindevice_and.svg"), S::cross_platform_android(), std::nullopt,
            S::cross_platform_link_android(), true },
        { QStringLiteral("logindevice_andhd.svg"), S::cross_platform_androidhd(), std::nullopt,
            docs + QStringLiteral("/change-log/change_log_androidhd.html"), true },
        { QStringLiteral("logindevice_andwatch.svg"), S::cross_platform_android_watch(), std::nullopt,
            S::cross_platform_link_android_watch(), true },
        { QStringLiteral("logindevice_hm.svg"), S::cross_platform_hongmeng(),
            S::cross_platform_hongment_desc(), S::cross_platform_link_hongmeng(), true },
        { QStringLiteral("logindevice_more.svg"), S::cross_platform_more(), std::nullopt,
            DeploySettings::value(QStringLiteral("maker_web_site")), false },
    };
}

QList<CrossPlatformItem> shownPlatforms()
{
    QList<CrossPlatformItem> out;
    for (const CrossPlatformItem &item : allPlatforms())
        if (item.shown)
            out.append(item);
    return out;
}

bool isWebLink(const QString &link)
{
    // The comparison is case-sensitive and looks only at the start. An empty link, or one without
    // a scheme such as "example/page", gives false and counts as an instruction.
    return link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"));
}

} // namespace CrossPlatform
