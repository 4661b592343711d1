/*
 * Turns the configuration file's JSON into typed data and decides whether its notice and upgrade
 * offer concern a given build. ConfigKitData::fromJson reads the top level, where a wrong kind
 * rejects the whole file, and passes the "windows" object's two parts through readNested, where an
 * error costs only that part. canUpgrade and hasNotice then judge the result by build number, and
 * for notices also by the clock and a stored count of showings. Whoever shows a notice must call
 * markShow, or the count stays put.
 */
#include "core/configkit/config_kit_data.h"

#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "core/kv/kv.h"

namespace {
constexpr const char *kRec = "configuration";

// Being noreturn, it lets callers use the value right after the check without an else branch.
[[noreturn]] void wrongKind(const char *key, const char *wanted)
{
    throw ConfigKitFormatError(std::string("configuration value ") + key + " is not " + wanted);
}

bool present(const Json &json, const char *key)
{
    // contains must come first: operator[] on a const object needs the key to exist. Null counts
    // as absent.
    return json.contains(key) && !json[key].is_null();
}

// An absent key gives an empty list, but a single element that is not text rejects the list, and
// with it the file.
QStringList textList(const Json &json, const char *key)
{
    QStringList out;
    if (!present(json, key))
        return out;
    if (!json[key].is_array())
        wrongKind(key, "a list");
    for (const Json &e : json[key]) {
        if (!e.is_string())
            wrongKind(key, "a list of texts");
        out << fromStd(e.get<std::string>());
    }
    return out;
}

// Accepts any JSON value: a text comes without quotes, a fraction goes through doubleToText, and
// the rest keeps its JSON form, so 12 gives "12" and true gives "true".
QString elementText(const Json &e)
{
    if (e.is_string())
        return fromStd(e.get<std::string>());
    if (e.is_number_float())
        return doubleToText(e.get<double>());
    return fromStd(e.dump());
}

// A nested object that fails its own reading is left out, not the file.
template<typename T> std::optional<T> readNested(const Json &json)
{
    try {
        return T::fromJson(json);
    } catch (const ConfigKitFormatError &) {
        return std::nullopt;
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
}
} // namespace

// Both ends are inclusive. A negative minimum or a maximum below 1 means no limit on that side:
// with 10 and 20, build 20 passes and 21 does not; with 10 and -1, any build from 10 up passes.
bool inVersionWindow(int b, int minVersionCode, int maxVersionCode)
{
    const bool hasMin = minVersionCode >= 0;
    const bool hasMax = maxVersionCode >= 1;
    if (hasMin && b < minVersionCode)
        return false;
    if (hasMax && b > maxVersionCode)
        return false;
    return true;
}

std::optional<ConfigKitNotice> ConfigKitNotice::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    // These five are dereferenced unchecked below, so a notice lacking one must be turned away
    // here.
    for (const char *key : { "noticeId", "title", "content", "startTime", "endTime" }) {
        if (!present(json, key))
            return std::nullopt;
    }
    ConfigKitNotice n;
    n.noticeId = *optText(json, "noticeId", kRec);
    n.title = *optText(json, "title", kRec);
    n.content = *optText(json, "content", kRec);
    n.startTime = *optInt(json, "startTime", kRec, Leniency::FloatToInt);
    n.endTime = *optInt(json, "endTime", kRec, Leniency::FloatToInt);
    // The -1 defaults leave the version window open on both sides.
    n.minVersionCode = optInt<int>(json, "minVersionCode", kRec, Leniency::FloatToInt).value_or(-1);
    n.maxVersionCode = optInt<int>(json, "maxVersionCode", kRec, Leniency::FloatToInt).value_or(-1);
    // Without a limit in the file the notice is shown once.
    n.maxShowCount = optInt<int>(json, "maxShowCount", kRec, Leniency::FloatToInt).value_or(1);
    n.gotoTitle = optText(json, "gotoTitle", kRec);
    n.gotoUrl = optText(json, "gotoUrl", kRec);
    return n;
}

int ConfigKitNotice::showCount() const
{
    try {
        return int(KV::getSysInt(getShowCountKey(), 0).value_or(0));
    } catch (const KVTypeError &) {
        // An unreadable count is taken as not shown yet.
        return 0;
    }
}

bool ConfigKitNotice::isEnable(int buildNumber) const
{
    if (!inVersionWindow(buildNumber, minVersionCode, maxVersionCode))
        return false;
    const qint64 now = nowSeconds();
    // Both times are in seconds, like the clock, and both ends belong to the period.
    if (now < startTime || now > endTime)
        return false;
    // With a limit of 1, a count of 0 passes; after markShow the count is 1 and the notice stops.
    // A limit of 0 keeps it hidden.
    return showCount() < maxShowCount;
}

