/*
 * Pulls the remote configuration, trying stored mirrors when an address fails, and writes what it
 * finds into the settings. pull first checks the stored interval, then _doHttpRequest looks for a
 * readable file, and apply stores hosts, mirrors and interval and strips offers that do not
 * concern this build. What apply stores steers the next pull: the mirrors to rotate through and
 * the time to wait. Errors are logged and turned into an empty result on the way up.
 */
#include "core/configkit/config_kit.h"

#include "common/deploy/deploy_settings.h"
#include "core/config/server_host_config.h"
#include "core/configkit/config_http.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "utils/logger/logger.h"
#include "utils/open_panel.h"

#include <QUrl>

namespace {
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Missing and unreadable entries both give -1, which throttled takes as no waiting time.
qint64 storedInterval()
{
    try {
        return KV::getSysInt(key(ConfigKit::kIntervalKey), -1).value_or(-1);
    } catch (const KVTypeError &) {
        return -1;
    }
}

bool throttled()
{
    const qint64 interval = storedInterval();
    // The last argument has to match the one apply gives recordExpire for the same key.
    return interval > 0 && !isExpired(key(ConfigKit::kUpgradeTimeKey), interval, false);
}

// Any unreadable form gives an empty list, which ends the rotation; entries that are not text are
// skipped singly.
QStringList storedMirrors()
{
    QStringList urls;
    std::optional<QString> text;
    try {
        text = KV::getSysString(key(ConfigKit::kAllUrlsKey));
    } catch (const KVTypeError &) {
        return urls;
    }
    if (!text)
        return urls;
    const Json list = parseJsonOrDiscarded(text->toUtf8());
    if (!list.is_array())
        return urls;
    for (const Json &e : list) {
        if (e.is_string())
            urls << fromStd(e.get<std::string>());
    }
    return urls;
}

// Text that is not a number converts to 0.
int clientBuildNumber()
{
    const QString build = DeviceInfoCompat::instance().packageInfo.buildNumber;
    return (build.isEmpty() ? QString::fromLatin1(DeviceInfoCompat::kBuildNumber) : build).toInt();
}

// A failed fetch and an unreadable file look alike to _doHttpRequest, so either one moves it on to
// the next mirror.
std::optional<ConfigKitData> readFile(const std::optional<QByteArray> &body)
{
    if (!body)
        return std::nullopt;
    const Json json = parseJsonOrDiscarded(*body);
    if (!json.is_object()) {
        ConfigKit::debugLog(QStringLiteral("the file is not a JSON object"));
        return std::nullopt;
    }
    try {
        return ConfigKitData::fromJson(json);
    } catch (const ConfigKitFormatError &e) {
        ConfigKit::debugLog(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

void rememberUrl(const QString &url, const QString &first)
{
    // The first address came from the store or is the default, so only a switch to another one
    // needs saving.
    if (url != first)
        KV::saveSysString(key(ConfigKit::kCurUrlKey), url);
}

std::optional<ConfigKitData> applySafely(std::optional<ConfigKitData> data)
{
    // Nothing fetched means nothing applied, so the stored interval and timestamp stay as they
    // were.
    if (!data)
        return std::nullopt;
    try {
        return ConfigKit::apply(std::move(*data));
    } catch (const std::exception &e) {
        ConfigKit::debugLog(QStringLiteral("apply failed: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}
} // namespace

void ConfigKit::debugLog(const QString &text)
{
    logd(QStringLiteral("[ConfigKit] ") + text);
}

QString ConfigKit::defaultRequestUrl()
{
    return DeploySettings::value(QStringLiteral("config_host")) + QStringLiteral("/dv.json");
}

// The mirror that last worked after a switch comes before the default address.
QString ConfigKit::_getRequestUrl()
{
    try {
        const auto stored = KV::getSysString(key(kCurUrlKey));
        if (stored && !stored->isEmpty())
            return *stored;
    } catch (const KVTypeError &) {
    }
    return defaultRequestUrl();
}

std::optional<QString> ConfigKit::nextUrl(const QStringList &urls, const QString &current)
{
    if (urls.isEmpty())
        return std::nullopt;
    const qsizetype at = urls.indexOf(current);
    // With mirrors a, b, c and c current, the index is 2 and (2 + 1) % 3 = 0 gives a. An unlisted
    // address also gives a. With a as the only mirror and current, the result equals it and the
    // rotation ends.
    const QString next = at < 0 ? urls.first() : urls.at((at + 1) % urls.size());
    if (next == current)
        return std::nullopt;
    return next;
}

bool ConfigKit::isAcceptableApiHost(const QString &host)
{
    const QUrl url(host, QUrl::StrictMode);
    // The host test refuses text that has the right scheme but names no server.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QCoro::Task<std::optional<ConfigKitData>> ConfigKit::_doHttpRequestOnce(QString url)
{
    if (url.isEmpty())
        co_return std::nullopt;
    const std::optional<QByteArray> body = co_await ConfigHttp::get(url);
    co_return readFile(body);
}

QCoro::Task<std::optional<ConfigKitData>> ConfigKit::_doHttpRequest()
{
    const QString first = _getRequestUrl();
    QString url = first;
    QStringList mirrors;
    // With mirrors a and b and a failing start at a, the three attempts go to a, b and a again.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        std::optional<ConfigKitData> data = co_await _doHttpRequestOnce(url);
        if (data) {
            rememberUrl(url, first);
            co_return data;
        }
        // Read only after a failure, so a first success does not touch the stored list.
        if (mirrors.isEmpty())
            mirrors = storedMirrors();
        const std::optional<QString> next = nextUrl(mirrors, url);
        if (!next)
            co_return std::nullopt;
        url = *next;
    }
    co_return std::nullopt;
}

ConfigKitData ConfigKit::apply(ConfigKitData data)
{
    // Only the first entry of the list is used; when it is refused, the others are not tried and
    // the host in force stays.
    if (!data.apiHost.isEmpty()) {
        if (isAcceptableApiHost(data.apiHost.first()))
            ServerHostConfig::updateConfigHost(data.apiHost.first());
        else
            debugLog(QStringLiteral("ignored an API host that is not https"));
    }
    if (!data.overseasHost.isEmpty()) {
        if (isAcceptableApiHost(data.overseasHost.first()))
            ServerHostConfig::updateOverSeasConfigHost(data.overseasHost.first());
        else
            debugLog(QStringLiteral("ignored an overseas API host that is not https"));
    }
    if (data.resHost && !data.resHost->isEmpty())
        ServerHostConfig::updateResHost(*data.resHost);

    const int build = clientBuildNumber();
    // Offers are cleared here so that the caller can show whatever is left without checking the
    // build again.
    if (!data.canUpgrade(build))
        data.version.reset();
    // The notice counts as shown when a dialog shows it, not when it arrives.
    if (!data.hasNotice(build))
        data.notice.reset();

    // A file without mirrors keeps the stored list, so the fallback addresses are not lost.
    if (!data.tinkitUrls.isEmpty()) {
        Json urls = Json::array();
        for (const QString &u : data.tinkitUrls)
            urls.push_back(toStd(u));
        KV::saveSysString(key(kAllUrlsKey), fromStd(urls.dump()));
    }
    // A file without an interval stores -1, which switches the throttle off for the next pull.
    KV::saveSysInt(key(kIntervalKey), data.tinkitInterval);
    // The waiting time starts here and not at the request, so a failed fetch does not delay the
    // next try.
    recordExpire(key(kUpgradeTimeKey), false);

    OpenPanel::instance().setEnable(data.enableOpenPanel);
    KV::saveSysBool(key(kEnableOpenPanelKey), data.enableOpenPanel);
    return data;
}

QCoro::Task<std::optional<ConfigKitData>> ConfigKit::pull()
{
    if (throttled())
        co_return std::nullopt;
    std::optional<ConfigKitData> fetched;
    try {
        fetched = co_await _doHttpRequest();
    } catch (const std::exception &e) {
        debugLog(QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    // Outside the try because applySafely catches its own exceptions.
    co_return applySafely(std::move(fetched));
}
