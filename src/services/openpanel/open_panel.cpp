/*
 * Turns tracked actions and profiles into events and hands them to ApiClient for posting. track
 * and identify wrap their payload with a type and pass it to processAndSend, which adds the
 * profile id, the global properties and a timestamp; send then applies the filter, and
 * sendInternal posts the event and reduces the outcome to a bool. The constructor fixes the
 * request headers and global properties once from the options. The profile id remembered by
 * identify is shared state that later events pick up.
 */
#include "services/openpanel/open_panel.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "utils/logger/logger.h"

#include <QDateTime>
#include <QDebug>

namespace openpanel {

namespace {
const char *kDefaultSdkName = "dart";
const char *kDefaultSdkVersion = "0.2.0";

std::optional<QString> fixed(QString v)
{
    return v;
}

// Built outside the coroutines: brace-initialised JSON with string literals
// inside a coroutine body trips GCC 12.
Json makeEvent(const char *type, Json payload)
{
    Json event = Json::object();
    event["type"] = type;
    event["payload"] = std::move(payload);
    return event;
}
} // namespace

// The first matching substring decides, and the match is case-sensitive. Platform "windows" with
// version "10.0", app "Foo" and app version "1.2" gives a string with "Windows NT 10.0" that ends
// in "Foo/1.2". The tail is joined on after arg() has run, so a "%1" in the app name stays as it
// is.
QString OpenPanel::buildUserAgent(const OpenPanelOptions &o)
{
    const QString &p = o.platform;
    const QString &v = o.platformVersion;
    const QString tail = o.appName + QLatin1Char('/') + o.appVersion;
    if (p.contains(QLatin1String("ios")))
        return QString::fromUtf8("Mozilla/5.0 (iPhone; CPU iOS %1) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                                 "Version/17.0 Mobile/15E148 Safari/604.1 ")
                   .arg(v)
            + tail;
    if (p.contains(QLatin1String("android")))
        return QString::fromUtf8("Mozilla/5.0 (Linux; Android %1) AppleWebKit/537.36 (KHTML, like Gecko) "
                                 "Chrome/127.0.0.0 Mobile Safari/537.36 ")
                   .arg(v)
            + tail;
    if (p.contains(QLatin1String("windows")))
        return QString::fromUtf8(
                   "Mozilla/5.0 (Windows NT %1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/127.0.0.0 Safari/537.36 ")
                   .arg(v)
            + tail;
    if (p.contains(QLatin1String("mac")))
        return QString::fromUtf8(
                   "Mozilla/5.0 (Macintosh; Mac OS X %1) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/127.0.0.0 Safari/537.36 ")
                   .arg(v)
            + tail;
    if (p.contains(QLatin1String("linux")))
        return QString::fromUtf8("Mozilla/5.0 (X11; Linux %1 x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                 "Chrome/127.0.0.0 Safari/537.36 ")
                   .arg(v)
            + tail;
    // An unmatched platform gets a generic string that leaves out the platform version.
    return QString::fromUtf8(
               "Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko) Chrome/127.0.0.0 Safari/537.36 ")
        + tail;
}

OpenPanel::OpenPanel(OpenPanelOptions options)
    : _options(std::move(options))
{
    QList<QPair<QString, ApiClient::HeaderValue>> headers;
    const QString sdkName = _options.sdkName.value_or(QString::fromLatin1(kDefaultSdkName));
    const QString sdkVersion = _options.sdkVersion.value_or(QString::fromLatin1(kDefaultSdkVersion));
    const QString userAgent = buildUserAgent(_options);
    const QString json = QString::fromLatin1("application/json");
    // The suppliers run for every request, long after this constructor has returned, so they
    // capture their values by copy.
    headers.append({ QString::fromLatin1("Content-Type"), [json] { return fixed(json); } });
    headers.append({ QString::fromLatin1("openpanel-sdk-name"), [sdkName] { return fixed(sdkName); } });
    headers.append(
        { QString::fromLatin1("openpanel-sdk-version"), [sdkVersion] { return fixed(sdkVersion); } });
    headers.append({ QString::fromLatin1("User-Agent"), [userAgent] { return fixed(userAgent); } });
    _api = std::make_unique<ApiClient>(
        _options.apiUrl, _options.clientId, _options.clientSecret, headers, _options.verbose);
    _globalProperties = Json::object();
    _globalProperties["__app_name"] = toStd(_options.appName);
    _globalProperties["__app_version"] = toStd(_options.appVersion);
    _globalProperties["__platform"] = toStd(_options.platform);
    _globalProperties["__platform_version"] = toStd(_options.platformVersion);
    _globalProperties["__app_build_number"] = toStd(_options.appBuildNumber);
    _ready = true;
}

OpenPanel::~OpenPanel()
{
    // Left to member destruction, _globalProperties and _profileId would go before _api, because
    // they are declared after it, and the posts would be woken too late.
    _api.reset();
}

void OpenPanel::log(const QString &line) const
{
    if (_options.verbose)
        qCDebug(lcDovane).noquote() << "[OpenPanel SDK]" << line;
}

QCoro::Task<bool> OpenPanel::track(QString name, std::optional<Json> properties)
{
    log(QString::fromUtf8("track %1").arg(name));
    Json payload = Json::object();
    payload["name"] = toStd(name);
    // Properties that are missing or not an object become an empty object, so the event still goes
    // out with the global ones.
    payload["properties"] = properties && properties->is_object() ? *properties : Json::object();
    co_return co_await processAndSend(makeEvent("track", std::move(payload)));
}

QCoro::Task<bool> OpenPanel::identify(Json profile)
{
    if (profile.is_object()) {
        const auto it = profile.find("profileId");
        // Ids are kept as text: the number 42 is stored as "42". A missing or null id leaves the
        // earlier one in place, and the new id stays even if this event is skipped or fails.
        if (it != profile.end() && !it->is_null())
            _profileId = it->is_string() ? fromStd(it->get<std::string>()) : fromStd(it->dump());
    }
    co_return co_await processAndSend(makeEvent("identify", std::move(profile)));
}

QCoro::Task<bool> OpenPanel::processAndSend(Json event)
{
    // This is a reference into event, so the changes below land in the event itself; it must not
    // be used once event has been moved on.
    Json &payload = event["payload"];
    if (!payload.is_object())
        payload = Json::object();
    // Overwrites an id already in the payload, so a numeric id given to identify is sent in its
    // stored text form.
    if (_profileId)
        payload["profileId"] = toStd(*_profileId);
    // Starts from a copy of the globals and lays the event's own properties over it, so on a
    // shared key such as "__platform" the event's value wins and the globals stay unchanged.
    Json properties = _globalProperties;
    const auto own = payload.find("properties");
    if (own != payload.end() && own->is_object())
        for (auto it = own->begin(); it != own->end(); ++it)
            properties[it.key()] = it.value();
    payload["properties"] = properties;
    // The timestamp is local time, to the millisecond, and its text carries no zone offset.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime);
    payload["timestamp"] = toStd(now.toString(QString::fromUtf8("yyyy-MM-ddTHH:mm:ss.zzz")));
    log(QString::fromUtf8("processed event %1").arg(dumpJsonText(event)));
    co_return co_await send(std::move(event));
}

QCoro::Task<bool> OpenPanel::send(Json event)
{
    // The filter sees the event in its final form, with merged properties, profile id and
    // timestamp.
    if (_options.filter && !_options.filter(event)) {
        const Json &payload = event["payload"];
        // Log label only: the payload's name if it is a string, else the event type.
        const QString what = payload.contains("name") && payload["name"].is_string()
            ? fromStd(payload["name"].get<std::string>())
            : fromStd(event.value("type", std::string()));
        log(QString::fromUtf8("skipped event %1").arg(what));
        co_return false;
    }
    if (_ready && !_queue.empty())
        flush();
    co_return co_await sendInternal(std::move(event));
}

QCoro::Task<bool> OpenPanel::sendInternal(Json event)
{
    // An exception from the post ends here as false, so callers of track and identify need not
    // handle a failed transport. An empty reply object still counts as sent, because only a
    // missing result means failure.
    try {
        log(QString::fromUtf8("sending %1").arg(fromStd(event.value("type", std::string()))));
        const auto result = co_await _api->post(std::move(event));
        if (!result)
            log(QString::fromUtf8("Failed to send event: %1. API returned null.").arg(QString()));
        co_return result.has_value();
    } catch (const std::exception &e) {
        log(QString::fromUtf8("Failed to send event: %1").arg(QString::fromUtf8(e.what())));
        co_return false;
    }
}

void OpenPanel::flush()
{
    std::vector<Json> events;
    // Taking the whole queue first leaves the member empty while the loop starts its sends.
    events.swap(_queue);
    for (Json &e : events) {
        Json &payload = e["payload"];
        // Unlike processAndSend, this fills in the profile id only where the event has none.
        // Queued events go straight to sendInternal, without the filter or the property merge.
        if (payload.is_object() && !payload.contains("profileId") && _profileId)
            payload["profileId"] = toStd(*_profileId);
        // The lambda captures nothing and takes its data as parameters: those are stored in the
        // coroutine, whereas captures would die with the temporary lambda at the first suspension.
        fireAndForget(
            [](OpenPanel *self, Json ev) -> QCoro::Task<> { co_await self->sendInternal(std::move(ev)); }(
                                             this, std::move(e)),
            "openpanel flush");
    }
}

void AppPanel::screenView(const QString &path)
{
    // Only the directly preceding path counts: "/a", "/a", "/b", "/a" sends three views. An empty
    // path on the first call is skipped too, as it equals the initial _lastPath.
    if (path == _lastPath)
        return;
    // Remembered before the send, so a view that is filtered out or fails is not sent again when
    // the same path is repeated.
    _lastPath = path;
    fireAndForget(
        [](AppPanel *self, QString p) -> QCoro::Task<> {
            Json properties = Json::object();
            properties["__path"] = toStd(p);
            co_await self->track(QString::fromUtf8("screen_view"), std::move(properties));
        }(this, path),
        "openpanel screen view");
}

} // namespace openpanel