void ConfigKitNotice::markShow() const
{
    KV::saveSysInt(getShowCountKey(), showCount() + 1);
}

// Something other than a list gives no logs, and fromJson still keeps the version.
std::optional<QStringList> UpgradeVersionInfo::_parseJsonLogs(const Json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList logs;
    for (const Json &e : value)
        logs << elementText(e);
    return logs;
}

std::optional<UpgradeVersionInfo> UpgradeVersionInfo::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    if (!present(json, "versionName") || !present(json, "versionCode") || !present(json, "changeLogs"))
        return std::nullopt;
    // Either source of the download is enough; only a version with neither is dropped.
    if (!present(json, "downloadUrl") && !present(json, "marketUrls"))
        return std::nullopt;
    UpgradeVersionInfo v;
    v.title = optText(json, "title", kRec);
    v.versionName = optText(json, "versionName", kRec).value_or(QString());
    v.versionCode = optInt<int>(json, "versionCode", kRec, Leniency::FloatToInt).value_or(-1);
    v.changeLogs = _parseJsonLogs(json["changeLogs"]);
    v.downloadUrl = optText(json, "downloadUrl", kRec);
    if (present(json, "marketUrls")) {
        const Json &m = json["marketUrls"];
        if (!m.is_object())
            wrongKind("marketUrls", "an object");
        QMap<QString, QString> urls;
        for (auto it = m.begin(); it != m.end(); ++it) {
            if (!it.value().is_string())
                wrongKind("marketUrls", "an object of texts");
            urls.insert(fromStd(it.key()), fromStd(it.value().get<std::string>()));
        }
        v.marketUrls = urls;
    }
    v.minVersionCode = optInt<int>(json, "minVersionCode", kRec, Leniency::FloatToInt).value_or(-1);
    v.maxVersionCode = optInt<int>(json, "maxVersionCode", kRec, Leniency::FloatToInt).value_or(-1);
    return v;
}

// The entry under kMarketKey wins over downloadUrl. The result is empty when the file gave only
// market addresses and none under that key.
std::optional<QString> UpgradeVersionInfo::getDownloadUrl() const
{
    const QString key = QString::fromLatin1(kMarketKey);
    if (marketUrls && marketUrls->contains(key))
        return marketUrls->value(key);
    return downloadUrl;
}

std::optional<ConfigKitData> ConfigKitData::fromJson(const Json &json)
{
    try {
        return read(json);
    } catch (const JsonFieldError &e) {
        // Gives callers one exception type for a bad field; readFile in the fetching code catches
        // just that one.
        throw ConfigKitFormatError(e.what());
    }
}

std::optional<ConfigKitData> ConfigKitData::read(const Json &json)
{
    // An empty object counts as no configuration, which makes the fetch loop try the next mirror.
    if (!json.is_object() || json.empty())
        return std::nullopt;
    ConfigKitData d;
    d.tinkitInterval = optInt(json, "tinkitInterval", kRec, Leniency::FloatToInt).value_or(-1);
    d.apiHost = textList(json, "apiHost");
    d.overseasHost = textList(json, "overseasHost");
    d.resHost = optText(json, "resHost", kRec);
    d.tinkitUrls = textList(json, "tinkitUrls");
    d.enableOpenPanel = optBool(json, "enableOpenPanel", kRec).value_or(true);
    if (present(json, "windows")) {
        const Json &platform = json["windows"];
        if (!platform.is_object())
            wrongKind("windows", "an object");
        // A null may pass this test, since the nested fromJson answers none for anything but an
        // object.
        if (platform.contains("notice"))
            d.notice = readNested<ConfigKitNotice>(platform["notice"]);
        if (platform.contains("version"))
            d.version = readNested<UpgradeVersionInfo>(platform["version"]);
    }
    return d;
}

bool ConfigKitData::canUpgrade(int buildNumber) const
{
    // The offer must be strictly newer: build 100 gets 101 but not 100. A versionCode of -1 is not
    // offered to a build numbered 0 or above.
    if (!version || buildNumber >= version->versionCode)
        return false;
    return inVersionWindow(buildNumber, version->minVersionCode, version->maxVersionCode);
}

bool ConfigKitData::hasNotice(int buildNumber) const
{
    return notice && notice->isEnable(buildNumber);
}
