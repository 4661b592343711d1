#include "core/configkit/config_kit_data.h"

#include "core/clock/clock.h"
#include "core/kv/kv.h"

namespace {
[[noreturn]] void wrongKind(const char *key, const char *wanted)
{
    throw ConfigKitFormatError(std::string("configuration value ") + key + " is not " + wanted);
}

bool present(const Json &json, const char *key)
{
    return json.contains(key) && !json[key].is_null();
}

std::optional<QString> optText(const Json &json, const char *key)
{
    if (!present(json, key))
        return std::nullopt;
    if (!json[key].is_string())
        wrongKind(key, "a text");
    return fromStd(json[key].get<std::string>());
}

std::optional<qint64> optInt(const Json &json, const char *key)
{
    if (!present(json, key))
        return std::nullopt;
    const Json &v = json[key];
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float() && v.get<double>() == double(qint64(v.get<double>())))
        return qint64(v.get<double>());
    wrongKind(key, "an integer");
}

std::optional<bool> optBool(const Json &json, const char *key)
{
    if (!present(json, key))
        return std::nullopt;
    if (!json[key].is_boolean())
        wrongKind(key, "a boolean");
    return json[key].get<bool>();
}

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

QString elementText(const Json &e)
{
    if (e.is_string())
        return fromStd(e.get<std::string>());
    if (e.is_number_float())
        return doubleToText(e.get<double>());
    return fromStd(e.dump());
}

// A nested object that fails its own reading is left out, not the file.
template<typename T>
std::optional<T> readNested(const Json &json)
{
    try {
        return T::fromJson(json);
    } catch (const ConfigKitFormatError &) {
        return std::nullopt;
    }
}
} // namespace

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
    for (const char *key : {"noticeId", "title", "content", "startTime", "endTime"}) {
        if (!present(json, key))
            return std::nullopt;
    }
    ConfigKitNotice n;
    n.noticeId = *optText(json, "noticeId");
    n.title = *optText(json, "title");
    n.content = *optText(json, "content");
    n.startTime = *optInt(json, "startTime");
    n.endTime = *optInt(json, "endTime");
    n.minVersionCode = int(optInt(json, "minVersionCode").value_or(-1));
    n.maxVersionCode = int(optInt(json, "maxVersionCode").value_or(-1));
    n.maxShowCount = int(optInt(json, "maxShowCount").value_or(1));
    n.gotoTitle = optText(json, "gotoTitle");
    n.gotoUrl = optText(json, "gotoUrl");
    return n;
}

int ConfigKitNotice::showCount() const
{
    try {
        return int(KV::getSysInt(getShowCountKey(), 0).value_or(0));
    } catch (const KVTypeError &) {
        return 0;
    }
}

bool ConfigKitNotice::isEnable(int buildNumber) const
{
    if (!inVersionWindow(buildNumber, minVersionCode, maxVersionCode))
        return false;
    const qint64 now = nowSeconds();
    if (now < startTime || now > endTime)
        return false;
    return showCount() < maxShowCount;
}

void ConfigKitNotice::markShow() const
{
    KV::saveSysInt(getShowCountKey(), showCount() + 1);
}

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
    if (!present(json, "downloadUrl") && !present(json, "marketUrls"))
        return std::nullopt;
    UpgradeVersionInfo v;
    v.title = optText(json, "title");
    v.versionName = optText(json, "versionName").value_or(QString());
    v.versionCode = int(optInt(json, "versionCode").value_or(-1));
    v.changeLogs = _parseJsonLogs(json["changeLogs"]);
    v.downloadUrl = optText(json, "downloadUrl");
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
    v.minVersionCode = int(optInt(json, "minVersionCode").value_or(-1));
    v.maxVersionCode = int(optInt(json, "maxVersionCode").value_or(-1));
    return v;
}

std::optional<QString> UpgradeVersionInfo::getDownloadUrl() const
{
    const QString key = QString::fromLatin1(kMarketKey);
    if (marketUrls && marketUrls->contains(key))
        return marketUrls->value(key);
    return downloadUrl;
}

std::optional<ConfigKitData> ConfigKitData::fromJson(const Json &json)
{
    if (!json.is_object() || json.empty())
        return std::nullopt;
    ConfigKitData d;
    d.tinkitInterval = optInt(json, "tinkitInterval").value_or(-1);
    d.apiHost = textList(json, "apiHost");
    d.overseasHost = textList(json, "overseasHost");
    d.resHost = optText(json, "resHost");
    d.tinkitUrls = textList(json, "tinkitUrls");
    d.enableOpenPanel = optBool(json, "enableOpenPanel").value_or(true);
    if (present(json, "windows")) {
        const Json &platform = json["windows"];
        if (!platform.is_object())
            wrongKind("windows", "an object");
        if (platform.contains("notice"))
            d.notice = readNested<ConfigKitNotice>(platform["notice"]);
        if (platform.contains("version"))
            d.version = readNested<UpgradeVersionInfo>(platform["version"]);
    }
    return d;
}

bool ConfigKitData::canUpgrade(int buildNumber) const
{
    if (!version || buildNumber >= version->versionCode)
        return false;
    return inVersionWindow(buildNumber, version->minVersionCode, version->maxVersionCode);
}

bool ConfigKitData::hasNotice(int buildNumber) const
{
    return notice && notice->isEnable(buildNumber);
}
