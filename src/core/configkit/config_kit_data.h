#pragma once

#include "common/json/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A remote configuration file with a value of the wrong kind.
class ConfigKitFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A notice for this platform; shown only inside its time and version
// window, and at most maxShowCount times per installation.
class ConfigKitNotice {
public:
    QString noticeId;
    QString title;
    QString content;
    qint64 startTime = 0;
    qint64 endTime = 0;
    int minVersionCode = -1;
    int maxVersionCode = -1;
    int maxShowCount = 1;
    std::optional<QString> gotoTitle;
    std::optional<QString> gotoUrl;

    // None unless all of "noticeId", "title", "content", "startTime" and
    // "endTime" are present with their kinds.
    static std::optional<ConfigKitNotice> fromJson(const Json &json);

    bool isEnable(int buildNumber) const;
    QString getShowCountKey() const { return QStringLiteral("configkit_notice_count_") + noticeId; }
    int showCount() const;
    void markShow() const;
};

// An upgrade offered to this platform.
class UpgradeVersionInfo {
public:
    std::optional<QString> title;
    QString versionName;
    int versionCode = -1;
    std::optional<QStringList> changeLogs;
    std::optional<QString> downloadUrl;
    std::optional<QMap<QString, QString>> marketUrls;
    int minVersionCode = -1;
    int maxVersionCode = -1;

    // None unless "versionName", "versionCode", "changeLogs" and one of
    // "downloadUrl" and "marketUrls" are present.
    static std::optional<UpgradeVersionInfo> fromJson(const Json &json);
    // Every element as text; none when the value is not a list.
    static std::optional<QStringList> _parseJsonLogs(const Json &value);

    // This build's store page when listed, else the download page.
    std::optional<QString> getDownloadUrl() const;

    static constexpr const char *kMarketKey = "vudido";
};

// The remote configuration file as this client reads it.
class ConfigKitData {
public:
    qint64 tinkitInterval = -1;
    QStringList apiHost;
    QStringList overseasHost;
    std::optional<QString> resHost;
    QStringList tinkitUrls;
    bool enableOpenPanel = true;
    std::optional<ConfigKitNotice> notice;
    std::optional<UpgradeVersionInfo> version;

    // None for a missing or empty object; throws ConfigKitFormatError for a
    // top-level value of the wrong kind.
    static std::optional<ConfigKitData> fromJson(const Json &json);

    bool canUpgrade(int buildNumber) const;
    bool hasNotice(int buildNumber) const;

private:
    static std::optional<ConfigKitData> read(const Json &json);
};

// The version window shared by notices and upgrade offers: a negative
// minimum and a maximum below 1 leave that side open.
bool inVersionWindow(int buildNumber, int minVersionCode, int maxVersionCode);
