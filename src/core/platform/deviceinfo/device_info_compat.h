#pragma once

#include "common/deploy/package.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    QString buildSignature;

    QString toString() const;
};

// The device and build facts every request, event and web page shares.
// Filled once at start-up; fields not read fall back as documented.
class DeviceInfoCompat {
public:
    static DeviceInfoCompat &instance();

    // Package facts first, then device facts with the stable device id.
    static QCoro::Task<> init();

    std::optional<QString> getDeviceIdOrNull() const;
    QString toString() const;

    QString deviceBrand = QStringLiteral("Null");
    QString deviceModel = QStringLiteral("Null");
    QString deviceId;
    QString osName;
    QString osVersion;
    int osApiVersionInt = 0;
    bool isIpad = false;
    PackageInfo packageInfo;
    QString _androidMarket;

    // Where the stable id is kept: the system key "local_device_id" of the
    // settings store unless replaced (tests).
    using IdRead = std::function<std::optional<QString>()>;
    using IdWrite = std::function<void(const QString &)>;
    static void setDeviceIdStore(IdRead read, IdWrite write);
    static void resetForTest();

    static constexpr const char *kPackageName = Package::kPackageName;
    static constexpr const char *kVersionName = "4.5.7";
    static constexpr const char *kBuildNumber = "1577";

private:
    static QString stableDeviceId();
};
