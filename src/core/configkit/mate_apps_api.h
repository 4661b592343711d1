#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// One of the maker's other apps.
class MateApp {
public:
    QString package;
    QString name;
    QString icon;
    QString description;
    std::optional<QString> url;
    std::optional<QString> marketurl;

    static MateApp fromJson(const Json &json);
    Json toJson() const;
    // The store address when there is one, else the web address.
    std::optional<QString> resolveLaunchUrl() const { return marketurl ? marketurl : url; }
    bool operator==(const MateApp &) const = default;
};

// The list of the maker's other apps with the headings of its sheet.
class VoraZuraData {
public:
    bool enable = false;
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QString> notice;
    QList<MateApp> items;

    static VoraZuraData fromJson(const Json &json);
    Json toJson() const;
    bool shouldShow() const { return enable && !items.isEmpty(); }

    // The value's text form, trimmed; none for a missing or empty result.
    static std::optional<QString> _normalizeNullableText(const Json &value);
    // The first non-empty text among the keys, trimmed.
    static std::optional<QString> _firstNonEmptyText(
        const Json &json, std::initializer_list<const char *> keys);
};

// Fetches and caches the list from the configuration host. The list is
// offered on HarmonyOS only; elsewhere the entry is disabled and nothing
// is fetched.
class VoraZuraAPI {
public:
    static bool isDisabled();
    static QCoro::Task<> setDisabled();
    static QCoro::Task<std::optional<VoraZuraData>> pull();
    static std::optional<VoraZuraData> loadFromCache();
    static QCoro::Task<std::optional<VoraZuraData>> _doHttpRequestOnce();
    static QString requestUrl();

    static constexpr qint64 kRefreshIntervalMs = 3600000;
    static constexpr const char *kDisabledKey = "vorazura_disabled_v3";
    static constexpr const char *kRequestTimeKey = "vorazura_request_time_v1";
    static constexpr const char *kCacheKey = "vorazura_cache_v8";

    // The platform this build runs on offers the list only on HarmonyOS;
    // tests exercise that path here.
    static void setHarmonyForTest(bool harmony);
};
