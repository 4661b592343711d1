#pragma once

#include "common/deploy/deploy_settings.h"
#include "core/network/api_environment.h"

#include <functional>

// The signing constants the API stand-in checks requests against.
inline void installTestSigning()
{
    DeploySettings::overrideForTest(QStringLiteral("api_sign_time_addend"), QStringLiteral("12345678"));
    DeploySettings::overrideForTest(
        QStringLiteral("api_sign_reqid_suffix"), QStringLiteral("abcdefghijklmnopqrst"));
    DeploySettings::overrideForTest(QStringLiteral("api_sign_token_digits"), QStringLiteral("7654321"));
    DeploySettings::overrideForTest(
        QStringLiteral("api_sign_inner_suffix"), QStringLiteral("qwertyuiopasdf"));
}

// The device the test requests come from, with non-ASCII and punctuation
// in its names.
inline ApiDeviceFacts testDeviceFacts()
{
    return ApiDeviceFacts { .deviceId = QStringLiteral("dev-1"),
        .deviceBrand = QStringLiteral("Acme 牌"),
        .deviceModel = QStringLiteral("Model (X)"),
        .osVersion = QStringLiteral("Windows 11 专业版"),
        .packageName = QStringLiteral("com.test.pkg"),
        .versionName = QStringLiteral("4.5.7 beta"),
        .buildNumber = QStringLiteral("42") };
}

// The request layer of a process whose only peer is a stand-in or our own
// server: no proxy, no sign-out, a plain device of the given package.
inline ApiEnvironment peerOnlyEnvironment(
    std::function<QString()> host, const QString &deviceId, const QString &packageName,
    std::function<void(const QString &)> toast = [](const QString &) {})
{
    ApiEnvironment env;
    env.apiHost = std::move(host);
    env.serverProxy = [] { return QString(); };
    env.signOut = [] {};
    env.toast = std::move(toast);
    env.device = [deviceId, packageName] {
        ApiDeviceFacts f;
        f.deviceId = deviceId;
        f.packageName = packageName;
        f.versionName = QStringLiteral("1.0");
        f.buildNumber = QStringLiteral("1");
        return f;
    };
    env.languageCode = [] { return QStringLiteral("zh"); };
    env.countryCode = [] { return QStringLiteral("CN"); };
    env.timeZoneOffsetSec = [] { return qint64(28800); };
    return env;
}
