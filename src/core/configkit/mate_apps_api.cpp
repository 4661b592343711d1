/*
 * Fetches a JSON list of apps from the configuration host and keeps a copy in the key-value store.
 * A pull checks isDisabled, reads the stored copy, and goes to the network only when that copy is
 * absent or its recorded time has run out. The answer passes through decodeBody and then
 * storeFetched, which records the time and writes the copy; when the fetch fails, both stay as
 * they were and the old copy is returned. The copy is written by toJson and read back by the same
 * fromJson as the server's answer, so the two must agree on key names.
 */
#include "core/configkit/mate_apps_api.h"

#include "common/deploy/deploy_settings.h"
#include "core/configkit/config_http.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "utils/logger/logger.h"

namespace {
// One process-wide switch in a function-local static; it starts false, so isDisabled answers true
// until setHarmonyForTest turns it on.
bool &harmony()
{
    static bool h = false;
    return h;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Null becomes an empty text, which the callers treat like a missing value. Values that are
// neither texts nor floating-point numbers come out as their JSON text: 12 gives "12" and true
// gives "true".
QString textForm(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_number_float())
        return doubleToText(value.get<double>());
    return fromStd(value.dump());
}

// None is written as an explicit null, which the readers turn back into none through textForm, so
// an optional field survives the trip through the cache.
Json nullable(const std::optional<QString> &text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

std::optional<VoraZuraData> decodeBody(const std::optional<QByteArray> &body)
{
    if (!body) {
        loge(QStringLiteral("VoraZuraAPI: the request failed"));
        return std::nullopt;
    }
    Json json = parseJsonOrDiscarded(*body);
    // Some hosts serve the object as a JSON text holding it.
    if (json.is_string())
        json = parseJsonOrDiscarded(QByteArray::fromStdString(json.get<std::string>()));
    // Checked after the unwrapping, so it covers both forms. Only one level of text is unwrapped:
    // a text that holds another text ends here.
    if (!json.is_object()) {
        loge(QStringLiteral("VoraZuraAPI: the answer is not a JSON object"));
        return std::nullopt;
    }
    return VoraZuraData::fromJson(json);
}

std::optional<VoraZuraData> storeFetched(std::optional<VoraZuraData> data)
{
    if (!data)
        return std::nullopt;
    // Reached only with a decoded answer. Recording the time for a failed request would hold off
    // the next attempt for a whole refresh interval.
    recordExpire(key(VoraZuraAPI::kRequestTimeKey), false);
    KV::saveSysString(key(VoraZuraAPI::kCacheKey), fromStd(data->toJson().dump()));
    return data;
}

// A missing copy forces a fetch whatever the recorded time says; otherwise the copy serves for
// 3600000 ms, one hour.
bool needsFetch(const std::optional<VoraZuraData> &cached)
{
    return !cached || isExpired(key(VoraZuraAPI::kRequestTimeKey), VoraZuraAPI::kRefreshIntervalMs, false);
}
} // namespace

std::optional<QString> VoraZuraData::_normalizeNullableText(const Json &value)
{
    const QString text = textForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The order of the keys is their priority, and blank values are passed over: with "url" set to "
// " and "link" set to "a", the keys "url", "link" give "a".
std::optional<QString> VoraZuraData::_firstNonEmptyText(
    const Json &json, std::initializer_list<const char *> keys)
{
    for (const char *k : keys) {
        // Has to come before the lookup: indexing a const JSON object with an absent key is
        // undefined behaviour.
        if (!json.contains(k))
            continue;
        const QString text = textForm(json[k]).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

MateApp MateApp::fromJson(const Json &json)
{
    MateApp app;
    // The first key of each list is the one toJson writes, so a cached entry is found without
    // reaching the alternatives.
    app.marketurl = VoraZuraData::_firstNonEmptyText(json, { "marketurl", "marketUrl", "market_url" });
    app.url = VoraZuraData::_firstNonEmptyText(json, { "url", "link", "downloadUrl" });
    app.icon = VoraZuraData::_firstNonEmptyText(json, { "icon", "iconUrl", "logo" }).value_or(QString());
    app.description
        = VoraZuraData::_firstNonEmptyText(json, { "description", "desc", "subtitle" }).value_or(QString());
    app.package = VoraZuraData::_firstNonEmptyText(json, { "package" }).value_or(QString());
    app.name = VoraZuraData::_firstNonEmptyText(json, { "name" }).value_or(QString());
    return app;
}

Json MateApp::toJson() const
{
    Json j = Json::object();
    j["package"] = toStd(package);
    j["name"] = toStd(name);
    j["icon"] = toStd(icon);
    j["description"] = toStd(description);
    j["url"] = nullable(url);
    j["marketurl"] = nullable(marketurl);
    return j;
}

VoraZuraData VoraZuraData::fromJson(const Json &json)
{
    VoraZuraData d;
    if (!json.is_object())
        return d;
    // Only a real boolean true enables the list; 1 or "true" counts as false. The kind is tested
    // before get, which would throw on another kind.
    d.enable = json.contains("enable") && json["enable"].is_boolean() && json["enable"].get<bool>();
    d.title = json.contains("title") ? _normalizeNullableText(json["title"]) : std::nullopt;
    d.subtitle = json.contains("subtitle") ? _normalizeNullableText(json["subtitle"]) : std::nullopt;
    d.notice = json.contains("notice") ? _normalizeNullableText(json["notice"]) : std::nullopt;
    if (json.contains("items") && json["items"].is_array()) {
        for (const Json &e : json["items"]) {
            if (!e.is_object())
                continue;
            MateApp app = MateApp::fromJson(e);
            // An entry needs a name and at least one address, so resolveLaunchUrl has a result for
            // every app in the list.
            if (!app.name.isEmpty() && (app.url || app.marketurl))
                d.items.append(app);
        }
    }
    return d;
}

Json VoraZuraData::toJson() const
{
    Json j = Json::object();
    j["enable"] = enable;
    j["title"] = nullable(title);
    j["subtitle"] = nullable(subtitle);
    j["notice"] = nullable(notice);
    Json list = Json::array();
    for (const MateApp &app : items)
        list.push_back(app.toJson());
    j["items"] = list;
    return j;
}

void VoraZuraAPI::setHarmonyForTest(bool h)
{
    harmony() = h;
}

bool VoraZuraAPI::isDisabled()
{
    // Asked before the store, so the saved flag matters only while the switch is on.
    if (!harmony())
        return true;
    try {
        return KV::getSysBool(key(kDisabledKey));
    } catch (const KVTypeError &) {
        // A stored value of another kind counts as not disabled.
        return false;
    }
}

QCoro::Task<> VoraZuraAPI::setDisabled()
{
    co_await KV::saveSysBool(key(kDisabledKey), true);
}

QString VoraZuraAPI::requestUrl()
{
    return DeploySettings::value(QStringLiteral("config_host")) + QStringLiteral("/vorazura.json");
}

std::optional<VoraZuraData> VoraZuraAPI::loadFromCache()
{
    std::optional<QString> text;
    try {
        text = KV::getSysString(key(kCacheKey));
    } catch (const KVTypeError &e) {
        loge(QStringLiteral("VoraZuraAPI.loadFromCache"), QString::fromUtf8(e.what()));
        // A value of the wrong kind is treated as no cache, which makes pull fetch and write the
        // copy anew.
        return std::nullopt;
    }
    if (!text || text->isEmpty())
        return std::nullopt;
    const Json json = parseJsonOrDiscarded(text->toUtf8());
    if (!json.is_object()) {
        loge(QStringLiteral("VoraZuraAPI.loadFromCache: unreadable cache"));
        return std::nullopt;
    }
    return VoraZuraData::fromJson(json);
}

// Neither reads nor writes the cache; pull hands the result to storeFetched.
QCoro::Task<std::optional<VoraZuraData>> VoraZuraAPI::_doHttpRequestOnce()
{
    const std::optional<QByteArray> body = co_await ConfigHttp::get(requestUrl());
    co_return decodeBody(body);
}

QCoro::Task<std::optional<VoraZuraData>> VoraZuraAPI::pull()
{
    if (isDisabled())
        co_return std::nullopt;
    std::optional<VoraZuraData> cached = loadFromCache();
    if (needsFetch(cached)) {
        std::optional<VoraZuraData> fetched = storeFetched(co_await _doHttpRequestOnce());
        if (fetched)
            co_return fetched;
    }
    // Either the copy is still fresh, or the fetch failed and an outdated copy is better than
    // nothing. It is none when there was no copy either.
    co_return cached;
}
