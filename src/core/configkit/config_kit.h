#pragma once

#include "core/configkit/config_kit_data.h"

#include <QCoro/QCoroTask>
#include <QString>

// Fetches the remote configuration file and applies it: API and resource
// hosts, the file's mirror URLs, the fetch interval, the analytics switch,
// and this platform's notice and upgrade offer. Keeps no state of its own:
// the settings entries below carry it from one pull to the next.
class ConfigKit {
public:
    // None when the interval has not passed, the fetch failed or the file
    // could not be applied; a failure keeps everything stored before.
    static QCoro::Task<std::optional<ConfigKitData>> pull();
    // Up to three fetches, rotating through the stored mirror URLs.
    static QCoro::Task<std::optional<ConfigKitData>> _doHttpRequest();
    static QCoro::Task<std::optional<ConfigKitData>> _doHttpRequestOnce(QString url);
    static QString _getRequestUrl();
    static QString defaultRequestUrl();
    static void debugLog(const QString &text);

    // Steps after a successful fetch; throws on a value it cannot apply.
    static ConfigKitData apply(ConfigKitData data);
    // The mirror after `current` in `urls`, wrapping; the first one for a
    // URL not listed; none when that is `current` again.
    static std::optional<QString> nextUrl(const QStringList &urls, const QString &current);
    // Only https hosts are taken as API hosts: requests carry the user's token.
    static bool isAcceptableApiHost(const QString &host);

    static constexpr int kMaxAttempts = 3;
    static constexpr const char *kCurUrlKey = "configkit_cur_url4";
    static constexpr const char *kAllUrlsKey = "configkit_all_urls";
    static constexpr const char *kIntervalKey = "configkit_request_interval";
    static constexpr const char *kUpgradeTimeKey = "configkit_upgrade_time";
    static constexpr const char *kEnableOpenPanelKey = "configkit_enable_open_panel";
};
